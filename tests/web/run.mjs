// SPDX-License-Identifier: MIT
// The browser build in headless Chromium (software WebGL through SwiftShader):
// serves build/web on 127.0.0.1, loads the page at 540x960 and
//   - waits for the menu (its green PLAY button), with no error line on the
//     console, and writes its screenshot;
//   - checks the translations: ?lang=de, and a browser whose language is
//     German with no ?lang=;
//   - taps PLAY with a touch on the canvas and sees the level begin;
//   - fetches the cross-promotion list from a local server through the
//     browser's HTTP (?promo=PORT): a list that is kept, an HTTP error and
//     an answer over the size limit that are refused;
//   - plays each level's stored solution with ?level=N&replay and waits for
//     the win and its GameCompleted app event (a screenshot of the first
//     stage in play), several pages at once;
//   - reloads the page without switches and checks that the record the win
//     saved is read back from IndexedDB.
// Prints the page's transfer size (gzip) and the time to the menu's frame.
//
//   node tests/web/run.mjs [--levels 1|1,2,5|all] [--pages N] [--out DIR] [--page DIR]
//
// Chromium is the one on PATH (or CHROMIUM), driven over its DevTools
// protocol on a pipe (--remote-debugging-pipe): Node.js alone, no modules.
// Each run has a fresh profile of its own, each page its own storage.
// Exits 1 on any failure.
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at >= 0 && at + 1 < args.length ? args[at + 1] : fallback;
};
const pageDir = path.resolve(option('--page', path.join(here, '../../build/web')));
const outDir = path.resolve(option('--out', path.join(here, '../../build/web-test')));
const levelsArg = option('--levels', '1');
const pages = Number.parseInt(option('--pages', '4'), 10);
const STAGES = 30;
const levels = levelsArg === 'all'
  ? Array.from({ length: STAGES }, (_, i) => i + 1)
  : levelsArg.split(',').map((n) => Number.parseInt(n, 10));
if (levels.some((n) => !Number.isInteger(n) || n < 1 || n > STAGES) || !(pages >= 1)) {
  console.error(`web test: --levels takes "all" or level numbers from 1 to ${STAGES}; --pages a count`);
  process.exit(2);
}
// A replay in the browser runs in real time, slower under a software renderer
// (on a machine loaded ten times over a level took nearly four minutes).
const REPLAY_TIMEOUT_MS = 600000;
const MENU_TIMEOUT_MS = 180000;
const CALL_TIMEOUT_MS = 90000;
const WIDTH = 540;
const HEIGHT = 960;
// The menu's PLAY button at 540x960 (a point inside it).
const PLAY = { x: 270, y: 722 };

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

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const withTimeout = (promise, ms, what) => Promise.race([promise,
  new Promise((_, reject) => setTimeout(() => reject(new Error(`no ${what} within ${ms / 1000} s`)), ms))]);

// Chromium's DevTools protocol over the pipe of --remote-debugging-pipe:
// JSON messages ended by a NUL byte, ours on its fd 3, its own on fd 4.
class Browser {
  static async launch(executable, extraArgs) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zorvane-web-test-'));
    const child = spawn(executable, [
      // No sandbox, as browser-driving tools run it (CI runs as root, which
      // the sandbox refuses); the page is our own, served from 127.0.0.1.
      '--headless', '--no-sandbox', '--remote-debugging-pipe', `--user-data-dir=${profile}`,
      '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-quic', '--no-first-run',
      '--no-default-browser-check', '--disable-background-networking', '--disable-component-update',
      '--disable-sync', '--disable-extensions', '--mute-audio',
      // Every page keeps its frame rate, seen or not.
      '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
      '--disable-backgrounding-occluded-windows', `--window-size=${WIDTH},${HEIGHT}`,
      ...extraArgs, 'about:blank'], { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
    const browser = new Browser(child, profile);
    await browser.send('Target.setDiscoverTargets', { discover: false });
    return browser;
  }

  constructor(child, profile) {
    this.child = child;
    this.profile = profile;
    this.nextId = 1;
    this.calls = new Map();
    this.sessions = new Map();
    this.stderr = [];
    let pending = Buffer.alloc(0);
    child.stdio[4].on('data', (chunk) => {
      pending = Buffer.concat([pending, chunk]);
      for (let end = pending.indexOf(0); end >= 0; end = pending.indexOf(0)) {
        const message = JSON.parse(pending.subarray(0, end).toString('utf8'));
        pending = pending.subarray(end + 1);
        this.receive(message);
      }
    });
    // A pipe broken by Chromium's exit shows as its exit, below.
    child.stdio[3].on('error', () => {});
    child.stdio[4].on('error', () => {});
    child.stderr.on('data', (chunk) => {
      this.stderr.push(chunk.toString());
      if (this.stderr.length > 50) this.stderr.shift();
    });
    this.exited = new Promise((resolve) => child.on('exit', resolve));
    this.exited.then(() => {
      for (const { reject } of this.calls.values()) reject(new Error(`Chromium exited: ${this.stderr.join('')}`));
    });
  }

  receive(message) {
    if (message.id !== undefined) {
      const call = this.calls.get(message.id);
      this.calls.delete(message.id);
      if (!call) return;
      if (message.error) call.reject(new Error(`${call.method}: ${message.error.message}`));
      else call.resolve(message.result);
    } else if (message.sessionId && this.sessions.has(message.sessionId)) {
      this.sessions.get(message.sessionId).event(message.method, message.params);
    }
  }

  // A call that gets no answer within CALL_TIMEOUT_MS fails, naming itself.
  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.calls.delete(id);
        reject(new Error(`${method}: no answer from Chromium within ${CALL_TIMEOUT_MS / 1000} s`));
      }, CALL_TIMEOUT_MS);
      const settle = (how) => (value) => {
        clearTimeout(timer);
        how(value);
      };
      this.calls.set(id, { resolve: settle(resolve), reject: settle(reject), method });
      this.child.stdio[3].write(`${JSON.stringify(message)}\0`);
    });
  }

  // A page of its own storage (a browser context of its own).
  async newPage({ locale } = {}) {
    const { browserContextId } = await this.send('Target.createBrowserContext', { disposeOnDetach: true });
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank', browserContextId });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    const page = new Page(this, sessionId, browserContextId);
    this.sessions.set(sessionId, page);
    await page.send('Page.enable');
    await page.send('Runtime.enable');
    await page.send('Emulation.setDeviceMetricsOverride',
      { width: WIDTH, height: HEIGHT, deviceScaleFactor: 1, mobile: false });
    if (locale) {
      // What navigator.language and navigator.languages say.
      await page.send('Emulation.setUserAgentOverride',
        { userAgent: await page.evaluate('navigator.userAgent'), acceptLanguage: locale });
      await page.send('Emulation.setLocaleOverride', { locale });
    }
    return page;
  }

  async close() {
    try {
      await withTimeout(this.send('Browser.close'), 5000, 'browser close');
      await withTimeout(this.exited, 5000, 'browser exit');
    } catch {
      this.child.kill('SIGKILL');
    }
    fs.rmSync(this.profile, { recursive: true, force: true });
  }
}

// One page: its console as lines (with a way to wait for one), navigation,
// screenshots, script and touch.
class Page {
  constructor(browser, sessionId, browserContextId) {
    this.browser = browser;
    this.sessionId = sessionId;
    this.browserContextId = browserContextId;
    this.lines = [];
    this.waiters = [];
    this.loaded = null;
  }

  send(method, params) {
    return this.browser.send(method, params, this.sessionId);
  }

  event(method, params) {
    if (method === 'Runtime.consoleAPICalled') {
      this.add(params.args.map((a) => (a.value !== undefined ? String(a.value) : a.description || '')).join(' '));
    } else if (method === 'Runtime.exceptionThrown') {
      const d = params.exceptionDetails;
      this.add(`[error] page: ${(d.exception && d.exception.description) || d.text}`);
    } else if (method === 'Page.loadEventFired' && this.loaded) {
      this.loaded();
    }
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
    return this.lines.filter((l) => /^\[error\]|WebGL: |INVALID_|Aborted/.test(l));
  }

  async goto(url) {
    const loaded = new Promise((resolve) => { this.loaded = resolve; });
    const { errorText } = await this.send('Page.navigate', { url });
    if (errorText) throw new Error(`${url}: ${errorText}`);
    await withTimeout(loaded, MENU_TIMEOUT_MS, `load of ${url}`);
  }

  async evaluate(expression) {
    const { result, exceptionDetails } = await this.send('Runtime.evaluate',
      { expression, returnByValue: true, awaitPromise: true });
    if (exceptionDetails) throw new Error(`${expression}: ${exceptionDetails.text}`);
    return result.value;
  }

  async screenshot(file, clip = undefined) {
    const params = { format: 'png' };
    if (clip) params.clip = { ...clip, scale: 1 };
    const { data } = await this.send('Page.captureScreenshot', params);
    const png = Buffer.from(data, 'base64');
    if (file) fs.writeFileSync(file, png);
    return png;
  }

  // A finger put down on the canvas and lifted, as a player taps.
  async tap(x, y) {
    await this.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y, id: 1 }] });
    await sleep(120);
    await this.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  }

  // The page and its storage go; it draws no more frames.
  async close() {
    this.browser.sessions.delete(this.sessionId);
    await this.browser.send('Target.disposeBrowserContext', { browserContextId: this.browserContextId });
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

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
function listen(server) {
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}
function servePage(root) {
  return listen(http.createServer((req, res) => {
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
  }));
}

// The cross-promotion endpoint, on another port (another origin, so it
// answers with the CORS header a real one needs). `mode` says what it
// answers next: a list of one game, the same kind of list with status 503,
// or a list padded past the game's 256 KiB limit and sent in pieces without
// a length. `requests` is what it was asked, `answered` settles when an
// answer has ended, with whether the page hung up before its end.
const promo = { mode: 'list', requests: [], answered: null };
const promoList = (name, padding = 0) => `[${' '.repeat(padding)}${JSON.stringify({
  Platform: 1, Package: `com.example.${name}`, Title: name, Description: 'A game',
  URL: `https://store.example.com/${name}`, VideoURL: `https://cdn.example.com/${name}.mp4`,
})}]`;
function servePromo() {
  let settle = () => {};
  promo.next = () => { promo.answered = new Promise((resolve) => { settle = resolve; }); };
  promo.next();
  return listen(http.createServer((req, res) => {
    promo.requests.push(req.url);
    const headers = { 'Access-Control-Allow-Origin': '*', 'Content-Type': 'application/json' };
    if (!req.url.startsWith('/crosspromotion/serve_ads_video.php?')) {
      res.writeHead(404, headers).end();
    } else if (promo.mode === 'list') {
      res.writeHead(200, headers).end(promoList('orbits'), () => settle({ hungUp: false }));
    } else if (promo.mode === 'error') {
      res.writeHead(503, headers).end(promoList('comets'), () => settle({ hungUp: false }));
    } else {
      const body = Buffer.from(promoList('giant', 4 * 1024 * 1024));
      res.writeHead(200, headers);
      let at = 0;
      res.on('close', () => settle({ hungUp: at < body.length }));
      const more = () => {
        if (res.destroyed) return;
        if (at >= body.length) {
          res.end();
          return;
        }
        // Slowly enough (about 1 MB/s) that a page which reads it to its
        // end is seen doing so.
        const piece = body.subarray(at, at + 16 * 1024);
        at += piece.length;
        res.write(piece, () => setTimeout(more, 15));
      };
      more();
    }
  }));
}

const failures = [];
const check = (ok, message) => {
  console.log(`${ok ? 'ok' : 'FAIL'}: ${message}`);
  if (!ok) failures.push(message);
};

// The player's record and the preferences as the page stores them.
const readPrefs = (page) => page.evaluate(`(() => {
  try {
    return JSON.parse(new TextDecoder().decode(Module.FS.readFile('/save/PlayerPrefs.json')));
  } catch (e) {
    return null;
  }
})()`);
// Waits until what the page saved is in IndexedDB (the page copies it there
// a moment after each save), so a reload reads it.
const storeSaves = (page) => page.evaluate(
  'new Promise((resolve) => Module.FS.syncfs(false, (err) => resolve(!err)))');
async function readRecord(page) {
  const prefs = await readPrefs(page);
  if (!prefs) return null;
  for (const v of Object.values(prefs)) {
    try {
      const value = JSON.parse(v);
      if (value && typeof value === 'object' && 'level' in value) return value;
    } catch {
      // another preference
    }
  }
  return null;
}

async function menuUp(page, what) {
  await page.waitFor(/first frame with the interface/, MENU_TIMEOUT_MS, what);
  const playShown = async () => {
    const [r, g, b] = PixelOfPng(await page.screenshot(null, { x: PLAY.x, y: PLAY.y, width: 1, height: 1 }));
    return g > 150 && r < 120 && b < 150;
  };
  for (let tries = 0; tries < 300; ++tries) {
    if (await playShown()) return page.evaluate('Math.round(performance.now())');
    await sleep(50);
  }
  return null;
}

// Plays one level's stored solution on a page; the failure text or null.
async function replay(page, base, level, screenshot) {
  page.clear();
  const began = Date.now();
  await page.goto(`${base}?level=${level}&replay`);
  if (screenshot) {
    await page.waitFor(/first frame with the interface/, MENU_TIMEOUT_MS, 'stage');
    // The loading screen (deep blue) slides away to the stage's sky (light
    // blue, seen beside the board); then a moment for the replay's taps.
    for (let tries = 0; tries < 600; ++tries) {
      const [r, g] = PixelOfPng(await page.screenshot(null, { x: 12, y: 880, width: 1, height: 1 }));
      if (g > 160 && r > 110) break;
      await sleep(100);
    }
    await sleep(4000);
    await page.screenshot(path.join(outDir, `stage${level}.png`));
  }
  let outcome;
  try {
    outcome = (await page.waitFor(/^\[info\] Replay: level (\d+) (won|not won)/, REPLAY_TIMEOUT_MS,
      `outcome of level ${level}`))[2];
    // The event comes as the win screen opens, a moment of game time after
    // the win. (Its Level is the record's level, which a level played
    // directly leaves as it is, so only the event is looked for.)
    await page.waitFor(/^app event GameCompleted \{"Level":\d+\}/, 60000, `GameCompleted of level ${level}`);
  } catch (error) {
    const seen = page.lines.filter((l) => /Replay|app event/.test(l)).join(' | ');
    check(false, `level ${level}: ${error.message} (${seen})`);
    return;
  }
  check(outcome === 'won' && page.errors().length === 0,
    `level ${level} replayed to a win with GameCompleted in ${((Date.now() - began) / 1000).toFixed(1)} s` +
    ` ${page.errors().join(' | ')}`);
}

fs.mkdirSync(outDir, { recursive: true });
const sizes = transferSizes(pageDir);
const total = Object.values(sizes).reduce((sum, s) => sum + s.gzip, 0);
for (const [name, s] of Object.entries(sizes))
  console.log(`size: ${name} ${(s.raw / 1e6).toFixed(2)} MB, gzip ${(s.gzip / 1e6).toFixed(2)} MB`);
console.log(`size: the page's transfer, gzip: ${(total / 1e6).toFixed(2)} MB`);

const server = await servePage(pageDir);
const promoServer = await servePromo();
const base = `http://127.0.0.1:${server.address().port}/zorvane.html`;
const browser = await Browser.launch(findChromium(), []);
const began = Date.now();
try {
  const page = await browser.newPage({ locale: 'en-US' });

  // The menu.
  await page.goto(base);
  const shown = await page.waitFor(/first frame with the interface drawn (\d+) ms/, MENU_TIMEOUT_MS, 'menu');
  const first = await page.waitFor(/first frame drawn (\d+) ms/, 1000, 'first frame');
  // The loading screen comes first; the menu is up once its green PLAY
  // button is (a pixel of the page read back as a 1x1 PNG).
  const menuMs = await menuUp(page, 'menu');
  check(menuMs !== null, 'the menu shows its PLAY button');
  console.log(`time: first frame ${first[1]} ms, first interface frame (the loading screen) ${shown[1]} ms, ` +
    `menu's PLAY button seen ${menuMs} ms after the page began to load`);
  // The menu's buttons come in over a short animation.
  await sleep(1500);
  await page.screenshot(path.join(outDir, 'menu.png'));
  check(page.errors().length === 0, `the menu loads without an error line ${page.errors().join(' | ')}`);
  check(!page.lines.some((l) => /^\[info\] Catalogue: /.test(l)),
    'a browser in English reads no translation');

  // A touch on PLAY: the first level begins (its tutorial's stage).
  page.clear();
  await page.tap(PLAY.x, PLAY.y);
  const started = await page.waitFor(/^progression Start \[.*"00001"\]/, 15000, 'level start').catch(() => null);
  check(started !== null, `a touch on PLAY starts a level (${started ? started[0] : page.lines.slice(-5).join(' | ')})`);
  await sleep(2500);
  await page.screenshot(path.join(outDir, 'touched-play.png'));

  // The translations packed with the page: ?lang=de reads the German one.
  page.clear();
  await page.goto(`${base}?lang=de`);
  const german = await page.waitFor(/Catalogue: de \((\d+) texts\)/, MENU_TIMEOUT_MS, 'German catalogue')
    .catch(() => null);
  check(german !== null && Number(german[1]) > 0, 'the page reads the German translation with ?lang=de');

  // A browser whose language is German, no ?lang=: German too.
  const germanPage = await browser.newPage({ locale: 'de-DE' });
  await germanPage.goto(base);
  const browserGerman = await germanPage.waitFor(/Catalogue: de \((\d+) texts\)/, MENU_TIMEOUT_MS,
    'German catalogue from the browser\'s language').catch(() => null);
  check(browserGerman !== null, `a browser in German (${await germanPage.evaluate('navigator.language')}) ` +
    'reads the German translation without ?lang=');
  await menuUp(germanPage, 'German menu');
  await sleep(1500);
  await germanPage.screenshot(path.join(outDir, 'menu-de.png'));
  await germanPage.close();

  // The cross-promotion list through the browser's HTTP.
  const promoPage = await browser.newPage({ locale: 'en-US' });
  const promoBase = `${base}?promo=${promoServer.address().port}`;
  promo.mode = 'list';
  await promoPage.goto(promoBase);
  await promoPage.waitFor(/first frame with the interface/, MENU_TIMEOUT_MS, 'menu with the promotion');
  let kept = null;
  for (let tries = 0; tries < 100 && !kept; ++tries) {
    const prefs = await readPrefs(promoPage);
    kept = prefs && prefs.cpvideo && prefs.cpvideo.includes('com.example.orbits') ? prefs.cpvideo : null;
    if (!kept) await sleep(100);
  }
  if (kept) await storeSaves(promoPage);
  check(kept !== null && promo.requests.some((u) => /[?&]plt=1(&|$)/.test(u) && /[?&]pkg=/.test(u)),
    `the page fetches the cross-promotion list and keeps it (asked ${promo.requests.join(', ')})`);
  for (const mode of ['error', 'large']) {
    promo.mode = mode;
    promo.next();
    await promoPage.goto(promoBase);
    const answer = await withTimeout(promo.answered, 30000, `the ${mode} answer`).catch(() => null);
    // Time for the page to take the answer, had it taken it.
    await sleep(3000);
    const still = await readPrefs(promoPage);
    const refused = answer !== null && still !== null && still.cpvideo === kept;
    const seen = `${answer ? 'answered' : 'not asked'}, the list kept: ${still && still.cpvideo}`;
    if (mode === 'error') {
      check(refused, `a list answered with status 503 is refused; the kept list stays (${seen})`);
    } else {
      check(refused && answer.hungUp, 'an answer past 256 KiB is abandoned before its end; the kept list stays' +
        ` (${answer && answer.hungUp ? 'hung up' : 'read to its end'}; ${seen})`);
    }
  }
  await promoPage.close();

  // Each level's stored solution: the first on the main page (it saves the
  // record looked at below), the rest on pages of their own, several at once.
  await replay(page, base, levels[0], true);
  const rest = levels.slice(1);
  const workers = await Promise.all(Array.from({ length: Math.min(pages, rest.length) },
    () => browser.newPage({ locale: 'en-US' })));
  await Promise.all(workers.map(async (worker) => {
    while (rest.length > 0) await replay(worker, base, rest.shift(), false);
    await worker.close();
  }));

  // The record the first win saved, read back after a reload.
  // The win's save comes a moment after its event.
  await sleep(2000);
  await storeSaves(page);
  const before = await readRecord(page);
  page.clear();
  await page.goto(base);
  await page.waitFor(/first frame drawn/, MENU_TIMEOUT_MS, 'first frame after the reload');
  const after = await readRecord(page);
  check(before !== null && after !== null && after.level === before.level && after.level > 1,
    `the record survives a reload (level ${before && before.level} before, ${after && after.level} after)`);
} catch (error) {
  check(false, error.stack || String(error));
} finally {
  await browser.close();
  server.close();
  promoServer.close();
}
console.log(`time: the browser test took ${((Date.now() - began) / 1000).toFixed(0)} s`);
console.log(failures.length === 0 ? 'web test: all passed' : `web test: ${failures.length} failed`);
process.exit(failures.length === 0 ? 0 : 1);
