#!/usr/bin/env node
// The browser build's figures in headless Chromium on loopback: the game's own frame time
// (logic, physics and drawing into its frame, as web/main.cpp measures it) on a steady frame of
// Level1 at 1280x720 and 1920x1080, page load to the first drawn frame, and the download size
// as a server compressing with gzip sends it. Goals: a 1080p frame within 8 ms, the first frame
// within 1.5 s, at most 15 MB compressed. A benchmark, not a test: it prints and judges.
//   node bench/web_bench.js [--build build-web]        (./setup.sh web builds it first)
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const web = require('../web/test/browser');

const argv = process.argv.slice(2);
const i = argv.indexOf('--build');
const buildDir = path.resolve(i >= 0 ? argv[i + 1] : 'build-web');
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

async function frameTimes(browser, base, width, height) {
  const page = await browser.newPage();
  await page.setViewport({ width, height, deviceScaleFactor: 1 });
  // A steady frame: Pix stands in the level, nothing fades; frames 120 to 480 are measured.
  await web.openGame(page, base, `scene=Level1&width=${width}&height=${height}&fixed-step`);
  await web.waitForFrame(page, 480, 180000);
  const ms = await page.evaluate(() => {
    const out = [];
    for (let f = 121; f <= 480; ++f) out.push(Module._resolute_frame_ms(f));
    return out;
  });
  await page.close();
  return ms;
}

async function firstFrame(browser, base) {
  const runs = [];
  for (let r = 0; r < 5; ++r) {
    const page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 720, deviceScaleFactor: 1 });
    await page.setCacheEnabled(false);  // every run downloads the whole game again
    await web.openGame(page, base, '');
    await page.waitForFunction(() => Module.firstFrameAt !== undefined, { timeout: 60000, polling: 'raf' });
    runs.push(await page.evaluate(() => Module.firstFrameAt));  // ms since navigation start
    await page.close();
  }
  return runs;
}

async function main() {
  const server = await web.serve(buildDir);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'resolute-bench-'));
  const browser = await web.launch(profile);
  const rows = [];
  try {
    for (const [w, h] of [[1280, 720], [1920, 1080]]) {
      const ms = await frameTimes(browser, server.url, w, h);
      rows.push({ what: `frame at ${w}x${h} (median of 360)`, value: median(ms), unit: 'ms',
                  limit: w === 1920 ? 8 : null, extra: `best ${Math.min(...ms).toFixed(2)}, worst ${Math.max(...ms).toFixed(2)}` });
    }
    const loads = await firstFrame(browser, server.url);
    rows.push({ what: 'page load to first drawn frame (median of 5)', value: median(loads), unit: 'ms', limit: 1500,
                extra: `best ${Math.min(...loads).toFixed(0)}` });
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  let raw = 0, packed = 0;
  for (const f of ['index.html', 'resolute-page.js', 'resolute.js', 'resolute.wasm', 'resolute.data']) {
    const bytes = fs.readFileSync(path.join(buildDir, f));
    raw += bytes.length;
    packed += zlib.gzipSync(bytes, { level: 9 }).length;
  }
  const MB = 1024 * 1024;
  rows.push({ what: 'download, gzip -9', value: packed / MB, unit: 'MB', limit: 15,
              extra: `${(raw / MB).toFixed(1)} MB uncompressed` });
  for (const r of rows) {
    const verdict = r.limit === null ? '     ' : r.value <= r.limit ? 'PASS ' : 'MISS ';
    const limit = r.limit === null ? '' : ` (limit ${r.limit} ${r.unit})`;
    console.log(`${verdict} ${r.what.padEnd(46)} ${r.value.toFixed(2).padStart(8)} ${r.unit}${limit}; ${r.extra}`);
  }
}

main().catch((e) => { console.error('web_bench: ' + (e && e.stack || e)); process.exit(1); });
