// The page as a phone's player meets its edges, by touch: leaving the game (a page cannot close
// itself) shows one end screen whose Play again returns to the main menu with the progress kept,
// on both phone shapes; and the game makes no sound before the first touch and real sound after
// it, during the menu's music and the alarm.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const phone = require('./phone.js');

phone.requireWebBuild();
const shots = path.join(phone.root, 'build/web/test-shots');
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const portrait = { ...phone.phone, width: phone.phone.height, height: phone.phone.width, isLandscape: false };
const active = (page, expr) => phone.evalExpr(page, `${expr}.active`);

// Puts a progress file holding `level` into the stored folder of `context`.
async function storeProgress(session, context, level) {
  const page = await phone.open(session, '?headless&script=%3F', { context });
  await phone.finished(page);
  await page.evaluate((bytes) => {
    FS.writeFile('/data/GameDataFile.bin', new Uint8Array(bytes));
    Module.studentdaySync();
  }, [...phone.progressBytes(level)]);
  await phone.until(page, () => window.studentday.synced, phone.patience, 'the stored progress');
  await page.close();
}

test('leaving shows the end screen and Play again returns with the progress kept', { timeout: 900000 }, async (t) => {
  const session = await phone.start();
  fs.mkdirSync(shots, { recursive: true });
  try {
    for (const [shape, viewport] of [['landscape', phone.phone], ['portrait', portrait]]) {
      await t.test(shape, async () => {
        const context = await phone.context(session);
        await storeProgress(session, context, 4);
        const page = await phone.open(session, '', { context, viewport });
        for (const button of ['ContinueButton', 'ExitButton', 'YesButton']) {
          await phone.tapObject(page, button);
          await sleep(300);
        }
        await phone.until(page, () => window.studentday.eval('find(EndScreen).active') === 'true', phone.patience,
                          'the end screen');
        assert.strictEqual(await phone.evalExpr(page, 'find(Thanks).text'), '"Thanks for playing!"');
        assert.match(await phone.evalExpr(page, 'find(Saved).text'), /progress is saved/);
        assert.strictEqual(await page.$eval('#message', (e) => e.hidden), true, 'no text over the game');
        assert.strictEqual(await page.evaluate(() => window.studentday.exitCode), null, 'the game goes on');
        assert.strictEqual(await phone.evalExpr(page, 'find(SoundBG).playing'), 'false', 'the music stops');
        await sleep(500);
        const shot = await page.screenshot({ path: path.join(shots, `end-screen-${shape}.png`) });
        assert.ok(phone.colourSpread(shot).colours > 3, 'the end screen is drawn');

        await phone.tapObject(page, 'PlayAgainButton');
        await phone.until(page, () => window.studentday.eval('find(Menu).active') === 'true', phone.patience,
                          'the main menu');
        assert.strictEqual(await active(page, 'find(EndScreen)'), 'none');
        assert.strictEqual(await phone.evalExpr(page, 'find(SoundBG).playing'), 'true', 'and plays again');
        for (const button of ['PlayButton', 'SelectButton']) {
          await phone.tapObject(page, button);
          await sleep(300);
        }
        await phone.until(page, () => window.studentday.eval('find(LevelSelection).active') === 'true', phone.patience,
                          'the levels');
        assert.strictEqual(await phone.evalExpr(page, 'GameSaveData.unlockLevel'), '4');
        assert.strictEqual(await phone.evalExpr(page, 'SelectionScene.buttons[3].enabled'), 'true');
        await context.close();
      });
    }
  } finally {
    await session.done();
  }
});

test('sound starts with the first touch and is heard in the menu and at the alarm', { timeout: 900000 }, async () => {
  // The browser's own rule: a page makes no sound before a person's gesture.
  const session = await phone.start({ gestureForSound: true });
  try {
    const page = await phone.open(session, '', { before: (p) => p.evaluateOnNewDocument(() => {
      // The loudest sample the game's audio graph gave in its last block, from an analyser on its output.
      const Real = window.AudioContext;
      window.AudioContext = class extends Real {
        constructor(options) {
          super(options);
          window.gameAudio = this;
          const make = this.createScriptProcessor.bind(this);
          this.createScriptProcessor = (...args) => {
            const node = make(...args);
            window.gameOutput = this.createAnalyser();
            window.gameOutput.fftSize = 2048;
            node.connect(window.gameOutput);
            return node;
          };
        }
      };
      window.loudest = () => {
        if (!window.gameOutput) return 0;
        const block = new Float32Array(window.gameOutput.fftSize);
        window.gameOutput.getFloatTimeDomainData(block);
        return block.reduce((most, v) => Math.max(most, Math.abs(v)), 0);
      };
    }) });
    // Puppeteer's page.evaluate runs as a person's gesture, which lets a page's sound start: until the
    // first touch the test looks at the page without one.
    const cdp = await page.createCDPSession();
    const look = async (expression) => (await cdp.send('Runtime.evaluate', {
      expression, returnByValue: true, userGesture: false })).result.value;
    // Over two seconds of listening, the loudest block.
    const listen = async (quietly = false) => {
      let most = 0;
      for (let i = 0; i < 20; ++i) {
        most = Math.max(most, quietly ? await look('window.loudest()') : await page.evaluate(() => window.loudest()));
        await sleep(100);
      }
      return most;
    };
    const consentBy = Date.now() + phone.patience;
    while (await look("window.studentday.eval('find(ContinueButton).active')") !== 'true') {
      assert.ok(Date.now() < consentBy, 'the consent screen in time');
      await sleep(100);
    }
    await sleep(1000); // the music has started in the game
    assert.strictEqual(await listen(true), 0, 'silent before the first touch');
    assert.notStrictEqual(await look('window.gameAudio && window.gameAudio.state'), 'running');

    await phone.tapObject(page, 'ContinueButton');
    await phone.until(page, () => window.gameAudio.state === 'running', phone.patience, 'the sound to start');
    await phone.until(page, () => window.studentday.eval('find(Menu).active') === 'true', phone.patience, 'the menu');
    assert.ok(await listen() > 0.001, 'the menu music is heard');

    // As a player does it: close any ad, else tap what leads on (Play, the first student, level 1),
    // until the alarm rings.
    const next = [['PlayButton', 'find(PlayButton)'], ['SelectButton', 'find(SelectButton)'],
                  ['level 1', 'find(LevelSelection).child(1)']];
    const deadline = Date.now() + phone.patience;
    while (await active(page, 'find(AlarmButton)') !== 'true') {
      assert.ok(Date.now() < deadline, 'the alarm in time');
      const close = await page.evaluate(() => window.studentday.adClose());
      if (close && close !== 'none') {
        const [x, y, w, h] = close.slice(1, -1).split(', ').map(Number);
        await phone.tap(page, { x: x + w / 2, y: y + h / 2 });
      } else {
        for (const [, expr] of next)
          if (await active(page, expr) === 'true' && await active(page, 'find(LoadingPanel)') !== 'true') {
            await phone.tapObject(page, expr);
            break;
          }
      }
      await sleep(500);
    }
    assert.strictEqual(await phone.evalExpr(page, 'GameControllerScript.alarmBtn.playing'), 'true');
    assert.ok(await listen() > 0.001, 'the alarm is heard');
  } finally {
    await session.done();
  }
});
