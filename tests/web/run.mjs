// SPDX-License-Identifier: MIT
// The browser build in headless Chromium (software WebGL through SwiftShader):
// serves build/web on 127.0.0.1, loads the page at 540x960 and
//   - waits for the menu (the first frame with the interface), with no error
//     line on the console, and writes its screenshot;
//   - plays each level's stored solution with ?level=N&replay and waits for
//     the win and its GameCompleted app event (a screenshot of the first
//     stage in play);
//   - reloads the page without switches and checks that the record the win
//     saved is read back from IndexedDB.
// Prints the page's transfer size (gzip) and the time to the menu's frame.
//
//   node tests/web/run.mjs [--levels 1|1,2,5|all] [--out DIR] [--page DIR]
//
// Chromium is the one on PATH (or CHROMIUM); playwright-core drives it
// (npm install in tests/web), each run in a fresh profile of its own.
// Exits 1 on any failure.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at >= 0 && at + 1 < args.length ? args[at + 1] : fallback;
};
const pageDir = path.resolve(option('--page', path.join(here, '../../build/web')));
const outDir = path.resolve(option('--out', path.join(here, '../../build/web-test')));
const levelsArg = option('--levels', '1');
const STAGES = 30;
const levels = levelsArg === 'all'
  ? Array.from({ length: STAGES }, (_, i) => i + 1)
  : levelsArg.split(',').map((n) => Number.parseInt(n, 10));
if (levels.some((n) => !Number.isInteger(n) || n < 1 || n > STAGES)) {
  console.error(`web test: --levels takes "all" or level numbers from 1 to ${STAGES}`);
  process.exit(2);
}
// A replay in the browser runs in real time, slower under a software renderer.
const REPLAY_TIMEOUT_MS = 180000;
const MENU_TIMEOUT_MS = 60000;

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('which', [name], { encoding: 'utf8' }).trim();
    } catch {
      // not this one
    }
  }
  throw new Error('no chromium on PATH (scripts/setup --web installs it)');
}

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
function serve(root) {
  const server = http.createServer((req, res) => {
    const name = path.normalize(decodeURIComponent(new URL(req.url, 'http://page').pathname));
    const file = path.join(root, name);
    if (!file.startsWith(root + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    fs.readFile(file, (err, data) => {
      if (err) {
        res.writeHead(404).end();
        return;
      }
      res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
      res.end(data);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// Lines of the page's console, with a way to wait for one.
class Console {
  constructor(page) {
    this.lines = [];
    this.waiters = [];
    page.on('console', (message) => this.add(message.text()));
    page.on('pageerror', (error) => this.add(`[error] page: ${error.message}`));
  }
  add(text) {
    this.lines.push(text);
    for (const w of [...this.waiters]) {
      const match = w.pattern.exec(text);
      if (match) w.settle(match);
    }
  }
  clear() {
    this.lines = [];
  }
  waitFor(pattern, timeoutMs, what) {
    const seen = this.lines.map((l) => pattern.exec(l)).find(Boolean);
    if (seen) return Promise.resolve(seen);
    return new Promise((resolve, reject) => {
      const waiter = { pattern };
      const done = () => this.waiters.splice(this.waiters.indexOf(waiter), 1);
      const timer = setTimeout(() => {
        done();
        reject(new Error(`no ${what} within ${timeoutMs / 1000} s`));
      }, timeoutMs);
      waiter.settle = (match) => {
        clearTimeout(timer);
        done();
        resolve(match);
      };
      this.waiters.push(waiter);
    });
  }
  errors() {
    // Chromium's own complaint about the missing favicon is not the game's.
    return this.lines.filter((l) => /^\[error\]|WebGL: |INVALID_|Aborted/.test(l));
  }
}

// The first pixel of a PNG of one pixel (8-bit RGB or RGBA, as Chromium writes).
function PixelOfPng(png) {
  let at = 8;
  const data = [];
  while (at < png.length) {
    const length = png.readUInt32BE(at);
    const type = png.toString('ascii', at + 4, at + 8);
    if (type === 'IDAT') data.push(png.subarray(at + 8, at + 8 + length));
    at += 12 + length;
  }
  const rows = zlib.inflateSync(Buffer.concat(data));
  return [rows[1], rows[2], rows[3]];  // after the row's filter byte
}

function transferSizes(root) {
  const sizes = {};
  for (const name of ['zorvane.html', 'zorvane.js', 'zorvane.wasm', 'zorvane.data']) {
    const bytes = fs.readFileSync(path.join(root, name));
    sizes[name] = { raw: bytes.length, gzip: zlib.gzipSync(bytes, { level: 9 }).length };
  }
  return sizes;
}

const failures = [];
const check = (ok, message) => {
  console.log(`${ok ? 'ok' : 'FAIL'}: ${message}`);
  if (!ok) failures.push(message);
};

fs.mkdirSync(outDir, { recursive: true });
const sizes = transferSizes(pageDir);
const total = Object.values(sizes).reduce((sum, s) => sum + s.gzip, 0);
for (const [name, s] of Object.entries(sizes))
  console.log(`size: ${name} ${(s.raw / 1e6).toFixed(2)} MB, gzip ${(s.gzip / 1e6).toFixed(2)} MB`);
console.log(`size: the page's transfer, gzip: ${(total / 1e6).toFixed(2)} MB`);

const server = await serve(pageDir);
const base = `http://127.0.0.1:${server.address().port}/zorvane.html`;
const browser = await chromium.launch({
  executablePath: findChromium(),
  args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
try {
  const context = await browser.newContext({ viewport: { width: 540, height: 960 } });
  const page = await context.newPage();
  const log = new Console(page);

  // The menu.
  await page.goto(base);
  const shown = await log.waitFor(/first frame with the interface drawn (\d+) ms/, MENU_TIMEOUT_MS, 'menu');
  const first = await log.waitFor(/first frame drawn (\d+) ms/, 1000, 'first frame');
  // The loading screen comes first; the menu is up once its green PLAY
  // button is (a pixel of the page read back as a 1x1 PNG).
  const playShown = async () => {
    const png = await page.screenshot({ clip: { x: 270, y: 722, width: 1, height: 1 } });
    const [r, g, b] = PixelOfPng(png);
    return g > 150 && r < 120 && b < 150;
  };
  let menuMs = null;
  for (let tries = 0; tries < 300 && menuMs === null; ++tries) {
    if (await playShown()) menuMs = await page.evaluate(() => Math.round(performance.now()));
    else await page.waitForTimeout(50);
  }
  check(menuMs !== null, 'the menu shows its PLAY button');
  console.log(`time: first frame ${first[1]} ms, first interface frame (the loading screen) ${shown[1]} ms, ` +
    `menu's PLAY button seen ${menuMs} ms after the page began to load`);
  // The menu's buttons come in over a short animation.
  await page.waitForTimeout(1500);
  await page.screenshot({ path: path.join(outDir, 'menu.png') });
  check(log.errors().length === 0, `the menu loads without an error line ${log.errors().join(' | ')}`);

  // The translations packed with the page: ?lang=de reads the German one.
  log.clear();
  await page.goto(`${base}?lang=de`);
  const german = await log.waitFor(/Catalogue: de \((\d+) texts\)/, MENU_TIMEOUT_MS, 'German catalogue')
    .catch(() => null);
  check(german !== null && Number(german[1]) > 0, 'the page reads the German translation with ?lang=de');
  await log.waitFor(/first frame with the interface/, MENU_TIMEOUT_MS, 'German menu').catch(() => null);
  await page.waitForTimeout(3000);
  await page.screenshot({ path: path.join(outDir, 'menu-de.png') });

  // Each level's stored solution.
  for (const level of levels) {
    log.clear();
    const began = Date.now();
    await page.goto(`${base}?level=${level}&replay`);
    if (level === levels[0]) {
      await log.waitFor(/first frame with the interface/, MENU_TIMEOUT_MS, 'stage');
      // The loading screen slides away, then the replay's first tap.
      await page.waitForTimeout(3500);
      await page.screenshot({ path: path.join(outDir, `stage${level}.png`) });
    }
    let outcome;
    try {
      outcome = (await log.waitFor(/^\[info\] Replay: level (\d+) (won|not won)/, REPLAY_TIMEOUT_MS,
        `outcome of level ${level}`))[2];
      // (Its Level is the record's level, which a level played directly
      // leaves as it is, so only the event is looked for.)
      await log.waitFor(/^app event GameCompleted \{"Level":\d+\}/, 15000, `GameCompleted of level ${level}`);
    } catch (error) {
      outcome = outcome || error.message;
      check(false, `level ${level}: ${error.message} (${log.lines.filter((l) => /Replay|app event/.test(l)).join(' | ')})`);
      continue;
    }
    check(outcome === 'won' && log.errors().length === 0,
      `level ${level} replayed to a win with GameCompleted in ${((Date.now() - began) / 1000).toFixed(1)} s` +
      ` ${log.errors().join(' | ')}`);
  }

  // The record the wins saved, read back after a reload.
  const readRecord = () => page.evaluate(() => {
    try {
      const prefs = JSON.parse(new TextDecoder().decode(Module.FS.readFile('/save/PlayerPrefs.json')));
      return Object.values(prefs).map((v) => { try { return JSON.parse(v); } catch { return null; } })
        .find((v) => v && typeof v === 'object' && 'level' in v) || null;
    } catch (e) {
      return null;
    }
  });
  // The win's save comes a moment after its event, and its sync after it.
  await page.waitForTimeout(2000);
  const before = await readRecord();
  log.clear();
  await page.goto(base);
  await log.waitFor(/first frame drawn/, MENU_TIMEOUT_MS, 'first frame after the reload');
  const after = await readRecord();
  check(before !== null && after !== null && after.level === before.level && after.level > 1,
    `the record survives a reload (level ${before && before.level} before, ${after && after.level} after)`);
} finally {
  await browser.close();
  server.close();
}
console.log(failures.length === 0 ? 'web test: all passed' : `web test: ${failures.length} failed`);
process.exit(failures.length === 0 ? 0 : 1);
