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
const phone = { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true };

function chromiumPath() {
  for (const candidate of [process.env.CHROMIUM, '/usr/bin/chromium', '/usr/bin/chromium-browser'])
    if (candidate && fs.existsSync(candidate)) return candidate;
  throw new Error('no chromium found (set CHROMIUM)');
}

// Serves the page and starts chromium; `done()` ends both and removes the profile.
async function start() {
  const server = await new Promise((resolve) => serve(pageFolder, 0, (s, address) => resolve({ s, address })));
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'studentday-chromium-'));
  const args = [
    '--headless=new', `--user-data-dir=${profile}`, '--no-first-run', '--no-default-browser-check',
    '--disable-background-networking', '--disable-component-update', '--disable-sync', '--disable-extensions',
    '--disable-default-apps', '--metrics-recording-only', '--mute-audio', '--autoplay-policy=no-user-gesture-required',
    '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
    '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
    '--disable-backgrounding-occluded-windows',
  ];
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
async function open(session, query = '', { context = null } = {}) {
  const page = await (context || session.browser).newPage();
  await page.emulate({ viewport: phone, userAgent: 'Mozilla/5.0 (Linux; Android 14) Mobile StudentDayTest' });
  page.on('pageerror', (error) => console.error('page error: ' + error.message));
  await page.goto(session.address + query, { waitUntil: 'load' });
  return page;
}

// Waits until `test(window.studentday)` (run in the page) is true, polling.
async function until(page, test, timeoutMs = 120000, what = 'the page') {
  const start = Date.now();
  for (;;) {
    const ok = await page.evaluate(test).catch(() => false);
    if (ok) return;
    if (Date.now() - start > timeoutMs) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

async function lines(page) {
  return page.evaluate(() => window.studentday.lines.slice());
}
async function evalExpr(page, expr) {
  return page.evaluate((e) => window.studentday.eval(e), expr);
}
async function finished(page, timeoutMs = 300000) {
  await until(page, () => window.studentday && window.studentday.exitCode !== null, timeoutMs, 'the end of the run');
  return page.evaluate(() => window.studentday.exitCode);
}

// A finger: canvas pixels (the drawing buffer's, y down) to CSS pixels of the page.
function css(p) {
  return { x: p.x / phone.deviceScaleFactor, y: p.y / phone.deviceScaleFactor };
}

async function touch(page, type, points) {
  const session = await page.createCDPSession();
  await session.send('Input.dispatchTouchEvent', {
    type,
    touchPoints: points.map(({ id, at }) => ({ ...css(at), id, radiusX: 4, radiusY: 4, force: 1 })),
  });
  await session.detach();
}

// A tap with one finger at `at` (canvas pixels).
async function tap(page, at) {
  await touch(page, 'touchStart', [{ id: 1, at }]);
  await new Promise((r) => setTimeout(r, 50));
  await touch(page, 'touchEnd', []);
}

module.exports = { start, open, until, lines, evalExpr, finished, touch, tap, phone, pageFolder, root };
