// Measures the built page in Debian's Chromium (a measurement, not a test: it asserts nothing).
//
//   node tests/web/perf.mjs SITE_DIR [--loads N] [--seconds S] [--runs R] [--repeat P] [--shots DIR] [--only first|paths|setup] [--split] [--floor]
//
// 1. First frame: N fresh loads (default 10) of the page from a loopback server; each reports
//    window.rimwhirl.firstFrameMs, milliseconds from the request for the page to its first frame.
// 2. Both drawing paths (WebGL, the page's own choice, and ?renderer=canvas2d) on a phone's screen (390 x 844
//    CSS pixels, 3 device pixels each) in play on level 1, at 1x, 4x and 6x CPU throttle
//    (Emulation.setCPUThrottlingRate): frames a second, and script time a frame (the Performance
//    domain's ScriptDuration over the frames drawn), over S seconds each (default 4). With --repeat P,
//    P rounds of both paths, alternately, in fresh pages, and the medians (the figures move by a
//    third from run to run on a busy machine).
// 3. Set-up frames: the longest frame (the page's animation-frame callback, which runs the game's
//    frame and draws it) at 4x throttle across level changes, on the page's own drawing path:
//    winning level 1 into level 2 (a touch held from the start of play), and a failure on level 20
//    (held the same way) into its replay; R runs each (default 3), each run's worst frame, and
//    the median of those. The frame that set the level up is the one with the level_started event.
// With --shots, a screenshot of each path at 1x goes to DIR; --only runs one of the first three parts.
// With --floor, each round of part 2 measures a third page the same way: a blank page that only asks
// for animation frames, what any page's frame costs by this measure on this machine at that time.
// 4. With --split, where the WebGL path's script goes at 4x, from S seconds of the CPU profiler
//    (Profiler domain, a sample every 100 us, which slows the page a little): in wasm (the game's
//    frame, its draw list and vertices), in the page's drawing calls (JS and WebGL), in the other
//    page calls wasm makes, and outside the game's frame (the browser's frame callback, events).
import { createRequire } from 'node:module';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, '..', '..', 'web', 'package.json'));
const playwright = require('playwright-core');

const args = process.argv.slice(2);
const site = args[0];
const option = (name, fallback) => (args.indexOf(name) >= 0 ? args[args.indexOf(name) + 1] : fallback);
const loads = Number(option('--loads', 10));
const seconds = Number(option('--seconds', 4));
const shots = option('--shots', null);
const split = args.includes('--split');
const runs = Number(option('--runs', 3));
const repeat = Number(option('--repeat', 1));
const only = option('--only', null);
const floor = args.includes('--floor');
const want = (part) => !only || only === part;
if (!site || !fs.existsSync(path.join(site, 'index.html'))) {
  console.error(`perf: no built page in ${site || '(none given)'}: run scripts/web-build first`);
  process.exit(2);
}

const kTypes = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm' };
const siteRoot = path.resolve(site);
// The floor page: frames counted as the game's page counts them, nothing drawn.
const kFloorPage = `<!doctype html><meta name="viewport" content="width=device-width"><body><script>
let frames = 0;
window.rimwhirl = { events: [{ name: 'play_started' }], firstFrameMs: null, describe: () => ({ frames, renderer: 'floor' }) };
requestAnimationFrame(function tick() {
  ++frames;
  if (window.rimwhirl.firstFrameMs === null) window.rimwhirl.firstFrameMs = performance.now();
  requestAnimationFrame(tick);
});
</script>`;
const server = http.createServer((req, res) => {
  let name = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
  if (name === '/floor.html') {
    res.writeHead(200, { 'Content-Type': kTypes['.html'], 'Cache-Control': 'no-store' });
    res.end(kFloorPage);
    return;
  }
  if (name === '/') name = '/index.html';
  const file = path.resolve(siteRoot, '.' + name);
  if (!file.startsWith(siteRoot + path.sep) || !fs.existsSync(file)) {
    res.writeHead(404);
    res.end();
    return;
  }
  res.writeHead(200, { 'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-store' });
  fs.createReadStream(file).pipe(res);
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const url = `http://127.0.0.1:${server.address().port}/`;

const flags = ['--headless', '--no-first-run', '--disable-background-networking', '--disable-component-update',
  '--disable-sync', '--mute-audio', '--enable-unsafe-swiftshader'];
if (typeof process.getuid === 'function' && process.getuid() === 0) flags.push('--no-sandbox');
const browser = await playwright.chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: flags });
const kPhone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

async function firstFrame(page) {
  await page.waitForFunction(() => window.rimwhirl.firstFrameMs !== null, null, { timeout: 20000, polling: 10 });
  return page.evaluate(() => window.rimwhirl.firstFrameMs);
}

/// Milliseconds of script a frame at 4x, by where the profiler's samples fall.
async function scriptSplit(page, cdp) {
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', { interval: 100 });
  const frames0 = await page.evaluate(() => window.rimwhirl.describe().frames);
  await cdp.send('Profiler.start');
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  const { profile } = await cdp.send('Profiler.stop');
  const frames = (await page.evaluate(() => window.rimwhirl.describe().frames)) - frames0;
  const nodes = new Map(profile.nodes.map((n) => [n.id, n]));
  const parent = new Map();
  for (const n of profile.nodes) for (const c of n.children || []) parent.set(c, n.id);
  const isWasm = (n) => n.callFrame.url.endsWith(".wasm");
  const isDrawing = (n) => /^_rw_(gl|canvas)_/.test(n.callFrame.functionName);
  const kinds = { wasm: 0, drawing: 0, 'other page calls': 0, outside: 0 };
  for (let i = 0; i < profile.samples.length; ++i) {
    const leaf = nodes.get(profile.samples[i]);
    if (['(idle)', '(program)'].includes(leaf.callFrame.functionName)) continue;
    let drawing = false, underWasm = false;
    for (let id = leaf.id; id !== undefined; id = parent.get(id)) {
      const n = nodes.get(id);
      if (isDrawing(n)) drawing = true;
      if (isWasm(n)) underWasm = true;
    }
    const kind = drawing ? 'drawing' : isWasm(leaf) ? 'wasm' : underWasm ? 'other page calls' : 'outside';
    kinds[kind] += (profile.timeDeltas[i + 1] || 0) / 1000;
  }
  for (const k of Object.keys(kinds)) kinds[k] /= frames;
  return kinds;
}

const splitLine = (kinds) =>
  `webgl 4x throttle, profiled: ms a frame: ${Object.entries(kinds).map(([k, ms]) => `${k} ${ms.toFixed(2)}`).join(', ')}`;

/// One path (renderer '' is the page's own choice) at each throttle: what drew it, and frames a
/// second and script milliseconds a frame at each rate; with --split, where the WebGL path's goes.
async function measurePath(renderer) {
  const context = await browser.newContext(kPhone);
  try {
    const page = await context.newPage();
    await page.goto(renderer === 'floor' ? `${url}floor.html` : renderer ? `${url}?renderer=${renderer}` : url);
    await firstFrame(page);
    await page.waitForFunction(() => window.rimwhirl.events.some((e) => e.name === 'play_started'), null, { timeout: 20000 });
    const drawnBy = await page.evaluate(() => window.rimwhirl.describe().renderer);
    if (shots) {
      fs.mkdirSync(shots, { recursive: true });
      await page.screenshot({ path: path.join(shots, `${drawnBy}.png`) });
    }
    const cdp = await context.newCDPSession(page);
    await cdp.send('Performance.enable');
    const script = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'ScriptDuration').value;
    const rates = [];
    for (const rate of [1, 4, 6]) {
      await cdp.send('Emulation.setCPUThrottlingRate', { rate });
      // The frames are counted just outside the window of script time: describe() (the whole
      // screen as JSON) is no part of a frame.
      const frames0 = await page.evaluate(() => window.rimwhirl.describe().frames);
      const script0 = await script();
      const t0 = Date.now();
      await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
      const scriptMs = ((await script()) - script0) * 1000;
      const frames = (await page.evaluate(() => window.rimwhirl.describe().frames)) - frames0;
      rates.push({ rate, fps: frames / ((Date.now() - t0) / 1000), ms: scriptMs / frames });
    }
    const kinds = split && drawnBy.startsWith('webgl') ? await scriptSplit(page, cdp) : null;
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
    return { drawnBy, rates, kinds };
  } finally {
    await context.close();
  }
}

const pathLines = ({ drawnBy, rates }) =>
  rates.map(({ rate, fps, ms }) => `${drawnBy.padEnd(8)} ${rate}x throttle: ${fps.toFixed(1)} frames/s, script ${ms.toFixed(2)} ms a frame`);

// Times every animation frame's callbacks (performance.now(), so stretched by the throttle as the
// page's own script is), with how many of the game's events had been listed before them: the
// page lists the events a frame made right after it.
function timeFrames() {
  const frames = (window.rimwhirlFrames = []);
  const request = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) =>
    request((t) => {
      const events = window.rimwhirl ? window.rimwhirl.events.length : 0;
      const t0 = performance.now();
      callback(t);
      const ms = performance.now() - t0;
      const last = frames[frames.length - 1];
      if (last && last.t === t) last.ms += ms;
      else frames.push({ t, ms, events });
    });
}

const hasEvent = ([name, key, value, count]) =>
  window.rimwhirl.events.filter((e) => e.name === name && (key === null || e.fields[key] === value)).length > count;

// One run: the page at level `level`, a touch held from the start of play at 4x throttle, until
// `until` (an event) is followed by the next play_started. The worst frame's milliseconds, and the
// set-up frame's (the one that listed level_started).
async function setUpRun(level, until) {
  const context = await browser.newContext(kPhone);
  try {
    const page = await context.newPage();
    await page.addInitScript(timeFrames);
    await page.addInitScript((l) => window.localStorage.setItem('LEVEL_PLAYED', String(l)), level);
    await page.goto(`${url}?seed=7`);
    await firstFrame(page);
    await page.waitForFunction(hasEvent, ['play_started', null, null, 0], { timeout: 20000 });
    const cdp = await context.newCDPSession(page);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
    const from = await page.evaluate(() => window.rimwhirlFrames.length);
    const d = await page.evaluate(() => window.rimwhirl.describe());
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: d.width * 0.4, y: d.height * 0.6, id: 1 }] });
    await page.waitForFunction(hasEvent, [until, null, null, 0], { timeout: 60000 });
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await page.waitForFunction(hasEvent, ['play_started', null, null, 1], { timeout: 60000 });
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
    return await page.evaluate((from) => {
      const frames = window.rimwhirlFrames.slice(from);
      const events = window.rimwhirl.events;
      // What frame k made: the events listed between it and the next frame.
      const made = (k) => events.slice(frames[k].events, k + 1 < frames.length ? frames[k + 1].events : events.length);
      let worst = 0;
      for (let k = 1; k < frames.length; ++k) if (frames[k].ms > frames[worst].ms) worst = k;
      const setUp = frames.findIndex((f, k) => made(k).some((e) => e.name === 'level_started'));
      const sorted = frames.map((f) => f.ms).sort((a, b) => a - b);
      // Where the worst frame stood: its number from the touch, and from the set-up frame.
      const at = setUp >= 0 ? `frame ${worst}, set-up ${worst >= setUp ? '+' : ''}${worst - setUp}` : `frame ${worst}`;
      return { worst: frames[worst].ms, worstMade: `${made(worst).map((e) => e.name).join(' ') || 'no event'} (${at})`,
        setUp: setUp >= 0 ? frames[setUp].ms : NaN, steady: sorted[Math.floor(sorted.length / 2)], frames: frames.length };
    }, from);
  } finally {
    await context.close();
  }
}

try {
  const times = [];
  for (let k = 0; k < (want('first') ? loads : 0); ++k) {
    const context = await browser.newContext(kPhone);
    const page = await context.newPage();
    await page.goto(url);
    times.push(await firstFrame(page));
    await context.close();
  }
  if (want('first')) console.log(`first frame over ${loads} loads: median ${median(times).toFixed(0)} ms, maximum ${Math.max(...times).toFixed(0)} ms`);

  const rounds = floor ? { '': [], canvas2d: [], floor: [] } : { '': [], canvas2d: [] };
  for (let k = 0; k < (want('paths') ? repeat : 0); ++k) {
    if (repeat > 1) console.log(`round ${k + 1} of ${repeat}:`);
    for (const renderer of Object.keys(rounds)) {
      const result = await measurePath(renderer);
      rounds[renderer].push(result);
      for (const line of pathLines(result)) console.log(line);
      if (result.kinds) console.log(splitLine(result.kinds));
    }
  }
  for (const results of repeat > 1 ? Object.values(rounds) : []) {
    console.log(`medians of ${repeat} rounds:`);
    const rates = results[0].rates.map((r, i) => ({ rate: r.rate,
      fps: median(results.map((x) => x.rates[i].fps)), ms: median(results.map((x) => x.rates[i].ms)) }));
    for (const line of pathLines({ drawnBy: results[0].drawnBy, rates })) console.log(line);
    if (results[0].kinds) {
      const kinds = {};
      for (const k of Object.keys(results[0].kinds)) kinds[k] = median(results.map((x) => x.kinds[k]));
      console.log(splitLine(kinds));
    }
  }

  if (want('setup')) {
    for (const [what, level, until] of [['level 1 won into level 2', 1, 'level_won'], ['level 20 failed, replayed', 20, 'game_over']]) {
      const results = [];
      for (let k = 0; k < runs; ++k) results.push(await setUpRun(level, until));
      const list = (key) => results.map((r) => r[key].toFixed(1)).join(', ');
      console.log(`4x throttle, ${what}: worst frame median ${median(results.map((r) => r.worst)).toFixed(1)} ms ` +
        `(${list('worst')}; it made: ${results.map((r) => r.worstMade).join('; ')}); the set-up frame ${list('setUp')} ms; ` +
        `the middle frame ${list('steady')} ms`);
    }
  }
} finally {
  await browser.close();
  server.close();
}
