// The browser build's figures for scripts/bench, measured in headless chromium as a phone: what the
// page downloads (gzip), the time from navigation to the first drawn frame (fresh profile, and a
// reload answered by the offline cache), the mean work of a world frame in WebAssembly (walking in
// level 1, the update without drawing), the autoplay's game seconds per wall second, the most draw
// calls, triangles and state changes of a drawn frame from the consent screen into level 1, and the
// first frame and the walk's frame under chromium's 4x CPU slowdown. Prints one JSON object.
//
//   node tests/web/bench.js [--quick]
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const phone = require('./phone.js');

const quick = process.argv.includes('--quick');
const runs = quick ? 1 : 3;
const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)];
const gzipped = (file) => zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length;

function downloadSizes() {
  const files = [];
  const walk = (dir) => {
    for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
      const file = path.join(dir, entry.name);
      if (entry.isDirectory()) walk(file);
      else files.push(file);
    }
  };
  walk(phone.pageFolder);
  const all = files.reduce((sum, file) => sum + gzipped(file), 0);
  // The models pack into studentday.data with the rest; their share is what they weigh on their own.
  const models = path.join(phone.root, 'assets/models');
  const modelBytes = fs.existsSync(models)
    ? fs.readdirSync(models).reduce((sum, name) => sum + gzipped(path.join(models, name)), 0) : 0;
  return { allMB: all / 1e6, withoutModelsMB: (all - modelBytes) / 1e6 };
}

// Into level 1 with the buttons, the alarm pressed, then a minute's walk: the last 500 frames are the
// walk's, once the browser has compiled the hot code to its optimised tier.
const walkScript = [
  'press PrivacyPolicyController.OnClickContinueButton', 'frames 2', 'press MainMenuScript.playbtnfun', 'frames 2',
  'press CharacterSelection.Selected', 'frames 3', 'press SelectionScene.LevelSelectionBtnFun(1)', 'wait 8',
  'press GameControllerScript.AlarmBtnFun', 'wait 6', 'stick 0 1 60', 'quit',
].join('\n');

// The same walk drawn, shorter: the consent screen, the menu, the character selection, the level
// selection and level 1, for what a drawn frame asks of WebGL on each of them.
const drawnScript = walkScript.replace('stick 0 1 60', 'stick 0 1 8');

// A phone's tab on a fresh profile whose CPU chromium slows down `slowdown` times (4: the mobile
// profile page-speed tools use), navigated to `query`.
async function slowTab(session, context, slowdown, query) {
  const page = await context.newPage();
  page.setDefaultTimeout(phone.patience);
  await page.emulate({ viewport: phone.phone, userAgent: 'Mozilla/5.0 (Linux; Android 14) Mobile StudentDayTest' });
  await page.emulateCPUThrottling(slowdown);
  await page.goto(session.address + query, { waitUntil: 'load' });
  return page;
}

async function main() {
  phone.requireWebBuild();
  const session = await phone.start();
  try {
    const firstFrames = [], reloads = [], speeds = [], frames = [], slowFirst = [], slowFrames = [];
    let most = null;
    for (let i = 0; i < runs; ++i) {
      const context = await phone.context(session);
      const page = await phone.open(session, '', { context });
      await phone.until(page, () => window.studentday.firstFrameAt !== null, 60000, 'the first frame');
      firstFrames.push(await page.evaluate(() => window.studentday.firstFrameAt));
      // A second visit, answered by the offline cache (with the compiled code the browser kept).
      await page.evaluate(() => navigator.serviceWorker.ready);
      await new Promise((resolve) => setTimeout(resolve, 1000));
      await page.reload({ waitUntil: 'load' });
      await phone.until(page, () => window.studentday.firstFrameAt !== null, 60000, 'the first frame again');
      reloads.push(await page.evaluate(() => window.studentday.firstFrameAt));
      if (i === 0) {
        await page.goto(session.address + '?script=' + encodeURIComponent(drawnScript), { waitUntil: 'load' });
        await phone.finished(page, 600000);
        most = await page.evaluate(() => window.studentday.renderStats().most);
      }
      await page.goto(session.address + '?autoplay&headless', { waitUntil: 'load' });
      await phone.finished(page, 600000);
      const run = await page.evaluate(() => ({
        lines: window.studentday.lines, wall: (window.studentday.endedAt - window.studentday.runningAt) / 1000 }));
      const end = run.lines.find((line) => line.startsWith('autoplay: level 10 complete at '));
      if (end) speeds.push(Number(/at ([\d.]+) s/.exec(end)[1]) / run.wall);
      await page.goto(session.address + '?headless&script=' + encodeURIComponent(walkScript), { waitUntil: 'load' });
      await phone.finished(page, 600000);
      frames.push(await page.evaluate(() => window.studentday.frameMean(500)));
      await context.close();
      // A slow phone: four times slower, on a fresh profile.
      const slow = await phone.context(session);
      let tab = await slowTab(session, slow, 4, '');
      await phone.until(tab, () => window.studentday.firstFrameAt !== null, 120000, 'the slow first frame');
      slowFirst.push(await tab.evaluate(() => window.studentday.firstFrameAt));
      await tab.close();
      tab = await slowTab(session, slow, 4, '?headless&script=' + encodeURIComponent(walkScript));
      await phone.finished(tab, 900000);
      slowFrames.push(await tab.evaluate(() => window.studentday.frameMean(500)));
      await slow.close();
    }
    console.log(JSON.stringify({ ...downloadSizes(), firstFrameMs: median(firstFrames), reloadFirstFrameMs: median(reloads),
                                 autoplaySpeed: speeds.length ? median(speeds) : null,
                                 walkFrameUs: median(frames),
                                 slowFirstFrameMs: median(slowFirst), slowWalkFrameUs: median(slowFrames),
                                 drawCallsMost: most && most.drawCalls, trianglesMost: most && most.triangles,
                                 stateChangesMost: most && most.stateChanges }));
  } finally {
    await session.done();
  }
}

main().catch((error) => {
  console.error('bench.js: ' + error.message);
  process.exit(1);
});
