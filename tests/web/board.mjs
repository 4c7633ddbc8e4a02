// The web build on a shared leaderboard: the built page served by a real rimwhirl-server (--site)
// on a free loopback port, played on a phone-sized page with a touch screen in Debian's Chromium.
// The player signs in once, plays level 1 through, and the server's board then holds that
// player's best; the leaderboard card shows the board's top entries and the player's own rank,
// changes the shown name, and says the device's best once the server is gone.
//
//   node tests/web/board.mjs SITE_DIR SERVER_EXECUTABLE
//
// Every wait is for a condition the page reports (window.rimwhirl, its console lines), each
// bounded; a watchdog ends the whole run after kRunSeconds. The closing line counts the checks.
import { createRequire } from 'node:module';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, '..', '..', 'web', 'package.json'));

const kRunSeconds = 90;
const kBoard = 'org.rimwhirl.levels';
const kPhone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

const [site, serverExe] = process.argv.slice(2);
if (!site || !fs.existsSync(path.join(site, 'index.html')) || !serverExe || !fs.existsSync(serverExe)) {
  console.error('board test: usage: node tests/web/board.mjs SITE_DIR SERVER_EXECUTABLE (run scripts/web-test)');
  process.exit(2);
}
const playwright = require('playwright-core');

let passed = 0;
let failed = 0;
async function check(name, body) {
  try {
    await body();
    ++passed;
    console.log(`ok - ${name}`);
    return true;
  } catch (e) {
    ++failed;
    console.log(`not ok - ${name}`);
    for (const line of String(e && e.message ? e.message : e).split('\n')) console.log(`  # ${line}`);
    return false;
  }
}

// --- the server --------------------------------------------------------------------------------

const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'rimwhirl-board-web-'));
let server = null;

/// Starts rimwhirl-server on a free loopback port and resolves with its address once it listens.
function startServer() {
  return new Promise((resolve, reject) => {
    server = spawn(serverExe, ['--host', '127.0.0.1', '--port', '0', '--site', path.resolve(site),
      '--database', `sqlite:${path.join(dataDir, 'board.sqlite3')}`, '--sign-ins-per-minute', '0'],
    { stdio: ['ignore', 'pipe', 'inherit'] });
    let out = '';
    server.stdout.on('data', (chunk) => {
      out += chunk;
      const m = out.match(/listening on (http:\/\/127\.0\.0\.1:\d+)\//);
      if (m) resolve(m[1]);
    });
    server.once('exit', (code) => reject(new Error(`rimwhirl-server ended (${code}) before listening: ${out}`)));
  });
}

function stopServer() {
  return new Promise((resolve) => {
    if (!server || server.exitCode !== null) return resolve();
    server.once('exit', () => resolve());
    server.kill('SIGTERM');
  });
}

async function api(origin, method, route, { token = '', body } = {}) {
  const headers = { 'Content-Type': 'application/json' };
  if (token) headers.Authorization = `Bearer ${token}`;
  const r = await fetch(origin + route, { method, headers, body: body === undefined ? undefined : JSON.stringify(body) });
  return { status: r.status, body: await r.json().catch(() => null) };
}

// --- the page ----------------------------------------------------------------------------------

let browser = null;
const consoleLines = [];
const consoleErrors = [];

async function finish() {
  clearTimeout(watchdog);
  try {
    if (browser) await browser.close();
  } catch (e) {
    // gone already
  }
  await stopServer();
  fs.rmSync(dataDir, { recursive: true, force: true });
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed > 0 ? 1 : 0);
}
const watchdog = setTimeout(async () => {
  ++failed;
  console.log(`not ok - the run finishes in time\n  # still running after ${kRunSeconds} s; stopped`);
  await finish();
}, kRunSeconds * 1000);

async function waitFor(page, what, fn, arg, seconds) {
  try {
    await page.waitForFunction(fn, arg, { timeout: seconds * 1000, polling: 50 });
  } catch (e) {
    const texts = await page.evaluate(() => window.rimwhirl.describe() && window.rimwhirl.describe().texts).catch(() => null);
    throw new Error(`timed out after ${seconds} s waiting for ${what}\ntexts: ${JSON.stringify(texts)}\nconsole:\n${consoleLines.slice(-10).join('\n')}`);
  }
}
const hasEvent = ([name, key, value]) => window.rimwhirl.events.some((e) => e.name === name && (key === null || e.fields[key] === value));
const showsText = (text) => {
  const d = window.rimwhirl.describe();
  return d !== null && d.texts.includes(text);
};
/// A text item of the page's progress (stored as a JSON string).
const stored = (page, key) => page.evaluate((k) => {
  const item = window.localStorage.getItem(k);
  return item === null ? null : JSON.parse(item);
}, key);

async function tap(page, name) {
  const d = await page.evaluate(() => window.rimwhirl.describe());
  const b = d.buttons.find((x) => x.name === name);
  if (!b) throw new Error(`no button ${name}: ${JSON.stringify(d.buttons.map((x) => x.name))}`);
  await page.touchscreen.tap(b.x + b.width / 2, b.y + b.height / 2);
}

async function openLeaderboard(page) {
  const count = await page.evaluate(() => window.rimwhirl.events.length);
  await tap(page, 'ButtonSetting');
  await waitFor(page, 'the settings column to open', ([n]) =>
    window.rimwhirl.events.slice(n).some((e) => e.name === 'settings_toggled' && e.fields.open === true), [count], 5);
  // Open: every button of the column below the one before it (as the main browser test waits).
  await waitFor(page, 'the column\'s buttons to spread out', () => {
    const names = ['ButtonSetting', 'ButtonLike', 'ButtonLeaderboard', 'ButtonRate', 'ButtonShare', 'ButtonMoreGames', 'ButtonSound'];
    const d = window.rimwhirl.describe();
    const boxes = names.map((n) => d.buttons.find((b) => b.name === n));
    if (boxes.some((b) => !b || !b.visible)) return false;
    for (let i = 1; i < boxes.length; ++i) if (boxes[i].y < boxes[i - 1].y + boxes[i - 1].height) return false;
    return boxes[boxes.length - 1].y + boxes[boxes.length - 1].height <= d.height;
  }, null, 5);
  await tap(page, 'ButtonLeaderboard');
  await waitFor(page, 'the leaderboard card', showsText, 'LEADERBOARD', 5);
}

try {
  const origin = await startServer();
  // Someone on the board already.
  const rival = (await api(origin, 'POST', '/v1/players')).body;
  await api(origin, 'POST', `/v1/boards/${kBoard}/scores`, { token: rival.token, body: { score: 9 } });

  const flags = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--mute-audio'];
  if (typeof process.getuid === 'function' && process.getuid() === 0) flags.push('--no-sandbox');
  const chromium = ['/usr/bin/chromium', '/usr/bin/chromium-browser'].find((p) => fs.existsSync(p));
  browser = await playwright.chromium.launch({ executablePath: chromium, headless: true, args: flags, timeout: 30000 });
  const context = await browser.newContext(kPhone);
  const page = await context.newPage();
  page.on('console', (m) => {
    consoleLines.push(`${m.type()}: ${m.text()}`);
    if (m.type() === 'error') consoleErrors.push(m.text());
  });
  page.on('pageerror', (e) => consoleErrors.push(`uncaught: ${e.message}`));
  page.on('requestfailed', (r) => consoleErrors.push(`request failed: ${r.method()} ${r.url()} ${r.failure() && r.failure().errorText}`));

  let token = null;
  let name = null;
  const played = await check('served by rimwhirl-server, the page signs in once and level 1 played through leaves best 2 on the server\'s board', async () => {
    await page.goto(origin + '/', { waitUntil: 'load', timeout: 20000 });
    await waitFor(page, 'play to start', hasEvent, ['play_started', null, null], 20);
    // The first report (level 1's start) finds no one signed in: it signs in and is dropped.
    await waitFor(page, 'the sign-in', () => window.localStorage.getItem('__BOARD_TOKEN') !== null, null, 10);
    token = await stored(page, '__BOARD_TOKEN');
    name = await stored(page, '__BOARD_NAME');
    // Level 2's start reports 2, now signed in.
    const taken = page.waitForEvent('console', { predicate: (m) => m.text().endsWith('Update Score Success'), timeout: 40000 });
    const d = await page.evaluate(() => window.rimwhirl.describe());
    const cdp = await context.newCDPSession(page);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: d.width * 0.4, y: d.height * 0.6, id: 1 }] });
    try {
      await waitFor(page, 'level 2 to start', hasEvent, ['level_started', 'level', 2], 30);
    } finally {
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
      await cdp.detach();
    }
    await taken;
    const board = await api(origin, 'GET', `/v1/boards/${kBoard}?limit=10`, { token });
    const me = board.body && board.body.me;
    if (!me || me.best !== 2 || me.name !== name || me.rank !== 2 || board.body.total !== 2)
      throw new Error(`the board: ${JSON.stringify(board.body)}`);
    // Level 1's three reports each asked for the sign-in (one player made, the total says); each
    // was told it succeeded.
    const answers = consoleLines.filter((l) => l.includes('AuthAndroid success'));
    if (answers.length === 0 || answers.some((l) => !l.endsWith('= True'))) throw new Error(`sign-in answers: ${JSON.stringify(answers)}`);
  });

  if (played) {
    await check('the card shows the board\'s top entries and the player\'s own rank, and "Change name" renames the player there', async () => {
      await openLeaderboard(page);
      const top = `1. ${rival.name}   level 9`, mine = `2. ${name}   level 2`;
      await waitFor(page, 'the fetched board on the card', ([a, b]) => {
        const t = window.rimwhirl.describe().texts;
        return t.includes(a) && t.includes(b) && t.includes('You: ' + b);
      }, [top, mine], 10);
      await tap(page, 'Change name');
      await waitFor(page, 'a new name', (old) => {
        const item = window.localStorage.getItem('__BOARD_NAME');
        return item !== null && JSON.parse(item) !== old;
      }, name, 10);
      const renamed = await stored(page, '__BOARD_NAME');
      await waitFor(page, 'the new name on the card', (line) => window.rimwhirl.describe().texts.includes(line), `You: 2. ${renamed}   level 2`, 10);
      const board = await api(origin, 'GET', `/v1/boards/${kBoard}?limit=10`, { token });
      if (board.body.me.name !== renamed) throw new Error(`the server has ${board.body.me.name}, not ${renamed}`);
      await page.keyboard.press('Escape');
      await waitFor(page, 'the card to close', (text) => !window.rimwhirl.describe().texts.includes(text), 'LEADERBOARD', 5);
    });

    await check('the token is on no console line, and the page logged no error and no failed request', () => {
      const leaks = consoleLines.filter((l) => l.includes(token));
      if (leaks.length > 0) throw new Error(`the token on the console: ${leaks.join('\n')}`);
      if (consoleErrors.length > 0) throw new Error(consoleErrors.join('\n'));
    });

    await check('the offline copy keeps no leaderboard answer, and without the server the card shows the device\'s best', async () => {
      await waitFor(page, 'the service worker to keep the page', () => navigator.serviceWorker.controller !== null, null, 20);
      const kept = await page.evaluate(async () => {
        const urls = [];
        for (const name of await caches.keys())
          for (const request of await (await caches.open(name)).keys()) urls.push(new URL(request.url).pathname);
        return urls;
      });
      const api = kept.filter((u) => u.startsWith('/v1/') || u === '/healthz');
      if (kept.length === 0 || api.length > 0) throw new Error(`cached: ${JSON.stringify(kept)}`);
      await stopServer();
      await page.goto(origin + '/', { waitUntil: 'load', timeout: 20000 });
      await waitFor(page, 'play to start offline', hasEvent, ['play_started', null, null], 20);
      await openLeaderboard(page);
      await waitFor(page, 'the offline line', showsText, 'Offline: best level 2 on this device', 10);
    });
  }
} catch (e) {
  ++failed;
  console.log(`not ok - the run\n  # ${e && e.stack ? e.stack : e}`);
}
await finish();
