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

  const canvas = document.getElementById('canvas');
  const loading = document.getElementById('loading');
  const bar = loading.firstElementChild;
  const messageBox = document.getElementById('message');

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
  function exit(code) {
    if (studentday.exitCode !== null) return;
    line('exit ' + code);
    studentday.endedAt = performance.now();
    studentday.exitCode = code;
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

  // ---- the data folder ------------------------------------------------------------------------
  // Copies to IndexedDB one at a time; a save during a copy is copied again after it.
  let syncing = false, again = false;
  function sync() {
    if (syncing) {
      again = true;
      return;
    }
    syncing = true;
    studentday.synced = false;
    FS.syncfs(false, (error) => {
      syncing = false;
      if (error) console.warn('the saved game could not be stored: ' + error);
      if (again) {
        again = false;
        sync();
      } else {
        studentday.synced = true;
      }
    });
  }

  // ---- sound ----------------------------------------------------------------------------------
  let audio = null;
  if (!run.headless) {
    try {
      const Context = window.AudioContext || window.webkitAudioContext;
      if (Context) audio = new Context({ latencyHint: 'interactive' });
    } catch (error) {
      audio = null;
    }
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
  function firstTouch(event) {
    if (audio && audio.state !== 'running') audio.resume().catch(() => {});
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
  // The fetch starts now, not once studentday.js has arrived and asks for it.
  const wasmResponse = fetch(wasmFile, { credentials: 'same-origin' });
  async function compile(imports) {
    const response = await wasmResponse;
    if (!response.ok) throw new Error(`${wasmFile}: ${response.status} ${response.statusText}`);
    const cached = navigator.serviceWorker && navigator.serviceWorker.controller;
    if (cached || !response.body || typeof TransformStream !== 'function')
      return WebAssembly.instantiateStreaming(response, imports);
    arrived.wasmTotal = Number(response.headers.get('Content-Length')) || 0;
    const counted = response.body.pipeThrough(new TransformStream({
      transform(chunk, into) {
        arrived.wasm += chunk.byteLength;
        showProgress();
        into.enqueue(chunk);
      },
    }));
    return WebAssembly.instantiateStreaming(new Response(counted, { headers: { 'Content-Type': 'application/wasm' } }),
                                            imports);
  }

  window.Module = {
    instantiateWasm: (imports, receive) => {
      compile(imports)
        .then((result) => receive(result.instance, result.module))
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
      FS.mkdir('/data');
      FS.mount(IDBFS, {}, '/data');
      // The game starts once the stored folder is read back.
      addRunDependency('stored data');
      FS.syncfs(true, (error) => {
        if (error) line('warning: the stored data could not be read: ' + error);
        removeRunDependency('stored data');
      });
    }],
    onRuntimeInitialized: () => {
      ready = true;
      studentday.startedAt = performance.now();
      loading.hidden = true;
      startSound();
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
    studentdayAudioRate: () => (audio ? audio.sampleRate : 0),
    studentdayRunning: () => {
      studentday.runningAt = performance.now();
    },
    studentdayDrawn: () => {
      if (studentday.firstFrameAt === null) studentday.firstFrameAt = performance.now();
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
  if ('serviceWorker' in navigator && location.protocol !== 'file:')
    navigator.serviceWorker.register('sw.js').catch((error) => console.warn('no offline play: ' + error));
})();
