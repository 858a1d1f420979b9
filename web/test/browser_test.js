#!/usr/bin/env node
// The browser build played in headless Chromium: the phone's start menu and a tap through the
// comic to Level1, progress kept over a reload, the on-screen keys under touch, and a level's
// recorded solution giving the same trace and the same picture as the native headless game.
//   node web/test/browser_test.js --build build-web --native build/resolute --content content
//                                 [--out DIR]   (pictures and traces are kept there)
//                                 [--only TEXT] (only the checks whose name holds TEXT)
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const web = require('./browser');

const argv = process.argv.slice(2);
const opt = (name, fallback) => {
  const i = argv.indexOf('--' + name);
  return i >= 0 && i + 1 < argv.length ? argv[i + 1] : fallback;
};
const buildDir = path.resolve(opt('build', 'build-web'));
const nativeBinary = path.resolve(opt('native', 'build/resolute'));
const contentDir = path.resolve(opt('content', 'content'));
const outDir = path.resolve(opt('out', path.join(buildDir, 'test-out')));
fs.mkdirSync(outDir, { recursive: true });

// The frame of the page, 16:9, letterboxed into the window: where a point of the frame (as
// fractions of its width and height) lies in CSS pixels.
function framePoint(view, fx, fy) {
  const scale = Math.min(view.width / 16, view.height / 9);
  const w = 16 * scale, h = 9 * scale;
  return { x: (view.width - w) / 2 + fx * w, y: (view.height - h) / 2 + fy * h };
}
// The Start button of StartScene: 110 canvas units above the centre of the 1920x1080 layout.
const START_BUTTON = [0.5, 0.5 - 110 / 1080];
// The on-screen keys of the level interface (mobile_controls.json), in the strip along the
// bottom: centres 100 units above the bottom, Right 350 units from the left edge, Jump 150
// from the right edge.
const RIGHT_KEY = [350 / 1920, 1 - 100 / 1080];
const JUMP_KEY = [1 - 150 / 1920, 1 - 100 / 1080];
// The marks "16" and "8" of the ratio selector along the top (level_furniture.json): 256 and
// 128 canvas units left of the centre; the handle sits about 54 units below the top edge.
const MARK_16 = [(960 - 256) / 1920, 54 / 1080];
const MARK_8 = [(960 - 128) / 1920, 54 / 1080];
// Level2's recorded solution up to its pickup that opens 8x (the line "# until ratio 8: frame
// N" marks it), then Pix stops: from a fresh save that is the first moment two ratios are open.
function level2ToRatio8() {
  const lines = fs.readFileSync(path.join(contentDir, 'replays/level2.replay'), 'utf8').split('\n');
  const mark = lines.map((l) => /^# until ratio 8: frame (\d+)/.exec(l)).find((m) => m);
  if (!mark) throw new Error('replays/level2.replay no longer marks the pickup of 8x ("# until ratio 8")');
  const at = Number(mark[1]);
  const kept = lines.filter((l) => /^\d+ /.test(l) && parseInt(l, 10) <= at);
  return { text: kept.join('\n') + `\n${at + 2} move 0 0\n`, frame: at };
}
const LEVEL2 = level2ToRatio8();

const PHONE = { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true };
const DESKTOP = { width: 1280, height: 720, deviceScaleFactor: 1, isMobile: false, hasTouch: false };

// --only TEXT runs the checks whose name holds TEXT (the others are left out, not counted).
const only = opt('only', '');
const results = [];
async function check(name, body) {
  if (only && !name.includes(only)) return;
  const started = Date.now();
  try {
    const detail = await body();
    results.push({ name, ok: true });
    console.log(`PASS  ${name}${detail ? ': ' + detail : ''} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
  } catch (e) {
    results.push({ name, ok: false });
    console.log(`FAIL  ${name}: ${e.message}`);
  }
}
function expect(condition, message) {
  if (!condition) throw new Error(message);
}
const sceneNames = (events) => events.filter((e) => e.ev === 'scene').map((e) => e.name);

// The events both builds must agree on: everything the game reports but its log lines (which
// name the platform's devices) and the per-frame lines (compared through the picture).
const comparable = (events) => events.filter((e) => e.ev !== 'log' && e.ev !== 'frame')
  .map((e) => JSON.stringify(e));

// Plays a level's recorded solution natively (headless) and in the browser with the same
// options, then holds the browser's trace and its frame against the native ones.
async function compareWithNative(browser, server, level) {
  const desk = await browser.newPage();
  await desk.setViewport(DESKTOP);
  const replay = `replays/${level.toLowerCase()}.replay`;
  const lastLine = Math.max(...fs.readFileSync(path.join(contentDir, replay), 'utf8').split('\n')
    .map((l) => parseInt(l, 10)).filter((n) => Number.isFinite(n)));
  const frames = lastLine + 120, shotFrame = Math.min(300, lastLine);
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'resolute-native-'));
  const name = level.toLowerCase();
  const nativeTrace = path.join(tmp, 'trace.jsonl'), nativeShot = path.join(outDir, `native-${name}.png`);
  execFileSync(nativeBinary, ['--headless', '--scene', level, '--replay', path.join(contentDir, replay),
    '--trace', nativeTrace, '--width', '1280', '--height', '720', '--frames', String(frames),
    '--screenshot', `${nativeShot}@${shotFrame}`, '--save-dir', path.join(tmp, 'save'),
    '--content', contentDir], { env: { ...process.env, SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy' }, stdio: 'pipe' });
  await web.openGame(desk, server.url, `scene=${level}&replay=/content/${replay}&trace&fixed-step` +
    `&width=1280&height=720&frames=${frames}&screenshot=/shot.png@${shotFrame}`);
  await desk.waitForFunction(() => window.resoluteEnded, { timeout: 180000 });

  await check(`replay: the recorded solution of ${level} gives the same trace events in the browser as native`, async () => {
    const browserEvents = comparable(await web.readTrace(desk));
    const nativeEvents = comparable(fs.readFileSync(nativeTrace, 'utf8').split('\n').filter((l) => l)
      .map((l) => JSON.parse(l)));
    fs.writeFileSync(path.join(outDir, `browser-${name}.jsonl`), browserEvents.join('\n') + '\n');
    const n = Math.max(browserEvents.length, nativeEvents.length);
    for (let i = 0; i < n; ++i)
      expect(browserEvents[i] === nativeEvents[i],
             `event ${i} differs: browser ${browserEvents[i]} / native ${nativeEvents[i]}`);
    const kinds = {};
    for (const e of browserEvents) { const k = JSON.parse(e).ev; kinds[k] = (kinds[k] || 0) + 1; }
    expect(kinds.scene >= 1, 'the trace holds no scene event');
    return `${n} events alike (${Object.entries(kinds).map(([k, c]) => `${c} ${k}`).join(', ')})`;
  });

  await check(`picture: frame ${shotFrame} of ${level}'s replay against the native headless screenshot`, async () => {
    const shot = await desk.evaluate(() => Array.from(Module.FS.readFile('/shot.png')));
    fs.writeFileSync(path.join(outDir, `browser-${name}.png`), Buffer.from(shot));
    const nativePng = fs.readFileSync(nativeShot).toString('base64');
    const share = await desk.evaluate(async (a, b) => {
      const pixels = async (b64) => {
        const img = new Image();
        img.src = 'data:image/png;base64,' + b64;
        await img.decode();
        const c = new OffscreenCanvas(img.width, img.height);
        const g = c.getContext('2d');
        g.drawImage(img, 0, 0);
        return { w: img.width, h: img.height, d: g.getImageData(0, 0, img.width, img.height).data };
      };
      const [p, q] = [await pixels(a), await pixels(b)];
      if (p.w !== q.w || p.h !== q.h) return -1;
      let same = 0;
      for (let i = 0; i < p.d.length; i += 4)
        if (p.d[i] === q.d[i] && p.d[i + 1] === q.d[i + 1] && p.d[i + 2] === q.d[i + 2]) ++same;
      return same / (p.w * p.h);
    }, Buffer.from(shot).toString('base64'), nativePng);
    expect(share >= 0, 'the pictures differ in size');
    // The same code draws both frames in the same order: every pixel is the same.
    expect(share === 1, `only ${(100 * share).toFixed(3)} % of the pixels are identical`);
    return `${(100 * share).toFixed(3)} % of the pixels identical`;
  });
  await desk.close();
  fs.rmSync(tmp, { recursive: true, force: true });
}

async function main() {
  const server = await web.serve(buildDir, { '/test/level2-to-8.replay': LEVEL2.text });
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'resolute-chromium-'));
  let browser = await web.launch(profile);
  try {
    const phone = await browser.newPage();
    await phone.setViewport(PHONE);
    phone.on('pageerror', (e) => console.log('page error:', e.message));

    await check('phone: the start menu appears and a tap on Start leads through the comic to Level1', async () => {
      await web.openGame(phone, server.url, 'trace&fixed-step');
      await web.waitForTrace(phone, (ev) => sceneNames(ev).includes('StartScene'), 'the start menu');
      const menuFrame = await web.framesPlayed(phone);
      await web.waitForFrame(phone, menuFrame + 90);  // the menu's fade-in
      await phone.screenshot({ path: path.join(outDir, 'phone-start-menu.png') });
      const at = framePoint(PHONE, ...START_BUTTON);
      await phone.touchscreen.tap(at.x, at.y);
      const scenes = await web.waitForTrace(phone, (ev) => {
        const s = sceneNames(ev);
        return s.includes('Level1') && s;
      }, 'Level1 after the comic');
      expect(JSON.stringify(scenes.slice(0, 4)) === JSON.stringify(['LogoScene', 'StartScene', 'ComicScene', 'Level1']),
             'scenes were ' + scenes.join(', '));
      await phone.screenshot({ path: path.join(outDir, 'phone-level1.png') });
      return scenes.join(' → ');
    });

    await check('phone: after a reload the progress of the first start is still there', async () => {
      // The first start is recorded as FS=1 in the preference file; let its sync finish.
      await web.waitForFrame(phone, (await web.framesPlayed(phone)) + 30);
      const before = await web.readText(phone, '/save/prefs.txt');
      expect(before && /^FS=1$/m.test(before), 'the first start was not saved: ' + before);
      await phone.reload({ waitUntil: 'load' });
      await phone.waitForFunction(() => window.resoluteStarted, { timeout: 120000 });
      const after = await web.readText(phone, '/save/prefs.txt');
      expect(after && /^FS=1$/m.test(after), 'after the reload the preference file reads: ' + after);
      return 'FS=1 read back from the browser\'s storage';
    });

    await check('phone: touch on the on-screen Right and Jump keys moves the player and makes it jump', async () => {
      await web.openGame(phone, server.url, 'scene=Level1&trace&trace-frames&fixed-step');
      await web.waitForFrame(phone, 60);  // the player has landed
      const frames = async () => (await web.readTrace(phone)).filter((e) => e.ev === 'frame' && e.x !== undefined);
      const start = (await frames()).pop();
      const cdp = await phone.createCDPSession();
      const right = framePoint(PHONE, ...RIGHT_KEY), jump = framePoint(PHONE, ...JUMP_KEY);
      const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
      const r = { x: right.x, y: right.y, id: 1 }, j = { x: jump.x, y: jump.y, id: 2 };
      await touch('touchStart', [r]);
      let f = await web.framesPlayed(phone);
      await web.waitForFrame(phone, f + 40);
      await touch('touchStart', [r, j]);  // a second finger while the first holds: run and jump
      f = await web.framesPlayed(phone);
      await web.waitForFrame(phone, f + 20);
      await touch('touchEnd', [r]);
      await web.waitForFrame(phone, f + 40);
      await touch('touchEnd', []);
      await web.waitForFrame(phone, f + 70);
      const after = (await frames()).filter((e) => e.f > start.f);
      const rightmost = Math.max(...after.map((e) => e.x));
      const highest = Math.max(...after.map((e) => e.y));
      expect(rightmost > start.x + 1, `the player did not move right (x ${start.x} → at most ${rightmost})`);
      expect(after.some((e) => e.vy > 1) && highest > start.y + 0.5,
             `the player did not jump (y ${start.y} → at most ${highest})`);
      return `x ${start.x.toFixed(2)} → ${rightmost.toFixed(2)}, y ${start.y.toFixed(2)} → ${highest.toFixed(2)}`;
    });
    await check('phone: the ratio selector drags by touch between 16x and 8x', async () => {
      await web.openGame(phone, server.url, 'scene=Level2&replay=test/level2-to-8.replay&trace&fixed-step');
      await web.waitForFrame(phone, LEVEL2.frame + 40);  // 8x is open and Pix stands
      // The pickup may have switched to 8x itself: drag from where the selector stands.
      const before = (await web.readTrace(phone)).filter((e) => e.ev === 'ratio').pop();
      const current = before ? before.cur : 16, target = current === 8 ? 16 : 8;
      const dragStart = await web.framesPlayed(phone);
      const from = framePoint(PHONE, ...(current === 8 ? MARK_8 : MARK_16));
      const to = framePoint(PHONE, ...(target === 8 ? MARK_8 : MARK_16));
      const cdp = await phone.createCDPSession();
      const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
      await touch('touchStart', [{ x: from.x, y: from.y, id: 5 }]);
      for (let step = 1; step <= 8; ++step) {
        const x = from.x + (to.x - from.x) * step / 8;
        await touch('touchMove', [{ x, y: from.y, id: 5 }]);
        await web.waitForFrame(phone, (await web.framesPlayed(phone)) + 2);
      }
      await touch('touchEnd', []);
      const change = await web.waitForTrace(phone, (ev) => ev.find((e) => e.ev === 'ratio' && e.f > dragStart &&
                                                                e.cur === target), `a ratio change to ${target}x`, 20000);
      return `ratio ${change.prev} → ${change.cur} at frame ${change.f}`;
    });
    await phone.close();

    await check('storage refused, then full: one clear message on the page and the game plays on', async () => {
      const page = await browser.newPage();
      await page.setViewport(DESKTOP);
      // A browser that refuses storage (as some private modes do).
      await page.evaluateOnNewDocument(() => {
        Object.defineProperty(window, 'indexedDB', { get() { throw new DOMException('refused', 'SecurityError'); } });
      });
      await web.openGame(page, server.url, 'scene=Level1');
      const f = await web.framesPlayed(page);
      await web.waitForFrame(page, f + 30, 30000);
      const refused = await page.evaluate(() => document.getElementById('notice').textContent);
      expect(/cannot be read/.test(refused), 'no message about the refused storage: "' + refused + '"');
      await page.close();

      // Storage that fills up: a completed write of the save folder cannot be stored.
      const full = await browser.newPage();
      await full.setViewport(DESKTOP);
      await web.openGame(full, server.url, 'scene=Level1');
      await full.evaluate(() => {
        IDBObjectStore.prototype.put = () => { throw new DOMException('full', 'QuotaExceededError'); };
        Module.FS.writeFile('/save/probe.tmp', '1');
        Module.FS.rename('/save/probe.tmp', '/save/probe');
      });
      await full.waitForFunction(() => document.getElementById('notice').style.display === 'block', { timeout: 10000 });
      const g = await web.framesPlayed(full);
      await web.waitForFrame(full, g + 30, 30000);
      const message = await full.evaluate(() => document.getElementById('notice').textContent);
      expect(/cannot be saved/.test(message), 'the message reads "' + message + '"');
      await full.close();
      return `"${refused.slice(0, 40)}…" / "${message.slice(0, 40)}…"`;
    });

    await check('desktop: the keyboard runs and jumps Pix in the browser too', async () => {
      const page = await browser.newPage();
      await page.setViewport(DESKTOP);
      await web.openGame(page, server.url, 'scene=Level1&trace&trace-frames&fixed-step');
      await web.waitForFrame(page, 60);
      const frames = async () => (await web.readTrace(page)).filter((e) => e.ev === 'frame' && e.x !== undefined);
      const start = (await frames()).pop();
      await page.keyboard.down('ArrowRight');
      await web.waitForFrame(page, start.f + 40);
      await page.keyboard.down('Space');
      await web.waitForFrame(page, start.f + 60);
      await page.keyboard.up('Space');
      await page.keyboard.up('ArrowRight');
      await web.waitForFrame(page, start.f + 90);
      const after = (await frames()).filter((e) => e.f > start.f);
      const rightmost = Math.max(...after.map((e) => e.x)), highest = Math.max(...after.map((e) => e.y));
      await page.close();
      expect(rightmost > start.x + 1, `the player did not move right (x ${start.x} → at most ${rightmost})`);
      expect(highest > start.y + 0.5, `the player did not jump (y ${start.y} → at most ${highest})`);
      return `x ${start.x.toFixed(2)} → ${rightmost.toFixed(2)}, y ${start.y.toFixed(2)} → ${highest.toFixed(2)}`;
    });

    await check('desktop: a game controller (the browser\'s gamepad interface) runs and jumps Pix', async () => {
      const page = await browser.newPage();
      await page.setViewport(DESKTOP);
      // A standard-layout pad the test holds: stick x on axis 0, the south button is button 0.
      await page.evaluateOnNewDocument(() => {
        const pad = { id: 'Test Pad (STANDARD GAMEPAD)', index: 0, connected: true, mapping: 'standard',
                      timestamp: 1, axes: [0, 0, 0, 0],
                      buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })) };
        navigator.getGamepads = () => [pad];
        window.testPad = {
          set(axisX, south) {
            pad.axes[0] = axisX;
            pad.buttons[0] = { pressed: south, touched: south, value: south ? 1 : 0 };
            pad.timestamp += 1;
          },
          connect() {
            const e = new Event('gamepadconnected');
            e.gamepad = pad;
            window.dispatchEvent(e);
          },
        };
      });
      await web.openGame(page, server.url, 'scene=Level1&trace&trace-frames&fixed-step');
      await page.evaluate(() => window.testPad.connect());
      await web.waitForFrame(page, 60);
      const frames = async () => (await web.readTrace(page)).filter((e) => e.ev === 'frame' && e.x !== undefined);
      const start = (await frames()).pop();
      // A real stick passes through values on its way out; SDL takes an axis's first reading
      // as where it rests, so the push comes in two steps.
      await page.evaluate(() => window.testPad.set(0.5, false));
      await web.waitForFrame(page, start.f + 3);
      await page.evaluate(() => window.testPad.set(1, false));
      await web.waitForFrame(page, start.f + 40);
      await page.evaluate(() => window.testPad.set(1, true));
      await web.waitForFrame(page, start.f + 60);
      await page.evaluate(() => window.testPad.set(0, false));
      await web.waitForFrame(page, start.f + 90);
      const after = (await frames()).filter((e) => e.f > start.f);
      const rightmost = Math.max(...after.map((e) => e.x)), highest = Math.max(...after.map((e) => e.y));
      const connected = (await web.readTrace(page)).some((e) => e.ev === 'log' && /controller connected/.test(e.msg));
      await page.close();
      expect(connected, 'the game did not report the controller');
      expect(rightmost > start.x + 1, `the player did not move right (x ${start.x} → at most ${rightmost})`);
      expect(highest > start.y + 0.5, `the player did not jump (y ${start.y} → at most ${highest})`);
      return `x ${start.x.toFixed(2)} → ${rightmost.toFixed(2)}, y ${start.y.toFixed(2)} → ${highest.toFixed(2)}`;
    });

    // Each comparison with the native game starts, like the native run, from an empty save: a
    // browser of its own, with a fresh profile. Level1 runs and jumps; Level5 also changes
    // ratios and meets its hazards.
    for (const level of ['Level1', 'Level5']) {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
      browser = await web.launch(profile);
      await compareWithNative(browser, server, level);
    }
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  const failed = results.filter((r) => !r.ok).length;
  console.log(`${results.length - failed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

main().catch((e) => {
  console.log('FAIL  the browser test could not run: ' + (e && e.stack || e));
  process.exit(1);
});
