// The page's sound queue (engine/backend/web/page.js: pushQueue, playQueue), which the older audio
// node runs on the page and the audio worklet on its own thread: every queued frame is played once,
// in order, across the ring's wrap, with silence (and the last frame kept) once it runs dry. And the
// worklet's side of it (headless Chromium never loads a worklet): its source run as the audio
// thread runs it, the page's pushes reaching it over a message channel.
//
//   node tests/web/queue.mjs
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import vm from 'node:vm';

const here = path.dirname(fileURLToPath(import.meta.url));
const source = fs.readFileSync(path.join(here, '..', '..', 'engine', 'backend', 'web', 'page.js'), 'utf8');
// The page's arrays made with room of their own (not views of another's buffer) are counted.
let allocations = 0;
class CountedFloat32Array extends Float32Array {
  constructor(...args) {
    if (typeof args[0] === 'number') ++allocations;
    super(...args);
  }
}
let library = null;
const page = vm.createContext({
  mergeInto: (_, members) => (library = members),
  LibraryManager: { library: {} },
  Float32Array: CountedFloat32Array,
});
vm.runInContext(source, page);
const RW = (page.RW = library.$RW);
const { playQueue, pushQueue } = RW;

const queue = (capacity, step = 1) => ({ ring: new Float32Array(2 * capacity), read: 0, count: 0, position: 0, step, capacity });
// Frame f is (f, -f): left and right told apart, every frame its own.
const frames = (from, n) => Float32Array.from({ length: 2 * n }, (_, k) => (k % 2 ? -1 : 1) * (from + (k >> 1)));
const play = (q, n) => {
  const left = new Float32Array(n).fill(NaN), right = new Float32Array(n).fill(NaN);
  playQueue(q, left, right);
  return [Array.from(left), Array.from(right)];
};
const expected = (values, n) => {
  const left = Array.from({ length: n }, (_, k) => (k < values.length ? values[k] : 0));
  return [left, left.map((v) => (v === 0 ? 0 : -v))];
};
const range = (from, to) => Array.from({ length: to - from }, (_, k) => from + k);

let failed = 0;
const check = async (name, body) => {
  try {
    await body();
    console.log(`ok   ${name}`);
  } catch (e) {
    ++failed;
    console.log(`FAIL ${name}: ${e.message}`);
  }
};

await check('at the device rate, blocks play the queued frames in order across the wrap', () => {
  const q = queue(8);
  pushQueue(q, frames(1, 5));
  assert.deepEqual(play(q, 3), expected([1, 2, 3], 3));
  pushQueue(q, frames(6, 5));  // wraps: frames 6..10 after 4, 5
  assert.deepEqual(play(q, 6), expected(range(4, 10), 6));
  assert.equal(q.count, 1);
});

await check('a queue running dry plays silence and keeps its last frame for the next push', () => {
  const q = queue(8);
  pushQueue(q, frames(1, 3));
  assert.deepEqual(play(q, 5), expected([1, 2], 5));
  pushQueue(q, frames(4, 2));
  assert.deepEqual(play(q, 3), expected([3, 4], 3));
});

await check('an overrun drops the oldest frames', () => {
  const q = queue(4);
  assert.equal(pushQueue(q, frames(1, 6)), 2);
  assert.deepEqual(play(q, 4), expected([3, 4, 5], 4));
});

await check('at another rate the queue is stepped through, blending neighbours', () => {
  const q = queue(8, 0.5);
  pushQueue(q, frames(1, 3));
  assert.deepEqual(play(q, 5), expected([1, 1.5, 2, 2.5], 5));
});

// Message delivery is the event loop's: turns of it until `ok` holds.
const until = async (what, ok) => {
  for (let k = 0; k < 1000 && !ok(); ++k) await new Promise((resolve) => setImmediate(resolve));
  if (!ok()) throw new Error(`no ${what}`);
};

await check('the worklet plays what the page pushes, and the page fills again the arrays it hands back', async () => {
  const { port1, port2 } = new MessageChannel();
  let Processor = null;
  vm.runInNewContext(RW.workletSource(), {
    AudioWorkletProcessor: class {
      constructor() {
        this.port = port2;
      }
    },
    registerProcessor: (_, processor) => (Processor = processor),
  });
  const processor = new Processor({ processorOptions: { step: 1, capacity: 1024 } });
  const a = (RW.audio = { worklet: true, ready: true, node: { port: port1 }, rate: 4800, pushed: 0, used: 0, spare: [] });
  port1.onmessage = (e) => RW.fromWorklet(a, e.data);
  page.HEAPF32 = new Float32Array(1024);
  allocations = 0;
  const left = [], right = [];
  const block = () => {
    const out = [new Float32Array(128), new Float32Array(128)];
    processor.process([], [out]);
    left.push(...out[0]);
    right.push(...out[1]);
  };
  for (let push = 0; push < 6; ++push) {
    page.HEAPF32.set(frames(1 + 100 * push, 100), 64);
    library.rw_audio_push(64 * 4, 100);
    await until('array handed back', () => a.spare.length === 1);
    if (push % 2) block();
  }
  for (let k = 0; k < 3; ++k) block();
  await until('count of the frames used', () => RW.queued(a) === processor.q.count);
  port1.close();
  assert.equal(allocations, 1, 'arrays made for the six pushes');
  assert.deepEqual([left.slice(0, 600), right.slice(0, 600)], expected(range(1, 600), 600));
  assert.equal(processor.q.count, 1, 'the last frame kept');
});

process.exit(failed ? 1 : 0);
