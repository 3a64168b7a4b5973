// The runner in the page prints exactly what the headless runner prints: every whole-game scenario
// of tests/e2e (each launch in turn, sharing one profile's stored data folder, with the files a
// scenario puts there beforehand) run with `&headless` gives the native program's lines and exit
// code. Bad URLs end with one message on the page and `exit 2`, and none of them reaches the page
// as HTML.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert');
const { spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const phone = require('./phone.js');

phone.requireWebBuild();
const native = process.env.STUDENTDAY_NATIVE || path.join(phone.root, 'build/default/app/studentday');
const e2e = path.join(phone.root, 'tests/e2e');

// The native runner's lines and exit code, run in `cwd` with `args`.
function runNative(args, cwd) {
  const run = spawnSync(native, ['--headless', '--assets', path.join(phone.root, 'assets'), ...args],
                        { cwd, encoding: 'utf8', maxBuffer: 64 << 20 });
  const text = run.stdout + run.stderr;
  return { lines: text.split('\n').filter((line, i, all) => line !== '' || i < all.length - 1), code: run.status };
}

// The page's lines (without its closing `exit N`) and exit code.
async function runPage(session, context, query) {
  const page = await phone.open(session, query, { context });
  const code = await phone.finished(page);
  await phone.until(page, () => window.studentday.synced, phone.patience, 'the stored data');
  const lines = await phone.lines(page);
  await page.close();
  assert.strictEqual(lines[lines.length - 1], `exit ${code}`);
  return { lines: lines.slice(0, -1), code };
}

// Puts files into the stored data folder of `context`: a run that stops at its script's first line
// (before the game touches the folder) leaves the page's file system up to write them.
async function plant(session, context, folder) {
  const page = await phone.open(session, '?headless&script=%3F', { context });
  await phone.finished(page);
  const files = fs.readdirSync(folder).map((name) => [name, [...fs.readFileSync(path.join(folder, name))]]);
  await page.evaluate((files) => new Promise((resolve, reject) => {
    for (const [name, bytes] of files) FS.writeFile('/data/' + name, new Uint8Array(bytes));
    Module.studentdaySync(); // what a save of the game does
    const poll = () => (window.studentday.storageError ? reject(new Error(window.studentday.storageError))
                        : window.studentday.synced ? resolve() : setTimeout(poll, 50));
    poll();
  }), files);
  await page.close();
}

async function storedFile(session, context, name) {
  const page = await phone.open(session, '?headless&script=%3F', { context });
  await phone.finished(page);
  const bytes = await page.evaluate((name) => Array.from(FS.readFile('/data/' + name)), name);
  await page.close();
  return Buffer.from(bytes);
}

// Each whole-game test and its launches in order ('NAME.1.scenario', 'NAME.2.autoplay', ...).
function e2eTests() {
  const tests = new Map();
  for (const file of fs.readdirSync(e2e).sort()) {
    const m = /^(.+?)(?:\.(\d+))?\.(scenario|autoplay)$/.exec(file);
    if (!m) continue;
    if (!tests.has(m[1])) tests.set(m[1], []);
    tests.get(m[1]).push({ file, order: Number(m[2] || 0), kind: m[3] });
  }
  for (const launches of tests.values()) launches.sort((a, b) => a.order - b.order);
  return tests;
}

test('the whole-game scenarios print the native lines in the page', { timeout: 840000 }, async (t) => {
  const session = await phone.start();
  try {
    for (const [name, launches] of e2eTests()) {
      await t.test(name, async () => {
        const context = await phone.context(session);
        const data = fs.mkdtempSync(path.join(os.tmpdir(), 'studentday-web-e2e-'));
        try {
          const given = path.join(e2e, name + '.data');
          if (fs.existsSync(given)) {
            fs.cpSync(given, data, { recursive: true });
            await plant(session, context, given);
          }
          for (const launch of launches) {
            let args, query;
            if (launch.kind === 'autoplay') {
              const extra = fs.readFileSync(path.join(e2e, launch.file), 'utf8').trim().split(/\s+/).filter(Boolean);
              args = ['--autoplay', ...extra];
              query = '?headless&autoplay' + (extra[0] === '--character' ? `&character=${extra[1]}` : '');
            } else {
              args = ['--script', path.join(e2e, launch.file)];
              query = '?headless&scenario=' + launch.file.replace(/\.scenario$/, '');
            }
            // The data folder's place is the one difference: the page's is /data.
            const want = runNative(['--data-dir', data, ...args], phone.root);
            want.lines = want.lines.map((line) => line.split(data).join('/data'));
            const got = await runPage(session, context, query);
            assert.deepStrictEqual(got.lines, want.lines, `${launch.file}: the page's lines`);
            assert.strictEqual(got.code, want.code, `${launch.file}: the exit code`);
          }
          const unchanged = path.join(e2e, name + '.unchanged');
          if (fs.existsSync(unchanged))
            for (const file of fs.readFileSync(unchanged, 'utf8').split('\n').filter(Boolean))
              assert.ok((await storedFile(session, context, file)).equals(fs.readFileSync(path.join(given, file))),
                        `${file} is stored as it was`);
        } finally {
          await context.close();
          fs.rmSync(data, { recursive: true, force: true });
        }
      });
    }
  } finally {
    await session.done();
  }
});

test('bad URLs end with one message and exit 2, as text', { timeout: 840000 }, async () => {
  const session = await phone.start();
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'studentday-web-bad-'));
  try {
    // A script's errors name it as the page does: "script".
    const script = (text) => {
      fs.writeFileSync(path.join(folder, 'script'), text);
      return runNative(['--script', 'script'], folder).lines[0];
    };
    const cases = [
      { query: '?bogus', message: "studentday: unknown parameter 'bogus'" },
      { query: '?autoplay=yes', message: "studentday: the parameter 'autoplay' takes no value" },
      { query: '?headless&headless', message: "studentday: the parameter 'headless' is given twice" },
      { query: '?fps=fast&headless', message: runNative(['--fps', 'fast'], folder).lines[0] },
      { query: '?autoplay&character=7&headless', message: runNative(['--autoplay', '--character', '7'], folder).lines[0] },
      { query: '?scenario=no_such_one&headless', message: 'studentday: cannot read the script scenarios/no_such_one.scenario' },
      { query: '?headless&script=' + encodeURIComponent('wait 1\nfly away\n'), message: script('wait 1\nfly away\n') },
      { query: '?headless&script=' + encodeURIComponent('press Nobody.nothing\n'), message: script('press Nobody.nothing\n') },
      { query: '?' + encodeURIComponent('<img src=x onerror="window.injected=1">'),
        message: `studentday: unknown parameter '<img src=x onerror="window.injected=1">'` },
      { query: '?headless&scenario=' + encodeURIComponent('<b>bold</b>'),
        message: "studentday: the parameter 'scenario' needs the name of a scenario packed with the page" },
    ];
    for (const c of cases) {
      const page = await phone.open(session, c.query);
      assert.strictEqual(await phone.finished(page), 2, c.query);
      assert.deepStrictEqual(await phone.lines(page), [c.message, 'exit 2'], c.query);
      const shown = await page.evaluate(() => ({
        text: document.getElementById('message').textContent,
        elements: document.querySelectorAll('#message *, img, b').length,
        injected: window.injected !== undefined,
      }));
      assert.deepStrictEqual(shown, { text: c.message, elements: 0, injected: false }, c.query);
      await page.close();
    }
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
    await session.done();
  }
});
