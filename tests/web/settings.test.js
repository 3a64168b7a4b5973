// The settings on a phone, by touch: reached from the main menu, each change shows at once (the
// music's share, the stick moving to the right thumb, fewer pixels at low quality), and a reload
// finds them kept in the browser's storage, reached again from the pause panel in play.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const phone = require('./phone.js');

phone.requireWebBuild();
const shots = path.join(phone.root, 'build/web/test-shots');
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const numbers = (text) => (/^\(.*\)$/.test(text || '') ? text.slice(1, -1).split(', ').map(Number) : null);

test('settings change at once and are kept', { timeout: 840000 }, async () => {
  const session = await phone.start();
  try {
    const context = await phone.context(session);
    const page = await phone.open(session, '', { context });
    const value = (expr) => phone.evalExpr(page, expr);
    const canvasWidth = () => page.evaluate(() => document.getElementById('canvas').width);
    // A thumb on an object once it is on screen, closing any full-screen ad in the way first.
    const tap = async (expr) => {
      await phone.until(page, (e) => window.studentday.adClose() !== 'none' ||
                        window.studentday.eval(`${e}.active`) === 'true', phone.patience, expr, expr);
      const ad = numbers(await page.evaluate(() => window.studentday.adClose()));
      if (ad) {
        await phone.tap(page, { x: ad[0] + ad[2] / 2, y: ad[1] + ad[3] / 2 });
        await sleep(500);
        return tap(expr);
      }
      const [x, y, w, h] = numbers(await value(`${expr}.screenRect`));
      await phone.tap(page, { x: x + w / 2, y: y + h / 2 });
      await sleep(300);
    };
    // The panel's rows: 1 music, 5 left-handed, 6 graphics; a slider's value is child 2 and its minus
    // child 4, a toggle's value its child 1.
    const row = (n) => `find(SettingsPanel).child(${n})`;
    await phone.until(page, () => window.studentday.firstFrameAt !== null, phone.patience, 'the first frame');
    await tap('find(ContinueButton)');
    await tap('find(SettingsButton)');
    assert.strictEqual(await value('find(SettingsPanel).active'), 'true');
    const full = await canvasWidth();

    await tap(`${row(1)}.child(4)`);
    assert.strictEqual(await value(`${row(1)}.child(2).text`), '"90%"');
    await tap(`${row(5)}.child(1)`);
    assert.strictEqual(await value(`${row(5)}.child(1).text`), '"On"');
    while ((await value(`${row(6)}.child(1).text`)) !== '"Low"') await tap(`${row(6)}.child(1)`);
    await sleep(300);
    const low = await canvasWidth();
    assert.ok(low < full * 0.7, `low quality draws ${low} pixels across, not fewer than ${full}`);
    fs.mkdirSync(shots, { recursive: true });
    await page.screenshot({ path: path.join(shots, 'settings.png') });
    await tap('find(SettingsPanel).child(8)');
    assert.strictEqual(await value('find(SettingsPanel).active'), 'none');
    await phone.until(page, () => window.studentday.synced, phone.patience, 'the stored data');

    // Next time, in play: the stick for the left hand, on the right, and the same settings.
    await page.goto(page.url().split('?')[0], { waitUntil: 'load' });
    await phone.until(page, () => window.studentday.firstFrameAt !== null, phone.patience, 'the first frame');
    await tap('find(PlayButton)');
    await tap('find(SelectButton)');
    await tap('find(LevelSelection).child(1)');
    await tap('find(AlarmButton)');
    await phone.until(page, () => window.studentday.eval('TaskTrigger.touchPannel.active') === 'true',
                      phone.patience, 'the walking stick');
    const stick = numbers(await value('TaskTrigger.touchPannel.screenRect'));
    const width = await canvasWidth();
    assert.ok(width < full * 0.7, 'the low quality is kept');
    assert.ok(stick[0] > width / 2, `the stick is on the left (${stick}) for a left-handed player`);
    await page.screenshot({ path: path.join(shots, 'settings-left-handed-play.png') });
    await tap('find(PauseButton)');
    await tap('find(SettingsButton)');
    assert.strictEqual(await value(`${row(1)}.child(2).text`), '"90%"');
    assert.strictEqual(await value(`${row(5)}.child(1).text`), '"On"');
    assert.strictEqual(await value(`${row(6)}.child(1).text`), '"Low"');
  } finally {
    await session.done();
  }
});
