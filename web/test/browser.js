// Shared pieces of the browser test and benchmark: a static server for build-web/, headless
// Chromium through puppeteer-core, and reading the game's files out of the page.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const { execFileSync } = require('child_process');

/// Loads puppeteer-core from NODE_PATH or the web build's cache (web/build.sh installs it).
function loadPuppeteer() {
  const cache = process.env.RESOLUTE_WEB_CACHE ||
    path.join(process.env.XDG_CACHE_HOME || path.join(require('os').homedir(), '.cache'), 'resolute-web');
  for (const where of [null, path.join(cache, 'node', 'node_modules')]) {
    try { return require(where ? path.join(where, 'puppeteer-core') : 'puppeteer-core'); } catch (e) { /* next */ }
  }
  throw new Error('puppeteer-core is not installed: run web/build.sh (it installs it from npm)');
}

/// The Chromium to drive: RESOLUTE_CHROMIUM, else chromium on PATH.
function findChromium() {
  if (process.env.RESOLUTE_CHROMIUM) return process.env.RESOLUTE_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try { return execFileSync('which', [name], { encoding: 'utf8' }).trim(); } catch (e) { /* next */ }
  }
  throw new Error('no chromium on PATH (apt-get install chromium) and RESOLUTE_CHROMIUM is not set');
}

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream', '.png': 'image/png' };

/// Serves `root` on loopback at a free port; only files inside root are ever served, besides
/// the texts of `extra` (address path → content), e.g. a replay made by a test.
function serve(root, extra = {}) {
  const base = path.resolve(root);
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://localhost');
    if (Object.prototype.hasOwnProperty.call(extra, url.pathname)) {
      res.writeHead(200, { 'Content-Type': 'text/plain', 'Cache-Control': 'no-store' });
      res.end(extra[url.pathname]);
      return;
    }
    const file = path.resolve(base, '.' + decodeURIComponent(url.pathname));
    if (!file.startsWith(base + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
                         'Cache-Control': 'no-store' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () =>
    resolve({ url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() })));
}

/// Starts headless Chromium with a fresh profile of its own (storage starts empty).
async function launch(profileDir) {
  const puppeteer = loadPuppeteer();
  const args = ['--disable-gpu', '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required',
                '--disable-dev-shm-usage',
                '--disable-background-timer-throttling', '--disable-renderer-backgrounding'];
  // Chromium's sandbox cannot start as root (CI runs as root); it stays on otherwise.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: findChromium(), headless: true, args, userDataDir: profileDir });
}

/// Opens the game's page with these parameters and waits until the game runs (or fails).
async function openGame(page, base, query) {
  await page.goto(base + 'index.html' + (query ? '?' + query : ''), { waitUntil: 'load' });
  await page.waitForFunction(() => window.resoluteStarted ||
    document.getElementById('error').style.display === 'block', { timeout: 120000 });
  const failed = await page.evaluate(() => !window.resoluteStarted && document.getElementById('error').textContent);
  if (failed) throw new Error('the page reports: ' + failed);
}

/// A text file of the game's file system, or null when it does not exist (yet).
function readText(page, file) {
  return page.evaluate((f) => {
    try { return Module.FS.readFile(f, { encoding: 'utf8' }); } catch (e) { return null; }
  }, file);
}

/// The trace events written so far (the web build flushes its trace every frame).
async function readTrace(page, file = '/trace.jsonl') {
  const text = await readText(page, file);
  return text ? text.split('\n').filter((l) => l).map((l) => JSON.parse(l)) : [];
}

/// Frames the game has played.
function framesPlayed(page) {
  return page.evaluate(() => Module._resolute_frames_played());
}

/// Waits until `test(events)` holds for the trace, polling; throws with `what` on timeout.
async function waitForTrace(page, test, what, timeoutMs = 90000) {
  const until = Date.now() + timeoutMs;
  for (;;) {
    const events = await readTrace(page);
    const found = test(events);
    if (found) return found;
    if (Date.now() > until) throw new Error('timed out waiting for ' + what);
    await new Promise((r) => setTimeout(r, 100));
  }
}

/// Waits until the game has played `frame` frames.
async function waitForFrame(page, frame, timeoutMs = 90000) {
  await page.waitForFunction((n) => Module._resolute_frames_played() >= n, { timeout: timeoutMs, polling: 50 }, frame);
}

module.exports = { serve, launch, openGame, readText, readTrace, framesPlayed, waitForTrace, waitForFrame };
