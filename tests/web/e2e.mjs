// The web build played as a person would, on a phone-sized page with a touch screen: Debian's
// Chromium driven through playwright-core, real touch events (the browser's own input pipeline),
// the page served from this machine's loopback address only.
//
//   node tests/web/e2e.mjs SITE_DIR [--screenshot FILE.png]
//
// Every wait is for a condition the page reports (window.rimwhirl: events, describe()), each
// bounded; a watchdog ends the whole run after kRunSeconds. The closing line counts the checks.
import { createRequire } from 'node:module';
import fs from 'node:fs';
import { execFileSync } from 'node:child_process';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, '..', '..', 'web', 'package.json'));

// A bound for a browser that hangs, not a speed goal: on two cores the checks take about 150 s.
const kRunSeconds = 360;
const kBudgetBytes = 3 * 1024 * 1024;
// A phone in portrait: 390 x 844 CSS pixels at three device pixels each.
const kPhone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

// --- arguments ---------------------------------------------------------------------------------

const args = process.argv.slice(2);
const site = args[0];
const shotAt = args.indexOf('--screenshot');
const screenshotFile = shotAt >= 0 ? args[shotAt + 1] : null;
if (!site || !fs.existsSync(path.join(site, 'index.html'))) {
  console.error(`web test: no built page in ${site || '(none given)'}: run scripts/web-build first`);
  process.exit(2);
}

let playwright;
try {
  playwright = require('playwright-core');
} catch (e) {
  console.error('web test: playwright-core is not installed in web/node_modules: run scripts/web-build');
  process.exit(2);
}

function findOnPath(names) {
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of names) {
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch (e) {
        // not here
      }
    }
  }
  return null;
}

const chromiumPath = findOnPath(['chromium', 'chromium-browser']);
if (!chromiumPath) {
  console.error('web test: no chromium on PATH (Debian: apt-get install chromium)');
  process.exit(2);
}

// --- the results -------------------------------------------------------------------------------

let passed = 0;
let failed = 0;
function ok(name) {
  ++passed;
  console.log(`ok - ${name}`);
}
function notOk(name, why) {
  ++failed;
  console.log(`not ok - ${name}`);
  for (const line of String(why).split('\n')) console.log(`  # ${line}`);
}

// --- a static server on the loopback address ---------------------------------------------------

const kTypes = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json', '.png': 'image/png' };
const siteRoot = path.resolve(site);

let nextBuild = false;

function serve() {
  server = http.createServer((req, res) => {
    let name = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
    if (name === '/') name = '/index.html';
    const file = path.resolve(siteRoot, '.' + name);
    if (!file.startsWith(siteRoot + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404, { 'Content-Type': 'text/plain' });
      res.end('not found');
      return;
    }
    res.writeHead(200, { 'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-store' });
    // The next build, as far as the worker can tell: its cache has another name.
    if (name === '/sw.js' && nextBuild) {
      res.end(fs.readFileSync(file, 'utf8').replace(/const kCache = '([^']+)'/, "const kCache = '$1-next'"));
      return;
    }
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => resolve(server));
  });
}

/// Stops the server and drops its kept-alive connections: the page has no network from now on.
function stopServer() {
  return new Promise((resolve) => {
    const stopping = server;
    server = null;
    stopping.close(() => resolve());
    stopping.closeAllConnections();
  });
}

// --- the run -----------------------------------------------------------------------------------

let browser = null;
let context = null;
let desktop = null;
let server = null;

const watchdog = setTimeout(async () => {
  notOk('the run finishes in time', `still running after ${kRunSeconds} s; stopped`);
  await finish(1);
}, kRunSeconds * 1000);

async function finish(code) {
  clearTimeout(watchdog);
  try {
    // Closing the browser also removes the fresh profile (--user-data-dir) it was started with.
    if (browser) await browser.close();
  } catch (e) {
    // the browser is gone already
  }
  if (server) server.close();
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(code !== 0 || failed > 0 ? 1 : 0);
}

const consoleErrors = [];
const scoreAnswers = [];  // the leaderboard's answers the page logged
const recentLines = [];

async function state(page) {
  try {
    return await page.evaluate(() => ({ describe: window.rimwhirl.describe(), events: window.rimwhirl.events.slice(-8) }));
  } catch (e) {
    return { unavailable: String(e) };
  }
}

/// Waits for fn(page state) in the page to hold; on time-out throws with what the page showed.
async function waitFor(page, what, fn, arg, seconds) {
  try {
    await page.waitForFunction(fn, arg, { timeout: seconds * 1000, polling: 50 });
  } catch (e) {
    const s = await state(page);
    throw new Error(`timed out after ${seconds} s waiting for ${what}\npage: ${JSON.stringify(s)}\nlast console lines:\n${recentLines.join('\n')}`);
  }
}

const hasEvent = ([name, key, value, after]) =>
  window.rimwhirl.events.slice(after).some((e) => e.name === name && (key === null || e.fields[key] === value));
const showsText = (text) => {
  const d = window.rimwhirl.describe();
  return d !== null && d.texts.includes(text);
};

async function loadPage(page, url) {
  await page.goto(url, { waitUntil: 'load', timeout: 20000 });
  await waitFor(page, 'the first frame', () => window.rimwhirl.firstFrameMs !== null || window.rimwhirl.aborted !== null, null, 20);
  const { firstFrameMs, aborted } = await page.evaluate(() => ({ firstFrameMs: window.rimwhirl.firstFrameMs, aborted: window.rimwhirl.aborted }));
  if (aborted !== null) throw new Error(`the page stopped before its first frame: ${aborted}`);
  return firstFrameMs;
}

function buttonCentre(d, name) {
  const b = d.buttons.find((x) => x.name === name);
  if (!b) throw new Error(`no button ${name} on the page: ${JSON.stringify(d.buttons.map((x) => x.name))}`);
  return { x: b.x + b.width / 2, y: b.y + b.height / 2, box: b };
}

/// What is wrong with a phone's screen as described: squares or the runner off screen, the level
/// label over a button, previous and next not mirrored, buttons under 44 x 44 or within 8 of an edge.
function screenProblems(d, labelText) {
  const problems = [];
  const inside = (b) => b.x >= 0 && b.y >= 0 && b.x + b.width <= d.width && b.y + b.height <= d.height;
  const overlap = (a, b) => a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
  if (d.squares.length === 0) problems.push('no squares in play');
  for (const q of d.squares) if (!inside(q)) problems.push(`square off screen: ${JSON.stringify(q)}`);
  if (!d.runner || !inside(d.runner)) problems.push(`runner off screen: ${JSON.stringify(d.runner)}`);
  const label = d.labels.find((l) => l.name === 'LevelText');
  if (!label || label.text !== labelText) problems.push(`no label "${labelText}": ${JSON.stringify(d.labels)}`);
  for (const b of d.buttons) {
    if (b.width === 0) continue;  // shrunk away
    if (label && overlap(b, label)) problems.push(`${b.name} overlaps the label`);
    if (b.width < 44 || b.height < 44) problems.push(`${b.name} is ${b.width} x ${b.height}`);
    if (b.x < 8 || b.y < 8 || b.x + b.width > d.width - 8 || b.y + b.height > d.height - 8)
      problems.push(`${b.name} within 8 px of an edge: ${JSON.stringify(b)}`);
  }
  const previous = d.buttons.find((b) => b.name === 'ButtonPreviousLevel');
  const next = d.buttons.find((b) => b.name === 'ButtonNextLevel');
  if (!previous || !next || Math.abs(previous.x + next.x + next.width - d.width) > 0.5 || Math.abs(previous.y - next.y) > 0.5)
    problems.push(`previous and next not mirrored: ${JSON.stringify([previous, next])}`);
  return problems;
}

/// For two PNG pictures (Buffers), the share of pixels whose largest channel difference is over
/// each of `limits` (of 255), decoded in `page`; all 1 when their sizes differ.
async function pixelsOff(page, a, b, limits) {
  return page.evaluate(async ([a, b, limits]) => {
    const pixels = async (png) => {
      const image = new Image();
      image.src = 'data:image/png;base64,' + png;
      await image.decode();
      const c = document.createElement('canvas');
      c.width = image.width;
      c.height = image.height;
      const x = c.getContext('2d');
      x.drawImage(image, 0, 0);
      return x.getImageData(0, 0, c.width, c.height);
    };
    const p = await pixels(a), q = await pixels(b);
    if (p.width !== q.width || p.height !== q.height) return limits.map(() => 1);
    const over = limits.map(() => 0);
    for (let i = 0; i < p.data.length; i += 4) {
      const d = Math.max(Math.abs(p.data[i] - q.data[i]), Math.abs(p.data[i + 1] - q.data[i + 1]), Math.abs(p.data[i + 2] - q.data[i + 2]));
      limits.forEach((limit, k) => { if (d > limit) ++over[k]; });
    }
    return over.map((n) => n / (p.width * p.height));
  }, [a.toString('base64'), b.toString('base64'), limits]);
}

async function check(name, body) {
  try {
    await body();
    ok(name);
    return true;
  } catch (e) {
    notOk(name, e && e.message ? e.message : e);
    return false;
  }
}

try {
  const sizes = ['index.js', 'index.wasm'].map((f) => fs.statSync(path.join(siteRoot, f)).size);
  const total = sizes[0] + sizes[1];
  console.log(`# size: index.js ${sizes[0]} bytes + index.wasm ${sizes[1]} bytes = ${(total / 1048576).toFixed(2)} MiB`);
  await check('the JS and the wasm together stay under 3 MiB', () => {
    if (total >= kBudgetBytes) throw new Error(`${total} bytes`);
  });

  server = await serve();
  const url = `http://127.0.0.1:${server.address().port}/`;
  const flags = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--mute-audio'];
  if (typeof process.getuid === 'function' && process.getuid() === 0) flags.push('--no-sandbox');
  // Playwright starts the browser on a fresh --user-data-dir of its own.
  browser = await playwright.chromium.launch({ executablePath: chromiumPath, headless: true, args: flags, timeout: 30000 });
  context = await browser.newContext(kPhone);
  // Spies: every vibration asked for, and a screen wake lock (headless Chromium has no screen to
  // keep on) that records whether it is held.
  await context.addInitScript(() => {
    window.vibrations = [];
    navigator.vibrate = (pattern) => { window.vibrations.push(pattern); return true; };
    window.wakeLockHeld = false;
    Object.defineProperty(navigator, 'wakeLock', { configurable: true, value: { request: () => {
      const listeners = [];
      const lock = { released: false, addEventListener: (type, fn) => listeners.push(fn),
        release: () => { lock.released = true; window.wakeLockHeld = false; listeners.forEach((fn) => fn()); return Promise.resolve(); } };
      window.wakeLockHeld = true;
      return Promise.resolve(lock);
    } } });
  });
  const page = await context.newPage();
  page.on('console', (m) => {
    recentLines.push(`${m.type()}: ${m.text()}`);
    if (recentLines.length > 12) recentLines.shift();
    if (m.type() === 'error') consoleErrors.push(m.text());
    if (m.text().startsWith('Update Score')) scoreAnswers.push(m.text());
  });
  page.on('pageerror', (e) => consoleErrors.push(`uncaught: ${e.message}`));
  page.on('requestfailed', (r) => consoleErrors.push(`request failed: ${r.url()} ${r.failure() && r.failure().errorText}`));

  let firstFrameMs = null;
  const loaded = await check('the page loads and shows "Level 1 / 999"', async () => {
    firstFrameMs = await loadPage(page, url);
    await waitFor(page, 'the label "Level 1 / 999"', showsText, 'Level 1 / 999', 10);
    const d = await page.evaluate(() => window.rimwhirl.describe());
    if (d.pixelWidth !== 1170 || d.pixelHeight !== 2532)
      throw new Error(`the canvas is ${d.pixelWidth} x ${d.pixelHeight} pixels, not the phone's 1170 x 2532`);
  });
  if (firstFrameMs !== null) console.log(`# first frame ${firstFrameMs.toFixed(0)} ms after the page was asked for`);
  if (!loaded) throw new Error('stopping: the page did not come up');

  // The page rehearses a new best at load on a scratch board (web/WebMain.cpp): none of it may
  // reach the player's board, its events or its log.
  await check('loading keeps the leaderboard as it was: no best stored, reported or logged before a win', async () => {
    await page.waitForFunction(() => window.rimwhirl.describe().frames > 5, null, { timeout: 10000 });
    const seen = await page.evaluate(() => ({
      items: Object.keys(window.localStorage).filter((key) => key.startsWith('__LOCAL_')),
      reports: window.rimwhirl.events.filter((e) => e.name === 'leaderboard_reported').length,
    }));
    if (seen.items.length || seen.reports || scoreAnswers.length)
      throw new Error(`before any win: items ${JSON.stringify(seen.items)}, ${seen.reports} report(s), log ${JSON.stringify(scoreAnswers)}`);
  });

  await check('the page draws through the best drawing context Chromium offers it', async () => {
    const { renderer, offered } = await page.evaluate(() => {
      const offers = (kind) => document.createElement('canvas').getContext(kind) !== null;
      return { renderer: window.rimwhirl.describe().renderer, offered: offers('webgl2') ? 'webgl2' : offers('webgl') ? 'webgl' : 'canvas2d' };
    });
    console.log(`# renderer: ${renderer}`);
    if (renderer !== offered) throw new Error(`drawing through ${renderer} where ${offered} is offered`);
  });

  // The desktop build's headless picture of the same seeded frame, when that build is there
  // (scripts/test builds it first; RIMWHIRL_DESKTOP names another binary).
  const desktopBinary = process.env.RIMWHIRL_DESKTOP || path.join(here, '..', '..', 'build', 'test', 'app', 'rimwhirl');
  if (!fs.existsSync(desktopBinary)) {
    console.log(`# skipped: the picture comparison, no desktop build at ${desktopBinary}`);
  } else {
    // Each drawing path: the best one (WebGL 2 here) and the fallbacks asked for by address.
    await check('a still frame of levels 1 and 34 matches the desktop\'s headless picture on every drawing path', async () => {
      const problems = [];
      const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'rimwhirl-e2e-'));
      try {
        for (const level of [1, 34]) {
          const reference = path.join(dataDir, `level-${level}.png`);
          execFileSync(desktopBinary, ['--headless', '--data-dir', dataDir, '--seed', '7', '--level', String(level),
            '--screen', '1170x2532', '--screenshot', reference, '--at', '2'], { timeout: 30000 });
          for (const [asked, expected] of [['', null], ['webgl', 'webgl'], ['canvas2d', 'canvas2d']]) {
            const phone = await browser.newContext(kPhone);
            try {
              const still = await phone.newPage();
              await still.addInitScript((l) => window.localStorage.setItem('LEVEL_PLAYED', String(l)), level);
              await still.goto(`${url}?seed=7&still=2${asked ? '&renderer=' + asked : ''}`, { waitUntil: 'load', timeout: 20000 });
              await waitFor(still, 'the still frame', () => { const d = window.rimwhirl.describe(); return d !== null && d.still; }, null, 20);
              const renderer = await still.evaluate(() => window.rimwhirl.describe().renderer);
              if (expected && renderer !== expected) problems.push(`asked for ${asked || 'the best'}, drawn by ${renderer}`);
              const shot = await still.screenshot({ type: 'png' });
              const [near, far] = await pixelsOff(still, shot, fs.readFileSync(reference), [6, 32]);
              console.log(`# level ${level}, ${renderer}: ${(near * 100).toFixed(2)} % of pixels off by more than 6, ${(far * 100).toFixed(2)} % by more than 32`);
              if (near > 0.06 || far > 0.025) problems.push(`level ${level}, ${renderer}: ${(near * 100).toFixed(2)} % over 6, ${(far * 100).toFixed(2)} % over 32`);
            } finally {
              await phone.close();
            }
          }
        }
      } finally {
        fs.rmSync(dataDir, { recursive: true, force: true });
      }
      if (problems.length > 0) throw new Error(problems.join('\n'));
    });
  }

  await check('the app\'s manifest parses and its icons load at their sizes, a maskable one among them', async () => {
    const found = await page.evaluate(async () => {
      const link = document.querySelector('link[rel="manifest"]');
      const manifest = await (await fetch(link.href)).json();
      const icons = await Promise.all(manifest.icons.map((icon) => new Promise((resolve) => {
        const image = new Image();
        image.onload = () => resolve({ sizes: icon.sizes, purpose: icon.purpose, loaded: `${image.naturalWidth}x${image.naturalHeight}` });
        image.onerror = () => resolve({ sizes: icon.sizes, purpose: icon.purpose, loaded: null });
        image.src = new URL(icon.src, link.href).href;
      })));
      return { manifest, icons };
    });
    const m = found.manifest;
    const problems = [];
    if (m.name !== 'Rimwhirl' || !m.short_name || !m.start_url) problems.push('no name, short name or start URL');
    if (m.display !== 'fullscreen' || !(m.display_override || []).includes('standalone')) problems.push(`display ${m.display}, ${JSON.stringify(m.display_override)}`);
    if (m.orientation !== 'portrait') problems.push(`orientation ${m.orientation}`);
    for (const icon of found.icons) if (icon.loaded !== icon.sizes) problems.push(`icon ${icon.sizes} loaded as ${icon.loaded}`);
    for (const side of ['192x192', '512x512']) if (!found.icons.some((i) => i.sizes === side)) problems.push(`no ${side} icon`);
    if (!found.icons.some((i) => i.purpose === 'maskable')) problems.push('no maskable icon');
    if (problems.length > 0) throw new Error(problems.join('\n'));
  });


  await check('on the phone, level 888 in play shows the whole ring and a clear, reachable interface', async () => {
    // Its own context: the fresh storage starts at level 888, where the label is at its widest.
    const phone = await browser.newContext(kPhone);
    try {
      const p888 = await phone.newPage();
      await p888.addInitScript(() => window.localStorage.setItem('LEVEL_PLAYED', '888'));
      await loadPage(p888, url);
      await waitFor(p888, 'play to start on level 888', hasEvent, ['play_started', null, null, 0], 10);
      const d = await p888.evaluate(() => window.rimwhirl.describe());
      const problems = screenProblems(d, 'Level 888 / 999');
      if (problems.length > 0) throw new Error(problems.join('\n'));
    } finally {
      await phone.close();
    }
  });

  await check('progress another page of the site writes reaches a page in play: a win there goes on from it', async () => {
    // The page keeps what it read of localStorage; the storage event must make it read again.
    const phone = await browser.newContext(kPhone);
    try {
      const p = await phone.newPage();
      await loadPage(p, `${url}?seed=7`);
      await waitFor(p, 'play to start', hasEvent, ['play_started', null, null, 0], 10);
      const other = await phone.newPage();
      await other.goto(`${url}manifest.webmanifest`);
      await other.evaluate(() => window.localStorage.setItem('LEVEL_PLAYED', '6'));
      await other.close();
      const d = await p.evaluate(() => window.rimwhirl.describe());
      const cdp = await phone.newCDPSession(p);
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: d.width * 0.4, y: d.height * 0.6, id: 1 }] });
      try {
        await waitFor(p, 'level 7 to start', hasEvent, ['level_started', 'level', 7, 0], 20);
      } finally {
        await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
      }
    } finally {
      await phone.close();
    }
  });

  await check('a lost WebGL context stops the drawing; given back, the page draws again with every picture', async () => {
    const phone = await browser.newContext(kPhone);
    try {
      const p = await phone.newPage();
      await loadPage(p, `${url}?seed=7`);
      await waitFor(p, 'play to start', hasEvent, ['play_started', null, null, 0], 10);
      const before = await p.evaluate(() => window.rimwhirl.describe());
      if (!before.renderer.startsWith('webgl')) throw new Error(`drawn by ${before.renderer}, not WebGL`);
      const shotBefore = await p.screenshot({ type: 'png' });
      await p.evaluate((kind) => {
        window.loseContext = document.getElementById('canvas').getContext(kind).getExtension('WEBGL_lose_context');
        window.loseContext.loseContext();
      }, before.renderer);
      await waitFor(p, 'the context to be lost', () => window.rimwhirl.describe().contextLost, null, 5);
      const lostAt = await p.evaluate(() => window.rimwhirl.describe().frames);
      await waitFor(p, 'frames to go on without drawing', (f) => {
        const d = window.rimwhirl.describe();
        return d.frames >= f + 10 && d.drawCalls === 0;
      }, lostAt, 10);
      await p.evaluate(() => window.loseContext.restoreContext());
      await waitFor(p, 'drawing again with every picture', (textures) => {
        const d = window.rimwhirl.describe();
        return !d.contextLost && d.drawCalls > 0 && d.textures >= textures;
      }, before.textures, 10);
      // The same scene as before the loss, where a page that lost its pictures would show the
      // backdrop's colour alone.
      const [changed] = await pixelsOff(p, shotBefore, await p.screenshot({ type: 'png' }), [32]);
      console.log(`# after the context came back: ${(changed * 100).toFixed(2)} % of pixels off by more than 32 from before`);
      if (changed > 0.1) throw new Error(`${(changed * 100).toFixed(2)} % of pixels changed by more than 32`);
    } finally {
      await phone.close();
    }
  });

  await check('turning the phone sideways and back, and zooming, fit the canvas to the screen each time', async () => {
    const phone = await browser.newContext(kPhone);
    try {
      const p = await phone.newPage();
      await loadPage(p, url);
      const cdp = await phone.newCDPSession(p);
      // Sideways the column is 390 CSS pixels high and 3:4 of that wide; zoomed, 2 device pixels a
      // CSS pixel, then 3 again.
      for (const [width, height, ratio, pixels] of [[844, 390, 3, [878, 1170]], [390, 844, 3, [1170, 2532]],
        [390, 844, 2, [780, 1688]], [390, 844, 3, [1170, 2532]]]) {
        await cdp.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: ratio, mobile: true });
        await waitFor(p, `a canvas of ${pixels.join(' x ')} pixels`, ([w, h]) => {
          const d = window.rimwhirl.describe();
          return d.pixelWidth === w && d.pixelHeight === h;
        }, pixels, 5);
      }
    } finally {
      await phone.close();
    }
  });

  await check('a touch held from the start of play slashes level 1\'s square and "Level 2 / 999" follows', async () => {
    await waitFor(page, 'play to start', hasEvent, ['play_started', null, null, 0], 10);
    const d = await page.evaluate(() => window.rimwhirl.describe());
    // In the play area: below the top strip, left of the settings column.
    const at = { x: d.width * 0.4, y: d.height * 0.6, id: 1 };
    const cdp = await context.newCDPSession(page);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [at] });
    try {
      await waitFor(page, 'the square to be slashed', hasEvent, ['square_slashed', null, null, 0], 20);
      await waitFor(page, 'level 2 to start', hasEvent, ['level_started', 'level', 2, 0], 10);
      await waitFor(page, 'the label "Level 2 / 999"', showsText, 'Level 2 / 999', 5);
    } finally {
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
      await cdp.detach();
    }
    const failures = await page.evaluate(() => window.rimwhirl.events.filter((e) => e.name === 'game_over').length);
    if (failures !== 0) throw new Error(`the attempt failed ${failures} time(s) on the way`);
  });

  await check('the slash asked for a short vibration', async () => {
    const vibrations = await page.evaluate(() => window.vibrations);
    if (vibrations.length === 0 || vibrations.some((ms) => !(ms > 0 && ms <= 50))) throw new Error(`vibrations ${JSON.stringify(vibrations)}`);
  });

  await check('the screen is kept on while level 2 is in play', async () => {
    await waitFor(page, 'level 2 in play', () => window.rimwhirl.events.filter((e) => e.name === 'play_started').length >= 2, null, 10);
    await waitFor(page, 'the wake lock', () => window.wakeLockHeld && window.rimwhirl.wakeLock(), null, 5);
  });

  await check('sound started with the first touch and the mixer feeds it', async () => {
    await waitFor(page, 'the audio to run with frames queued', () => {
      const a = window.rimwhirl.audio();
      return a.state === 'running' && a.queued > 0;
    }, null, 5);
  });

  await check('a hidden page pauses the game under "Paused" and carries on after a 3-2-1 count when shown again', async () => {
    const setHidden = (hidden) => {
      Object.defineProperty(document, 'hidden', { value: hidden, configurable: true });
      Object.defineProperty(document, 'visibilityState', { value: hidden ? 'hidden' : 'visible', configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    };
    await page.evaluate(setHidden, true);
    await waitFor(page, 'the page to report a pause', () => window.rimwhirl.describe().paused === true, null, 5);
    await waitFor(page, 'the audio to be suspended', () => window.rimwhirl.audio().state === 'suspended', null, 5);
    await waitFor(page, 'the label "Paused"', showsText, 'Paused', 5);
    await waitFor(page, 'the wake lock to go while hidden', () => !window.wakeLockHeld && !window.rimwhirl.wakeLock(), null, 5);
    await page.evaluate(setHidden, false);
    await waitFor(page, 'the page to carry on', () => window.rimwhirl.describe().paused === false, null, 5);
    await waitFor(page, 'the audio to run again', () => window.rimwhirl.audio().state === 'running', null, 5);
    // 3, 2, 1 on the page's frame clock, then play goes on.
    await waitFor(page, 'the count to reach 1', showsText, '1', 5);
    await waitFor(page, 'the pause screen to go', (text) => !window.rimwhirl.describe().texts.includes(text), 'Paused', 5);
  });

  await check('a reload keeps the progress', async () => {
    const stored = await page.evaluate(() => window.localStorage.getItem('LEVEL_PLAYED'));
    if (stored !== '2') throw new Error(`localStorage LEVEL_PLAYED is ${JSON.stringify(stored)}, not "2"`);
    await loadPage(page, url);
    await waitFor(page, 'the label "Level 2 / 999" after the reload', showsText, 'Level 2 / 999', 10);
  });

  await check('the settings button folds the column open by touch', async () => {
    const before = await page.evaluate(() => window.rimwhirl.describe());
    const settings = buttonCentre(before, 'ButtonSetting');
    const like = buttonCentre(before, 'ButtonLike');
    if (Math.abs(like.y - settings.y) > 1) throw new Error(`the column is not folded at first: ${JSON.stringify(before.buttons)}`);
    const count = await page.evaluate(() => window.rimwhirl.events.length);
    await page.touchscreen.tap(settings.x, settings.y);
    await waitFor(page, 'the column to open', hasEvent, ['settings_toggled', 'open', true, count], 5);
    // Open: every button of the column below the one before it, none overlapping.
    await waitFor(page, 'the column\'s buttons to spread out', () => {
      const names = ['ButtonSetting', 'ButtonLike', 'ButtonLeaderboard', 'ButtonRate', 'ButtonShare', 'ButtonMoreGames', 'ButtonSound'];
      const d = window.rimwhirl.describe();
      const boxes = names.map((n) => d.buttons.find((b) => b.name === n));
      if (boxes.some((b) => !b || !b.visible)) return false;
      for (let i = 1; i < boxes.length; ++i) if (boxes[i].y < boxes[i - 1].y + boxes[i - 1].height) return false;
      return boxes[boxes.length - 1].y + boxes[boxes.length - 1].height <= d.height;
    }, null, 5);
  });

  await check('with the column open, the browser\'s install prompt is offered beside the sound switch and a tap asks it', async () => {
    // Headless Chromium never offers installing by itself: the browser's event, as Chromium sends it.
    await page.evaluate(() => {
      window.installPrompts = 0;
      const offer = new Event('beforeinstallprompt', { cancelable: true });
      offer.prompt = () => { ++window.installPrompts; return Promise.resolve(); };
      window.dispatchEvent(offer);
    });
    await waitFor(page, 'the install button beside the sound switch', () => {
      const button = document.getElementById('install').getBoundingClientRect();
      const sound = window.rimwhirl.describe().buttons.find((b) => b.name === 'ButtonSound');
      const canvas = document.getElementById('canvas').getBoundingClientRect();
      return button.width > 0 && button.right <= canvas.left + sound.x && Math.abs(button.top - canvas.top - sound.y) < 1;
    }, null, 5);
    const box = await page.evaluate(() => document.getElementById('install').getBoundingClientRect().toJSON());
    await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
    await waitFor(page, 'the prompt to be asked once and the button to go', () =>
      window.installPrompts === 1 && document.getElementById('install').getBoundingClientRect().width === 0, null, 5);
  });

  await check('the leaderboard opens by touch, shows "Best level: 2" reached today, and Escape closes it', async () => {
    const d = await page.evaluate(() => window.rimwhirl.describe());
    const board = buttonCentre(d, 'ButtonLeaderboard');
    await page.touchscreen.tap(board.x, board.y);
    await waitFor(page, 'the leaderboard overlay', showsText, 'LEADERBOARD', 5);
    const texts = await page.evaluate(() => window.rimwhirl.describe().texts);
    if (!texts.includes('Best level: 2')) throw new Error(`no best level of 2 on the overlay: ${JSON.stringify(texts)}`);
    if (!texts.includes('reached today')) throw new Error(`no "reached today" on the overlay: ${JSON.stringify(texts)}`);
    await page.keyboard.press('Escape');
    await waitFor(page, 'the overlay to close', (text) => !window.rimwhirl.describe().texts.includes(text), 'LEADERBOARD', 5);
  });

  await check('without a touch screen the mouse plays: a held button slashes level 1\'s square, with the sound (and so the vibration) off', async () => {
    // A second window of the same browser, desktop-sized, no touch, its own fresh storage, the
    // sound switched off.
    desktop = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    await desktop.addInitScript(() => {
      window.localStorage.setItem('SOUND_ON', '0');
      window.vibrations = [];
      navigator.vibrate = (pattern) => { window.vibrations.push(pattern); return true; };
    });
    const mousePage = await desktop.newPage();
    const pageLines = [];
    mousePage.on('console', (m) => {
      if (m.type() === 'error') consoleErrors.push(`desktop page: ${m.text()}`);
      if (m.text().startsWith('page: ')) pageLines.push(m.text());
    });
    mousePage.on('pageerror', (e) => consoleErrors.push(`desktop page, uncaught: ${e.message}`));
    await loadPage(mousePage, url);
    await waitFor(mousePage, 'the label "Level 1 / 999"', showsText, 'Level 1 / 999', 10);
    const d = await mousePage.evaluate(() => window.rimwhirl.describe());
    if (d.width !== 600 || d.height !== 800) throw new Error(`the page is ${d.width} x ${d.height}, not the 3:4 column 600 x 800`);
    if (pageLines.length !== 1 || pageLines[0].includes('touch')) throw new Error(`not the mouse path: ${JSON.stringify(pageLines)}`);
    await waitFor(mousePage, 'play to start', hasEvent, ['play_started', null, null, 0], 10);
    const left = (1280 - d.width) / 2;
    await mousePage.mouse.move(left + d.width * 0.4, d.height * 0.6);
    await mousePage.mouse.down();
    try {
      await waitFor(mousePage, 'level 2 to start', hasEvent, ['level_started', 'level', 2, 0], 30);
    } finally {
      await mousePage.mouse.up();
    }
    const vibrations = await mousePage.evaluate(() => window.vibrations);
    if (vibrations.length !== 0) throw new Error(`vibrations with the sound off: ${JSON.stringify(vibrations)}`);
    await desktop.close();
    desktop = null;
  });

  if (screenshotFile) {
    // Once the ring has grown in, at the phone's CSS size.
    await waitFor(page, 'play to start for the screenshot', hasEvent, ['play_started', null, null, 0], 10);
    await page.screenshot({ path: screenshotFile, scale: 'css' });
    console.log(`# screenshot: ${screenshotFile}`);
  }

  await check('a new build replaces the offline copy on the next visit and says "Updated" once', async () => {
    await waitFor(page, 'the service worker to keep the page', () => navigator.serviceWorker.controller !== null, null, 20);
    const before = await page.evaluate(() => caches.keys());
    nextBuild = true;
    await loadPage(page, url);
    // The browser looks for a new worker on its own schedule (headless Chromium within the test's
    // time only sometimes): ask now, as a later visit would.
    await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
    await waitFor(page, 'the notice "Updated"', () => document.getElementById('notice').textContent === 'Updated', null, 20);
    await waitFor(page, 'only the new cache', ([old]) => caches.keys().then((k) => k.length === 1 && k[0] === old + '-next'), before, 10);
    if (before.length !== 1) throw new Error(`caches before the update: ${JSON.stringify(before)}`);
  });

  await check('no console errors from start to end', () => {
    if (consoleErrors.length > 0) throw new Error(consoleErrors.join('\n'));
  });

  await check('after one visit, with the server stopped, a reload plays: a touch down and up slashes a square', async () => {
    await waitFor(page, 'the service worker to keep the page', () => navigator.serviceWorker.controller !== null, null, 20);
    await stopServer();
    // Back to level 1, whose one light square a held touch slashes.
    await page.evaluate(() => window.localStorage.setItem('LEVEL_PLAYED', '1'));
    await loadPage(page, url);
    await waitFor(page, 'play to start offline', hasEvent, ['play_started', null, null, 0], 10);
    const d = await page.evaluate(() => window.rimwhirl.describe());
    const at = { x: d.width * 0.4, y: d.height * 0.6, id: 1 };
    const cdp = await context.newCDPSession(page);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [at] });
    try {
      await waitFor(page, 'a square to be slashed offline', hasEvent, ['square_slashed', null, null, 0], 20);
    } finally {
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
      await cdp.detach();
    }
  });
  await finish(0);
} catch (e) {
  notOk('the run', e && e.stack ? e.stack : e);
  await finish(1);
}
