// The page around the game. Sections: window.studentday, the URL's parameters, the data folder,
// sound, the first touch, loading the game, the service worker.
//
// The URL's parameters are the headless runner's options (`?autoplay&character=1`, `?script=TEXT`,
// `?scenario=NAME`, `&timestamps`, `&dev-build`, `&fps=N`, `&headless`); the game prints the
// runner's lines, each a console.log and an entry of window.studentday.lines, then `exit N`.
// Nothing from the URL reaches the page as HTML: messages are set as text.
'use strict';
(function () {
  // ---- window.studentday ----------------------------------------------------------------------
  const studentday = {
    lines: [],        // every line of output so far
    exitCode: null,   // the run's exit code once it is over
    synced: true,     // false while the data folder is being copied to the browser's storage
    storageError: null, // the message the player was shown when progress could not be stored
    firstFrameAt: null, // performance.now() at the first drawn frame
    startedAt: null,    // performance.now() when the game's code began to run
    runningAt: null,    // performance.now() when the game, set up, began its frames
    endedAt: null,      // performance.now() when the run ended
    eval: (expr) => (ready ? Module.ccall('studentday_eval', 'string', ['string'], [String(expr)]) : null),
    // The full-screen ad's close button, `(x, y, w, h)` in canvas pixels, or `none`.
    adClose: () => (ready ? Module.ccall('studentday_ad_close', 'string', [], []) : null),
    // The mean work of the last `count` world frames in microseconds (the update, not drawing).
    frameMean: (count) => (ready ? Module._studentday_frame_mean(count) : null),
    // What the last drawn frame asked of WebGL, and the most any drawn frame asked:
    // { drawCalls, triangles, stateChanges, most: { drawCalls, triangles, stateChanges } }, or null.
    renderStats: () => (ready ? JSON.parse(Module.ccall('studentday_render_stats', 'string', [], [])) : null),
  };
  window.studentday = studentday;
  let ready = false;
  let offlineAsked = false; // the service worker (at the end) is registered

  const canvas = document.getElementById('canvas');
  const loading = document.getElementById('loading');
  const bar = loading.firstElementChild;
  const messageBox = document.getElementById('message');
  const noticeBox = document.getElementById('notice');
  const elsewhere = document.getElementById('elsewhere');
  const playHere = document.getElementById('play-here');

  // Worked by fingers: a coarse pointer or touch points (a phone, a tablet).
  function studentdayTouchScreen() {
    return navigator.maxTouchPoints > 0 || (window.matchMedia && window.matchMedia('(pointer: coarse)').matches);
  }

  function line(text) {
    studentday.lines.push(text);
    console.log(text);
  }
  function message(text) {
    messageBox.textContent = text;
    messageBox.hidden = false;
    loading.hidden = true;
  }
  // A line over the game that does not stop play (progress that could not be stored), for a few
  // seconds; null hides it.
  let noticeTimer = null;
  function notice(text) {
    clearTimeout(noticeTimer);
    noticeBox.textContent = text || '';
    noticeBox.hidden = !text;
    if (text) noticeTimer = setTimeout(() => { noticeBox.hidden = true; }, 10000);
  }
  function exit(code) {
    if (studentday.exitCode !== null) return;
    line('exit ' + code);
    studentday.endedAt = performance.now();
    studentday.exitCode = code;
    offlinePlay(); // a page whose URL was refused registers none
  }

  // ---- the URL's parameters -------------------------------------------------------------------
  const flags = { 'autoplay': '--autoplay', 'timestamps': '--timestamps', 'dev-build': '--dev-build',
                  'headless': '--headless' };
  const valued = { 'character': '--character', 'fps': '--fps' };

  // The runner's arguments and the script to write for it, or throws the message of a bad URL.
  function options(search) {
    const args = ['--assets', '/assets', '--data-dir', '/data'];
    const seen = new Set();
    let script = null;
    for (const [name, value] of new URLSearchParams(search)) {
      if (seen.has(name)) throw new Error(`the parameter '${name}' is given twice`);
      seen.add(name);
      if (Object.hasOwn(flags, name)) {
        if (value !== '') throw new Error(`the parameter '${name}' takes no value`);
        args.push(flags[name]);
      } else if (Object.hasOwn(valued, name)) {
        if (value === '') throw new Error(`the parameter '${name}' needs a value`);
        args.push(valued[name], value);
      } else if (name === 'script' || name === 'scenario') {
        if (script) throw new Error("give either 'script' or 'scenario', not both");
        if (name === 'scenario' && !/^[A-Za-z0-9_.-]{1,100}$/.test(value))
          throw new Error("the parameter 'scenario' needs the name of a scenario packed with the page");
        script = name === 'script' ? { file: 'script', text: value }
                                   : { file: 'scenarios/' + value + '.scenario' };
        args.push('--script', script.file);
      } else {
        throw new Error(`unknown parameter '${name.slice(0, 100)}'`);
      }
    }
    return { args, script, headless: seen.has('headless') };
  }

  let run;
  try {
    run = options(location.search);
  } catch (error) {
    message('studentday: ' + error.message);
    line('studentday: ' + error.message);
    exit(2);
    return;
  }

  // ---- the stored progress -------------------------------------------------------------------
  // The data folder (/data, in memory) is read from IndexedDB before the game starts and copied back
  // after every save. The page does both itself, in the layout of emscripten's IDBFS (database
  // "/data", store "FILE_DATA", each path a key, values {timestamp, mode, contents}), so what earlier
  // builds stored still reads; IDBFS itself never calls back when its transaction aborts (a full
  // storage went unnoticed) and drops entries it cannot read (which were then written over).
  const folder = '/data';
  const storeName = 'FILE_DATA';
  const modes = { type: 0o170000, file: 0o100000, dir: 0o040000 };
  const inside = (key) => typeof key === 'string' && key.startsWith(folder + '/') && !key.split('/').includes('..');

  let database = null; // the open database, or the promise of it while it opens
  function openDatabase() {
    if (database) return Promise.resolve(database);
    database = new Promise((resolve, reject) => {
      const request = indexedDB.open(folder, 21);
      request.onupgradeneeded = () => {
        const store = request.result.objectStoreNames.contains(storeName)
          ? request.transaction.objectStore(storeName) : request.result.createObjectStore(storeName);
        if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', { unique: false });
      };
      request.onsuccess = () => {
        const db = request.result;
        db.onclose = () => { database = null; };
        resolve(db);
      };
      request.onerror = () => {
        database = null;
        reject(request.error);
      };
    });
    return database;
  }
  // Runs `work(store)` in one transaction: resolves when it is committed, rejects with its error.
  function transaction(mode, work) {
    return openDatabase().then((db) => new Promise((resolve, reject) => {
      const t = db.transaction([storeName], mode);
      t.oncomplete = () => resolve();
      t.onabort = () => reject(t.error || new Error('the browser gave up storing'));
      work(t.objectStore(storeName));
    }));
  }

  // A stored entry's bytes, whatever it holds, for keeping a damaged one as a file.
  function bytesOf(value) {
    const contents = value && typeof value === 'object' && 'contents' in value ? value.contents : value;
    if (contents instanceof ArrayBuffer) return new Uint8Array(contents);
    if (ArrayBuffer.isView(contents)) return new Uint8Array(contents.buffer, contents.byteOffset, contents.byteLength);
    let text;
    try {
      text = typeof contents === 'string' ? contents : JSON.stringify(contents);
    } catch (error) {
      text = undefined;
    }
    return new TextEncoder().encode(text === undefined ? String(contents) : text);
  }
  function readable(value) {
    if (!value || typeof value !== 'object' || !(value.timestamp instanceof Date) || !Number.isInteger(value.mode))
      return null;
    if ((value.mode & modes.type) === modes.dir) return 'dir';
    if ((value.mode & modes.type) === modes.file && ArrayBuffer.isView(value.contents)) return 'file';
    return null;
  }

  // The stored folder's entries, [path, value] in path order (a folder before what it holds).
  async function readStored() {
    const entries = [];
    await transaction('readonly', (store) => {
      store.openCursor().onsuccess = (event) => {
        const cursor = event.target.result;
        if (!cursor) return;
        if (inside(cursor.key)) entries.push([cursor.key, cursor.value]);
        cursor.continue();
      };
    });
    return entries.sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0));
  }

  // Writes the stored entries into /data. An entry that is not a file or a folder (an unknown mode,
  // a value that is not file data) is kept beside it as NAME.damaged (or .damaged-2, ...), as the
  // desktop keeps a damaged file, and the game starts without it. True when something was kept so.
  function load(entries) {
    const taken = new Set(entries.map(([key]) => key));
    const damaged = [];
    for (const [key, value] of entries) {
      try {
        const kind = readable(value);
        if (kind === 'dir') FS.mkdirTree(key);
        if (kind === 'file') {
          FS.writeFile(key, bytesOf(value));
          FS.utime(key, value.timestamp.getTime(), value.timestamp.getTime());
        }
        if (kind) continue;
      } catch (error) {
        // read as damaged, below
      }
      damaged.push([key, value]);
    }
    for (const [key, value] of damaged) {
      let aside = key + '.damaged';
      for (let n = 2; taken.has(aside); ++n) aside = key + '.damaged-' + n;
      taken.add(aside);
      FS.mkdirTree(aside.slice(0, aside.lastIndexOf('/')));
      FS.writeFile(aside, bytesOf(value));
      line('warning: The damaged ' + key.slice(key.lastIndexOf('/') + 1) + ' is kept as ' + aside);
    }
    return damaged.length > 0;
  }

  // Writes /data over the stored folder in one transaction: what is gone from /data goes from it.
  function store() {
    const local = new Map();
    const walk = (dir) => {
      for (const name of FS.readdir(dir)) {
        if (name === '.' || name === '..') continue;
        const path = dir + '/' + name;
        const stat = FS.stat(path);
        if (FS.isDir(stat.mode)) {
          local.set(path, { timestamp: stat.mtime, mode: stat.mode });
          walk(path);
        } else if (FS.isFile(stat.mode)) {
          local.set(path, { timestamp: stat.mtime, mode: stat.mode, contents: FS.readFile(path) });
        }
      }
    };
    walk(folder);
    return transaction('readwrite', (s) => {
      s.getAllKeys().onsuccess = (event) => {
        for (const key of event.target.result) if (inside(key) && !local.has(key)) s.delete(key);
      };
      for (const [path, entry] of local) s.put(entry, path);
    });
  }

  // What the player is told when progress could not be stored.
  function storageMessage(error) {
    if (error && error.name === 'QuotaExceededError')
      return "Your progress could not be saved: this browser's storage for the game is full. " +
             'Free some space and the game will save again by itself.';
    return 'Your progress could not be saved: the browser refused to store it (' +
           String((error && (error.message || error.name)) || error) + '). The game will try again by itself.';
  }

  // One copy at a time; a save during a copy is copied again after it. A copy that fails is told to
  // the player (again at each new save that fails, not at every retry) and tried again every few
  // seconds until one succeeds; storageError holds the message meanwhile.
  let storing = false, again = false, retry = null, retrying = false, newSave = false;
  function sync(fromRetry = false) {
    if (!owner) return; // a tab that does not own the progress never writes it
    if (fromRetry !== true) newSave = true;
    if (storing) {
      again = true;
      return;
    }
    retrying = fromRetry === true && !newSave;
    newSave = false;
    storing = true;
    studentday.synced = false;
    clearTimeout(retry);
    retry = null;
    store().then(() => stored(null), (error) => stored(error || new Error('unknown')));
  }
  function stored(error) {
    storing = false;
    if (error) {
      const text = storageMessage(error);
      if (studentday.storageError !== text) line('error: ' + text);
      if (!retrying || studentday.storageError !== text) notice(text);
      studentday.storageError = text;
      if (owner) retry = setTimeout(() => sync(true), 4000);
    } else if (studentday.storageError !== null) {
      studentday.storageError = null;
      notice(null);
    }
    if (again) {
      again = false;
      sync();
    } else {
      studentday.synced = !error;
    }
  }
  // A tab on its way out stores what it has (a retry may not come any more).
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden' && studentday.storageError !== null) sync(true);
  });

  // ---- one tab owns the progress --------------------------------------------------------------
  // Two tabs writing one stored folder would each write over the other's progress with their own.
  // A Web Lock names the owner: another tab says the game is open elsewhere and, when the player
  // asks to play there, takes the lock over and only then reads what is stored. The tab that lost
  // it stops writing and offers the same. (Without Web Locks, an old browser, every tab writes.)
  const lockName = 'studentday-progress';
  const takeOverKey = 'studentday-take-over';
  let owner = !navigator.locks;
  function own(options) {
    return new Promise((resolve) => {
      let granted = false;
      navigator.locks.request(lockName, options, (lock) => {
        if (!lock) return resolve(false);
        granted = owner = true;
        resolve(true);
        return new Promise(() => {}); // held while the page is open
      }).catch(() => {
        if (granted) lostOwnership(); // another tab took it over
        resolve(false);                 // or the wait for it was given up
      });
    });
  }
  async function takeOwnership() {
    if (!navigator.locks) return;
    let takeOver = false;
    try {
      takeOver = sessionStorage.getItem(takeOverKey) !== null;
      sessionStorage.removeItem(takeOverKey);
    } catch (error) {
      takeOver = false;
    }
    if (!takeOver) {
      // A tab closed or reloaded just now may hold the lock for a moment yet.
      const waiting = new AbortController();
      const free = own({ signal: waiting.signal });
      if (await Promise.race([free, new Promise((resolve) => setTimeout(() => resolve(false), 2000))])) return;
      // Another tab has the game. It may still close (this one then goes on by itself), or the
      // player chooses to play here.
      const asked = askToPlayHere('Student Day is open in another tab or window.').then(() => false);
      const freed = await Promise.race([free, asked]);
      elsewhere.hidden = true;
      if (freed || owner) return;
      waiting.abort();
    }
    await own({ steal: true });
  }
  function lostOwnership() {
    owner = false;
    clearTimeout(retry);
    if (audio) audio.suspend().catch(() => {});
    askToPlayHere('Student Day was opened in another tab or window. This one no longer saves your progress.')
      .then(() => {
        try {
          sessionStorage.setItem(takeOverKey, '1');
        } catch (error) {
          // the reloaded page asks once more
        }
        location.reload();
      });
  }
  // Shows the panel that says where the game is open and resolves when Play here is pressed.
  function askToPlayHere(text) {
    elsewhere.firstElementChild.textContent = text;
    elsewhere.hidden = false;
    loading.hidden = true;
    return new Promise((resolve) => {
      playHere.onclick = () => {
        elsewhere.hidden = true;
        resolve();
      };
    });
  }

  // ---- sound ----------------------------------------------------------------------------------
  // The game mixes at one rate whatever the device's, and the context converts it: so the context,
  // which takes the browser tens of milliseconds to open, is opened once the first frame is shown
  // (or at a first touch before it), not while the game downloads and starts.
  const soundRate = 48000;
  const SoundContext = run.headless ? null : window.AudioContext || window.webkitAudioContext || null;
  let audio = null;
  function openSound() {
    if (audio || !SoundContext || !ready) return;
    try {
      audio = new SoundContext({ latencyHint: 'interactive', sampleRate: soundRate });
    } catch (error) {
      audio = null;
    }
    if (!audio) return;
    if (audio.sampleRate !== soundRate) { // a browser that cannot convert: silence, not the wrong pitch
      audio.close().catch(() => {});
      audio = null;
      return;
    }
    startSound();
  }
  function startSound() {
    if (!audio || !Module._studentday_audio_pull) return;
    const frames = 2048;
    const node = audio.createScriptProcessor(frames, 0, 2);
    node.onaudioprocess = (event) => {
      const left = event.outputBuffer.getChannelData(0);
      const right = event.outputBuffer.getChannelData(1);
      const at = Module._studentday_audio_pull(frames) >> 2;
      if (!at) {
        left.fill(0);
        right.fill(0);
        return;
      }
      const mix = Module.HEAPF32;
      for (let i = 0; i < frames; ++i) {
        left[i] = mix[at + 2 * i];
        right[i] = mix[at + 2 * i + 1];
      }
    };
    node.connect(audio.destination);
  }

  // ---- the first touch ------------------------------------------------------------------------
  // Browsers let a page make sound, go full screen and turn landscape only from a person's gesture.
  // It is also when the page asks to keep its storage for good, so that a phone short of space does
  // not evict the progress.
  let persistAsked = false;
  function firstTouch(event) {
    openSound();
    if (audio && audio.state !== 'running' && owner) audio.resume().catch(() => {});
    if (!persistAsked && navigator.storage && navigator.storage.persist) {
      persistAsked = true;
      navigator.storage.persist().catch(() => {});
    }
    if (event.type === 'touchend' && !document.fullscreenElement && document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen({ navigationUI: 'hide' })
        .then(() => screen.orientation && screen.orientation.lock && screen.orientation.lock('landscape'))
        .catch(() => {});
    }
  }
  for (const type of ['touchend', 'mousedown', 'keydown'])
    window.addEventListener(type, firstTouch, { capture: true, passive: true });

  // ---- loading the game -----------------------------------------------------------------------
  // The code (studentday.wasm) and the packed assets (studentday.data) download side by side; the
  // bar shows the bytes of both that have arrived. The code compiles while it arrives. Once the
  // offline cache answers (a second visit), the response goes to the compiler untouched, so that
  // the browser can keep the compiled code beside the cached file and take it from there next time.
  const arrived = { wasm: 0, wasmTotal: 0, data: 0, dataTotal: 0 };
  function showProgress() {
    const total = arrived.wasmTotal + arrived.dataTotal;
    if (total > 0) bar.style.width = (100 * Math.min((arrived.wasm + arrived.data) / total, 1)).toFixed(1) + '%';
  }
  const wasmFile = 'studentday.wasm';
  // The code is fetched and compiled from the moment the page runs, not once studentday.js has
  // arrived and asks for it; it is instantiated then.
  async function compile() {
    const response = await fetch(wasmFile, { credentials: 'same-origin' });
    if (!response.ok) throw new Error(`${wasmFile}: ${response.status} ${response.statusText}`);
    const cached = navigator.serviceWorker && navigator.serviceWorker.controller;
    if (cached || !response.body || typeof TransformStream !== 'function')
      return WebAssembly.compileStreaming(response);
    arrived.wasmTotal = Number(response.headers.get('Content-Length')) || 0;
    const counted = response.body.pipeThrough(new TransformStream({
      transform(chunk, into) {
        arrived.wasm += chunk.byteLength;
        showProgress();
        into.enqueue(chunk);
      },
    }));
    return WebAssembly.compileStreaming(new Response(counted, { headers: { 'Content-Type': 'application/wasm' } }));
  }
  const compiled = compile();
  compiled.catch(() => {}); // told when the game asks for it (below)

  // The stored progress is read while the game downloads, once this tab owns it (the database opens
  // meanwhile); it goes into /data before the game starts.
  openDatabase().catch(() => {}); // a failure is told when the read fails (below)
  const storedEntries = takeOwnership().then(readStored);
  storedEntries.catch(() => {}); // told before the game starts (below)

  window.Module = {
    instantiateWasm: (imports, receive) => {
      compiled
        .then((module) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
        .catch((error) => {
          message('The game could not be loaded: ' + error.message);
          line('error: ' + error.message);
          exit(4);
        });
      return {}; // the exports come later, through receive
    },
    arguments: run.args,
    canvas,
    print: line,
    printErr: line,
    preRun: [() => {
      if (run.script && run.script.text !== undefined) FS.writeFile(run.script.file, run.script.text);
      FS.mkdir(folder);
      // The game starts once this tab owns the progress and has read it back.
      addRunDependency('stored data');
      storedEntries
        .then(load)
        .then((damaged) => damaged && sync()) // the damaged entries move aside in the storage too
        .catch((error) => line('warning: the stored data could not be read: ' + error))
        .finally(() => removeRunDependency('stored data'));
    }],
    onRuntimeInitialized: () => {
      ready = true;
      studentday.startedAt = performance.now();
      loading.hidden = true;
    },
    // The packed assets' download: "Downloading data... (x/y)".
    setStatus: (text) => {
      const got = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text);
      if (!got) return;
      arrived.data = Number(got[1]);
      arrived.dataTotal = Number(got[2]);
      showProgress();
    },
    onAbort: (what) => {
      message('The game stopped: ' + what);
      line('error: ' + what);
      exit(134);
    },
    studentdayLine: line,
    studentdayExit: exit,
    studentdayMessage: message,
    studentdaySync: sync,
    studentdayAudioRate: () => (SoundContext ? soundRate : 0),
    studentdayRunning: () => {
      studentday.runningAt = performance.now();
      if (run.headless) offlinePlay();
    },
    studentdayDrawn: () => {
      if (studentday.firstFrameAt !== null) return;
      studentday.firstFrameAt = performance.now();
      setTimeout(() => { // once the frame is on the screen
        openSound();
        offlinePlay();
      }, 0);
    },
    // What the device can draw: few cores or little memory start low (no shadows, fewer pixels),
    // a middling one medium; the player's own choice, once made, is kept in the preferences.
    studentdayStartingQuality: () => {
      const cores = navigator.hardwareConcurrency || 4, memory = navigator.deviceMemory || 4;
      if (cores <= 4 || memory <= 2) return 0;
      return cores <= 6 || memory <= 4 ? 1 : 2;
    },
    studentdayTouchScreen: () => studentdayTouchScreen(),
  };
  const game = document.createElement('script');
  game.src = 'studentday.js';
  game.onerror = () => {
    message('The game could not be loaded.');
    exit(4);
  };
  document.body.appendChild(game);

  // ---- the service worker ---------------------------------------------------------------------
  // Registered once the game has drawn its first frame (or runs headless, or has ended): installing
  // it downloads every file of the page once more, which would otherwise share the network and the
  // processor with the game's own start.
  function offlinePlay() {
    if (!run || offlineAsked || !('serviceWorker' in navigator) || location.protocol === 'file:') return;
    offlineAsked = true;
    navigator.serviceWorker.register('sw.js').catch((error) => console.warn('no offline play: ' + error));
  }
})();
