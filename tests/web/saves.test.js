// Saved progress in the browser's storage: the autopilot plays all ten levels in the page, and a
// reload, drawn as a person sees it, skips the consent and offers all ten levels unlocked.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert');
const phone = require('./phone.js');

phone.requireWebBuild();
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

test('the unlocked levels and the consent survive a reload', { timeout: 840000 }, async () => {
  const session = await phone.start();
  try {
    const context = await phone.context(session);
    const page = await phone.open(session, '?autoplay&headless', { context });
    assert.strictEqual(await phone.finished(page), 0, (await phone.lines(page)).slice(-5).join('\n'));
    assert.ok((await phone.lines(page)).some((line) => line.startsWith('autoplay: level 10 complete')));
    await phone.until(page, () => window.studentday.synced, phone.patience, 'the stored data');

    await page.goto(page.url().split('?')[0], { waitUntil: 'load' });
    await phone.until(page, () => window.studentday.firstFrameAt !== null, phone.patience, 'the first frame');
    const value = (expr) => phone.evalExpr(page, expr);
    await phone.until(page, () => window.studentday.eval('find(Menu).active') === 'true', phone.patience, 'the main menu');
    assert.strictEqual(await value('find(ContinueButton).active'), 'none', 'the consent is not asked again');
    // Play, then the first student, as a thumb does it.
    for (const button of ['PlayButton', 'SelectButton']) {
      await phone.until(page, (b) => window.studentday.eval(`find(${b}).active`) === 'true', phone.patience, button, button);
      const [x, y, w, h] = (await value(`find(${button}).screenRect`)).slice(1, -1).split(', ').map(Number);
      await phone.tap(page, { x: x + w / 2, y: y + h / 2 });
      await sleep(500);
    }
    await phone.until(page, () => window.studentday.eval('find(LevelSelection).active') === 'true', phone.patience, 'the levels');
    assert.strictEqual(await value('GameSaveData.unlockLevel'), '10');
    for (let level = 0; level < 10; ++level)
      assert.strictEqual(await value(`SelectionScene.buttons[${level}].enabled`), 'true', `level ${level + 1}`);
    assert.ok(!(await phone.lines(page)).includes('info: File Create'), 'the stored progress was read');
  } finally {
    await session.done();
  }
});
