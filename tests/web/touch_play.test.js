// A phone's player, by touch only: agree on the consent screen, play, take the first student,
// choose level 1, close the ads, tap the alarm and pick up the snack, and walk each task with a
// thumb on the stick (pushed along the walkable path to the marker), until the level's end. Once,
// while the thumb walks, a second finger taps the pause button (and later resume). Screenshots of
// the consent screen and of the level must show the game drawn.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const phone = require('./phone.js');

phone.requireWebBuild();
const shots = path.join(phone.root, 'build/web/test-shots');
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
// "(x, y, w, h)" and "(x, y)" as numbers; null for `none`.
const numbers = (text) => (/^\(.*\)$/.test(text || '') ? text.slice(1, -1).split(', ').map(Number) : null);

test('level 1 plays from the consent screen to its end by touch', { timeout: 840000 }, async () => {
  const session = await phone.start();
  try {
    const page = await phone.open(session, '');
    const value = (expr) => phone.evalExpr(page, expr);
    const tapRect = async (rect) => {
      const [x, y, w, h] = numbers(rect);
      await phone.tap(page, { x: x + w / 2, y: y + h / 2 });
    };
    fs.mkdirSync(shots, { recursive: true });
    await phone.until(page, () => window.studentday.firstFrameAt !== null, phone.patience, 'the first frame');
    await sleep(300);
    const consent = await page.screenshot({ path: path.join(shots, 'consent.png') });
    assert.ok(phone.colourSpread(consent).colours > 20, 'the consent screen is drawn');

    // The stick sits in the walking panel's lower-left corner, 90 reference pixels across at the
    // view's UI scale (the short side of 720 reference pixels).
    const view = { w: phone.phone.width * phone.phone.deviceScaleFactor, h: phone.phone.height * phone.phone.deviceScaleFactor };
    const scale = Math.min(Math.min(view.w, view.h) / 720, view.w / 760);
    const radius = 90 * scale;
    let thumb = false;
    const lift = async () => {
      if (thumb) await phone.touch(page, 'touchEnd', []);
      thumb = false;
    };
    const steps = [];
    let levelShot = false;
    let paused = false;
    // Everything the player looks at in one visit to the page: the buttons that can be pressed now
    // (the first one found is tapped) and, while walking, the stick panel and the way to push the
    // stick, towards the next corner of the walkable path to the marker. The thumb follows the path
    // rather than the straight line, so that a machine too busy to steer often only makes the walk
    // slower: wherever the body ends up between two looks, the path leads on from there.
    const look = () => page.evaluate(() => {
      const game = window.studentday;
      const rect = (expr) => (game.eval(`${expr}.active`) === 'true' ? game.eval(`${expr}.screenRect`) : null);
      const buttons = [['consent', 'find(ContinueButton)'], ['play', 'find(PlayButton)'], ['select', 'find(SelectButton)'],
                       ['alarm', 'find(AlarmButton)'], ['pick up', 'find(PickUpButton)'], ['resume', 'find(ResumeButton)']];
      if (game.eval('find(LevelSelection).active') === 'true') buttons.push(['level 1', 'find(LevelSelection).child(1)']);
      const pressable = [['ad', game.adClose() !== 'none' ? game.adClose() : null]];
      for (const [name, expr] of buttons) pressable.push([name, rect(expr)]);
      const walking = game.eval('TaskTrigger.touchPannel.active') === 'true';
      return {
        over: game.eval('Dialogues.levelCompleted.active') === 'true',
        press: pressable.find(([, r]) => /^\(/.test(r || '')) || null,
        walking,
        panel: walking ? game.eval('find(WalkPanel).screenRect') : null,
        stick: walking ? game.eval('find(ThirdPersonCamera).stickToward(TaskTrigger)') : null,
        task: game.eval('TaskTrigger.counterOftask'),
      };
    });
    const started = Date.now();
    for (;;) {
      assert.ok(Date.now() - started < 600000, `level 1 was not over in time; last steps: ${steps.slice(-8)}`);
      await sleep(100);
      const now = await look();
      if (now.over) break;
      if (now.press) {
        const [name, rect] = now.press;
        await lift();
        if (steps[steps.length - 1] !== name) steps.push(name);
        await tapRect(rect);
        await sleep(300);
        continue;
      }
      const panel = numbers(now.panel);
      const stick = numbers(now.stick);
      if (!now.walking || !panel || !stick) {
        await lift();
        continue;
      }
      if (!levelShot) {
        const shot = await page.screenshot({ path: path.join(shots, 'level_1.png') });
        const spread = phone.colourSpread(shot);
        assert.ok(spread.colours > 20 && spread.most < 0.8, `the level is drawn (${JSON.stringify(spread)})`);
        levelShot = true;
      }
      const task = `task ${now.task}`;
      if (steps[steps.length - 1] !== task) steps.push(task);
      // The stick's y is up the screen; the screen's y runs down.
      const d = { x: stick[0], y: -stick[1] };
      const centre = { x: panel[0] + 1.8 * radius, y: panel[1] + panel[3] - 1.8 * radius };
      if (!thumb) await phone.touch(page, 'touchStart', [{ id: 7, at: centre }]);
      thumb = true;
      const held = { id: 7, at: { x: centre.x + d.x * radius, y: centre.y + d.y * radius } };
      await phone.touch(page, 'touchMove', [held]);
      if (!paused && task === 'task 1') {
        // A second finger while the thumb holds the stick.
        await sleep(300);
        const [x, y, w, h] = numbers(await value('find(PauseButton).screenRect'));
        const second = { id: 8, at: { x: x + w / 2, y: y + h / 2 } };
        await phone.touch(page, 'touchStart', [held, second]);
        await sleep(50);
        await phone.touch(page, 'touchEnd', [held]);
        await phone.until(page, () => window.studentday.eval('Dialogues.pausePannel.active') === 'true' ||
                                      window.studentday.adClose() !== 'none', phone.patience, 'the pause');
        steps.push('paused by a second finger');
        paused = true;
      }
    }
    await lift();
    for (const wanted of ['consent', 'play', 'select', 'level 1', 'alarm', 'task 1', 'paused by a second finger',
                          'resume', 'pick up'])
      assert.ok(steps.includes(wanted), `played through "${wanted}": ${steps}`);
    assert.strictEqual(await value('TaskTrigger.counterOftask'), '4');
    assert.strictEqual(await page.evaluate(() => window.studentday.exitCode), null, 'the game still runs');
  } finally {
    await session.done();
  }
});
