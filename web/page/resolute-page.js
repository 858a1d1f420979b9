// The page around the game: turns the address's parameters into the game's command line,
// shows the download's progress, mounts the persistent save folder, starts audio on the first
// gesture and reports failures readably. Everything the game does itself runs in resolute.js.
'use strict';
(function () {
  const $ = (id) => document.getElementById(id);
  const params = new URLSearchParams(location.search);
  const isTouch = params.has('touch') ? params.get('touch') !== '0'
    : (navigator.maxTouchPoints > 0 || 'ontouchstart' in window ||
       (window.matchMedia && matchMedia('(pointer: coarse)').matches));
  if (isTouch) document.body.classList.add('touch');

  function showError(text) {
    $('loading').style.display = 'none';
    const box = $('error');
    box.textContent = text;
    box.style.display = 'block';
  }
  let noticeShown = false;
  function showNotice(text) {
    if (noticeShown) return;  // one message, however often the storage refuses
    noticeShown = true;
    const n = $('notice');
    n.textContent = text;
    n.style.display = 'block';
  }

  if (typeof WebAssembly !== 'object') {
    showError('Resolute needs WebAssembly, which this browser does not offer. ' +
              'Please open the page in a current browser.');
    return;
  }

  // The command line: the game's own options, from parameters of the same names
  // (?scene=Level1&frames=600&seed=3&fixed-step ...). A replay is fetched from the page's
  // folder and handed over as a file; the trace and screenshots land in the file system,
  // where the tests read them.
  const args = [];
  const valued = ['scene', 'frames', 'seed', 'width', 'height', 'screenshot'];
  const flags = ['fixed-step', 'trace-frames', 'headless'];
  for (const name of valued) if (params.has(name)) args.push('--' + name, params.get(name));
  for (const name of flags) if (params.has(name)) args.push('--' + name);
  if (!params.has('width')) args.push('--width', '1280');
  if (!params.has('height')) args.push('--height', '720');
  if (params.has('trace')) args.push('--trace', '/trace.jsonl');
  if (isTouch) args.push('--touch');
  // replay=/content/replays/level1.replay names a file of the packed content; any other value
  // is an address (relative to the page) to fetch the replay from.
  const replayParam = params.get('replay');
  const replayUrl = replayParam && !replayParam.startsWith('/') ? replayParam : null;
  if (replayUrl) args.push('--replay', '/replay.txt');
  else if (replayParam) args.push('--replay', replayParam);

  const SAVE_DIR = '/save';
  let syncing = false, syncAgain = false;
  function persist() {
    // Writes that land while a sync runs are taken by the next one: the store's rename is the
    // moment a write is complete, so each sync carries whole files only.
    if (syncing) { syncAgain = true; return; }
    syncing = true;
    Module.FS.syncfs(false, (err) => {
      syncing = false;
      if (err) showNotice('Progress cannot be saved: the browser\'s storage is full or refused. ' +
                          'The game plays on; what you reach now is kept until the page closes.');
      if (syncAgain) { syncAgain = false; persist(); }
    });
  }

  var Module = {
    canvas: $('canvas'),
    arguments: args,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    setStatus: (text) => {
      // The file packager reports "Downloading data... (loaded/total)".
      const m = /\((\d+)\/(\d+)\)/.exec(text || '');
      if (m) $('progress').firstElementChild.style.width = (100 * m[1] / Math.max(1, m[2])) + '%';
      if (text) $('status').textContent = text.replace(/\s*\(.*\)$/, '…');
    },
    showError,
    onAbort: (what) => showError('Resolute stopped: ' + what),
    onGameStart: () => {
      $('loading').style.display = 'none';
      window.resoluteStarted = true;
    },
    onGameEnd: (status) => { window.resoluteEnded = { status }; },
    preRun: [() => {
      const FS = Module.FS, IDBFS = FS.filesystems.IDBFS;
      const addRunDependency = Module.addRunDependency, removeRunDependency = Module.removeRunDependency;
      FS.mkdir(SAVE_DIR);
      try {
        FS.mount(IDBFS, {}, SAVE_DIR);
      } catch (e) {
        showNotice('Progress cannot be saved in this browser: ' + e + '. The game plays on.');
        return;
      }
      addRunDependency('load-saves');
      FS.syncfs(true, (err) => {
        if (err) showNotice('Saved progress cannot be read: the browser refused its storage. ' +
                            'The game plays on without saving.');
        else {
          // The game's stores write a temporary file and rename it over the old one: the
          // rename (or a removal) is when a save is whole, so that is when it is flushed.
          const rename = FS.rename, unlink = FS.unlink;
          const inSaves = (path) => String(path).startsWith(SAVE_DIR + '/');
          FS.rename = (from, to) => { rename(from, to); if (inSaves(to)) persist(); };
          FS.unlink = (path) => { unlink(path); if (inSaves(path)) persist(); };
        }
        removeRunDependency('load-saves');
      });
      if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
      if (replayUrl) {
        // The game waits for its replay; a replay that cannot be had keeps it from starting,
        // with the reason on the page. Only the page's own site serves replays: an address is
        // never a way to feed the game from elsewhere.
        addRunDependency('replay');
        const where = new URL(replayUrl, location.href);
        if (where.origin !== location.origin) {
          showError('The replay "' + replayUrl + '" is not on this site; replays are read from the game\'s own folder.');
          return;
        }
        fetch(where).then((r) => {
          if (!r.ok) throw new Error('HTTP ' + r.status);
          return r.text();
        }).then((text) => {
          Module.FS.writeFile('/replay.txt', text);
          removeRunDependency('replay');
        }).catch((e) => showError('The replay "' + replayUrl + '" cannot be read: ' + e.message));
      }
    }],
  };
  window.Module = Module;

  // Browsers hold audio until a gesture: the first tap, click or key starts it.
  function resumeAudio() {
    const ctx = Module.SDL2 && Module.SDL2.audioContext;
    if (ctx && ctx.state === 'suspended') ctx.resume();
  }
  for (const ev of ['pointerdown', 'touchend', 'keydown'])
    window.addEventListener(ev, resumeAudio, { capture: true, passive: true });
  window.addEventListener('error', (e) => {
    if (!window.resoluteStarted) showError('Resolute could not start: ' + e.message);
  });
})();
