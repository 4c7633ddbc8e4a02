// The page's sound queue (engine/backend/web/page.js: pushQueue, playQueue), which the older audio
// node runs on the page and the audio worklet on its own thread: every queued frame is played once,
// in order, across the ring's wrap, with silence (and the last frame kept) once it runs dry.
//
//   node tests/web/queue.mjs
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import vm from 'node:vm';

const here = path.dirname(fileURLToPath(import.meta.url));
const source = fs.readFileSync(path.join(here, '..', '..', 'engine', 'backend', 'web', 'page.js'), 'utf8');
let library = null;
vm.runInNewContext(source, { mergeInto: (_, members) => (library = members), LibraryManager: { library: {} } });
const { playQueue, pushQueue } = library.$RW;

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
const check = (name, body) => {
  try {
    body();
    console.log(`ok   ${name}`);
  } catch (e) {
    ++failed;
    console.log(`FAIL ${name}: ${e.message}`);
  }
};

check('at the device rate, blocks play the queued frames in order across the wrap', () => {
  const q = queue(8);
  pushQueue(q, frames(1, 5));
  assert.deepEqual(play(q, 3), expected([1, 2, 3], 3));
  pushQueue(q, frames(6, 5));  // wraps: frames 6..10 after 4, 5
  assert.deepEqual(play(q, 6), expected(range(4, 10), 6));
  assert.equal(q.count, 1);
});

check('a queue running dry plays silence and keeps its last frame for the next push', () => {
  const q = queue(8);
  pushQueue(q, frames(1, 3));
  assert.deepEqual(play(q, 5), expected([1, 2], 5));
  pushQueue(q, frames(4, 2));
  assert.deepEqual(play(q, 3), expected([3, 4], 3));
});

check('an overrun drops the oldest frames', () => {
  const q = queue(4);
  assert.equal(pushQueue(q, frames(1, 6)), 2);
  assert.deepEqual(play(q, 4), expected([3, 4, 5], 4));
});

check('at another rate the queue is stepped through, blending neighbours', () => {
  const q = queue(8, 0.5);
  pushQueue(q, frames(1, 3));
  assert.deepEqual(play(q, 5), expected([1, 1.5, 2, 2.5], 5));
});

process.exit(failed ? 1 : 0);
