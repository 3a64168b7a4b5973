// What the browser tests share: the page served from the web build's folder, Debian's chromium
// started headless (SwiftShader's WebGL 2) with a fresh profile, and a page that is a phone held
// in landscape (844x390 CSS pixels at a pixel ratio of 3, touch), plus the means to play it:
// waiting for lines, taps and drags of fingers at pixels of the canvas.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');
const { serve } = require('../../tools/serve_page.js');

const root = path.resolve(__dirname, '../..');
const pageFolder = process.env.STUDENTDAY_PAGE || path.join(root, 'build/web/page');
// The tests need the web build; without it they skip (ctest's code 77) and say why.
function requireWebBuild() {
  if (!fs.existsSync(path.join(pageFolder, 'studentday.wasm'))) {
    console.log(`skipped: the web build is absent (${pageFolder}); make it with cmake --preset web ` +
                '&& cmake --build --preset web, or scripts/test');
    process.exit(77);
  }
}

const phone = { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true };

// How long a wait for the page lasts before it fails: it only guards against a page that never gets
// there, so it is long enough for a machine busy with other work.
const patience = 240000;

function chromiumPath() {
  for (const candidate of [process.env.CHROMIUM, '/usr/bin/chromium', '/usr/bin/chromium-browser'])
    if (candidate && fs.existsSync(candidate)) return candidate;
  throw new Error('no chromium found (set CHROMIUM)');
}

// Serves the page and starts chromium; `done()` ends both and removes the profile. With
// `{ gestureForSound: true }` the browser keeps its own rule that sound waits for a person's gesture.
async function start({ gestureForSound = false } = {}) {
  const server = await new Promise((resolve) => serve(pageFolder, 0, (s, address) => resolve({ s, address })));
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'studentday-chromium-'));
  const args = [
    '--headless=new', `--user-data-dir=${profile}`, '--no-first-run', '--no-default-browser-check',
    '--disable-dev-shm-usage', // containers give /dev/shm little room
    '--disable-background-networking', '--disable-component-update', '--disable-sync', '--disable-extensions',
    '--disable-default-apps', '--metrics-recording-only', '--mute-audio',
    '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
    '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
    '--disable-backgrounding-occluded-windows',
  ];
  if (!gestureForSound) args.push('--autoplay-policy=no-user-gesture-required');
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromiumPath(), headless: true, args,
                                           protocolTimeout: 600000 });
  return {
    browser,
    address: server.address,
    async done() {
      await browser.close().catch(() => {});
      server.s.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// A phone's tab on the page with `query` ('' or '?autoplay&headless'...). Console lines are kept.
// `before(page)` runs before the page is loaded; `viewport` is another phone shape.
async function open(session, query = '', { context = null, before = null, viewport = phone } = {}) {
  const page = await (context || session.browser).newPage();
  page.setDefaultTimeout(patience);
  await page.emulate({ viewport, userAgent: 'Mozilla/5.0 (Linux; Android 14) Mobile StudentDayTest' });
  page.on('pageerror', (error) => console.error('page error: ' + error.message));
  if (before) await before(page);
  await page.goto(session.address + query, { waitUntil: 'load' });
  return page;
}

// Waits until `test(window.studentday)` (run in the page) is true, polling.
async function until(page, test, timeoutMs = patience, what = 'the page', argument = undefined) {
  const start = Date.now();
  for (;;) {
    const ok = await page.evaluate(test, argument).catch(() => false);
    if (ok) return;
    if (Date.now() - start > timeoutMs) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

// A fresh browser profile of its own (its storage starts empty; its pages share it).
async function context(session) {
  return session.browser.createBrowserContext();
}

// Decodes a PNG (8-bit RGB or RGBA, as chromium writes screenshots) and gives the share of its most
// common colour and the number of colours, on a grid of 16 levels a channel.
function colourSpread(png) {
  const zlib = require('zlib');
  let at = 8, width = 0, height = 0, channels = 4;
  const data = [];
  while (at < png.length) {
    const length = png.readUInt32BE(at), type = png.toString('ascii', at + 4, at + 8);
    if (type === 'IHDR') {
      width = png.readUInt32BE(at + 8);
      height = png.readUInt32BE(at + 12);
      channels = png[at + 17] === 6 ? 4 : 3;
    } else if (type === 'IDAT') {
      data.push(png.subarray(at + 8, at + 8 + length));
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  let previous = Buffer.alloc(stride), row = Buffer.alloc(stride);
  const counts = new Map();
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? row[x - channels] : 0, b = previous[x], c = x >= channels ? previous[x - channels] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predictor = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      row[x] = (line[x] + predictor) & 255;
    }
    for (let x = 0; x < stride; x += channels) {
      const key = (row[x] >> 4) << 8 | (row[x + 1] >> 4) << 4 | row[x + 2] >> 4;
      counts.set(key, (counts.get(key) || 0) + 1);
    }
    [previous, row] = [row, previous];
  }
  return { most: Math.max(...counts.values()) / (width * height), colours: counts.size };
}

async function lines(page) {
  return page.evaluate(() => window.studentday.lines.slice());
}
async function evalExpr(page, expr) {
  return page.evaluate((e) => window.studentday.eval(e), expr);
}
async function finished(page, timeoutMs = 2 * patience) {
  await until(page, () => window.studentday && window.studentday.exitCode !== null, timeoutMs, 'the end of the run');
  return page.evaluate(() => window.studentday.exitCode);
}

// A finger: canvas pixels (the drawing buffer's, y down) to CSS pixels of the page; `ratio` is the
// drawing buffer's pixels per CSS pixel (the device's ratio times the graphics quality's scale).
function css(p, ratio = phone.deviceScaleFactor) {
  return { x: p.x / ratio, y: p.y / ratio };
}
async function canvasRatio(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    return canvas.width / canvas.getBoundingClientRect().width;
  });
}

// Fingers on the screen: `points` are all the fingers down after the event ({id, at}).
const sessions = new WeakMap();
async function touch(page, type, points) {
  if (!sessions.has(page)) sessions.set(page, await page.createCDPSession());
  const ratio = points.length > 0 ? await canvasRatio(page) : phone.deviceScaleFactor;
  await sessions.get(page).send('Input.dispatchTouchEvent', {
    type,
    touchPoints: points.map(({ id, at }) => ({ ...css(at, ratio), id, radiusX: 4, radiusY: 4, force: 1 })),
  });
}

// A tap with one finger at `at` (canvas pixels).
async function tap(page, at) {
  await touch(page, 'touchStart', [{ id: 1, at }]);
  await new Promise((r) => setTimeout(r, 50));
  await touch(page, 'touchEnd', []);
}

// A tap at the centre of the page's own element `selector` (a panel of the page, not the canvas).
async function tapElement(page, selector) {
  await until(page, (s) => { const e = document.querySelector(s); return e && e.offsetParent !== null; },
              patience, selector, selector);
  const at = await page.$eval(selector, (e) => {
    const r = e.getBoundingClientRect();
    return { x: r.x + r.width / 2, y: r.y + r.height / 2, id: 1, radiusX: 4, radiusY: 4, force: 1 };
  });
  if (!sessions.has(page)) sessions.set(page, await page.createCDPSession());
  await sessions.get(page).send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [at] });
  await new Promise((r) => setTimeout(r, 50));
  await sessions.get(page).send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

// A tap at the centre of the game's UI object `name` (or the object an expression names) once it
// is shown.
async function tapObject(page, name) {
  const expr = name.includes('(') ? name : `find(${name})`;
  await until(page, (e) => window.studentday.eval(`${e}.active`) === 'true', patience, name, expr);
  const rect = await evalExpr(page, `${expr}.screenRect`);
  const [x, y, w, h] = rect.slice(1, -1).split(', ').map(Number);
  await tap(page, { x: x + w / 2, y: y + h / 2 });
}

// The progress file as the game writes it, holding `unlockLevel` (vehicleOne 1).
function progressBytes(unlockLevel) {
  const text = (s) => [...Buffer.from(s, 'latin1')];
  const int32 = (v) => { const b = Buffer.alloc(4); b.writeInt32LE(v); return [...b]; };
  const library = 'StudentDay, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null';
  return Buffer.from([0, ...int32(1), ...int32(-1), ...int32(1), ...int32(0),
    0x0C, ...int32(2), library.length, ...text(library),
    0x05, ...int32(1), 12, ...text('GameSaveData'), ...int32(2), 11, ...text('unlockLevel'), 10, ...text('vehicleOne'),
    0, 0, 8, 8, ...int32(2), ...int32(unlockLevel), ...int32(1), 0x0B]);
}

// What the stored data folder of `context` holds, as a page that owns it reads it back (a run that
// stops at its script's first line, before the game touches the folder): `{ name: bytes }`.
async function storedFiles(session, context) {
  const page = await open(session, '?headless&script=%3F', { context });
  await finished(page);
  const files = await page.evaluate(() => {
    const out = {};
    for (const name of FS.readdir('/data')) if (name !== '.' && name !== '..') out[name] = Array.from(FS.readFile('/data/' + name));
    return out;
  });
  await page.close();
  for (const name of Object.keys(files)) files[name] = Buffer.from(files[name]);
  return files;
}
// The unlocked level a stored progress file holds (its first member value), or null.
const storedUnlock = (files) => (files['GameDataFile.bin'] ? files['GameDataFile.bin'].readInt32LE(141) : null);

module.exports = { requireWebBuild, start, open, context, until, lines, evalExpr, finished, touch, tap, canvasRatio,
                   tapElement, tapObject, progressBytes, storedFiles, storedUnlock, colourSpread, phone, pageFolder,
                   root, patience };
