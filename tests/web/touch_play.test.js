// A phone's player, by touch only: agree on the consent screen, play, take the first student,
// choose level 1, close the ads, tap the alarm and pick up the snack, and walk each task with a
// thumb on the stick (pushed towards the marker as it is seen on the screen), until the level's
// end. Once, while the thumb walks, a second finger taps the pause button (and later resume). Screenshots of the consent screen and of the level must show the game drawn.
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

test('level 1 plays from the consent screen to its end by touch', { timeout: 400000 }, async () => {
  const session = await phone.start();
  try {
    const page = await phone.open(session, '');
    const value = (expr) => phone.evalExpr(page, expr);
    const on = async (expr) => (await value(expr)) === 'true';
    const tapRect = async (rect) => {
      const [x, y, w, h] = numbers(rect);
      await phone.tap(page, { x: x + w / 2, y: y + h / 2 });
    };
    fs.mkdirSync(shots, { recursive: true });
    await phone.until(page, () => window.studentday.firstFrameAt !== null, 60000, 'the first frame');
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
    // A thumb that finds the body stuck (against a wall) pushes sideways for a moment.
    let lastPlace = null, stillSince = Date.now(), sidestepUntil = 0;
    const started = Date.now();
    while (!(await on('Dialogues.levelCompleted.active'))) {
      assert.ok(Date.now() - started < 300000, `level 1 was not over in time; last steps: ${steps.slice(-8)}`);
      await sleep(100);
      const ad = await page.evaluate(() => window.studentday.adClose());
      const pressable = [['ad', ad !== 'none' ? ad : null]];
      for (const [name, expr] of [['consent', 'ContinueButton'], ['play', 'PlayButton'], ['select', 'SelectButton'],
                                  ['alarm', 'AlarmButton'], ['pick up', 'PickUpButton'], ['resume', 'ResumeButton']])
        if (await on(`find(${expr}).active`)) pressable.push([name, await value(`find(${expr}).screenRect`)]);
      if (await on('find(LevelSelection).active'))
        pressable.push(['level 1', await value('find(LevelSelection).child(1).screenRect')]);
      const [name, rect] = pressable.find(([, r]) => numbers(r)) || [];
      if (name) {
        await lift();
        if (steps[steps.length - 1] !== name) steps.push(name);
        await tapRect(rect);
        await sleep(300);
        continue;
      }
      if (!(await on('TaskTrigger.touchPannel.active'))) {
        await lift();
        continue;
      }
      const panel = numbers(await value('find(WalkPanel).screenRect'));
      const body = numbers(await value('FollowCamera.target.screenPosition'));
      const marker = numbers(await value('find(TaskTrigger).screenPosition'));
      if (!panel || !body) continue;
      if (!levelShot) {
        const shot = await page.screenshot({ path: path.join(shots, 'level_1.png') });
        const spread = phone.colourSpread(shot);
        assert.ok(spread.colours > 20 && spread.most < 0.8, `the level is drawn (${JSON.stringify(spread)})`);
        levelShot = true;
      }
      const task = `task ${await value('TaskTrigger.counterOftask')}`;
      if (steps[steps.length - 1] !== task) steps.push(task);
      // Towards the marker on the screen (a marker behind the camera: back).
      let d = marker ? { x: marker[0] - body[0], y: marker[1] - body[1] } : { x: 0, y: 1 };
      const length = Math.hypot(d.x, d.y) || 1;
      d = { x: d.x / length, y: d.y / length };
      const place = numbers(await value('FollowCamera.target.position'));
      if (!lastPlace || Math.hypot(place[0] - lastPlace[0], place[2] - lastPlace[2]) > 0.3) {
        lastPlace = place;
        stillSince = Date.now();
      } else if (Date.now() - stillSince > 3000) {
        sidestepUntil = Date.now() + 1000;
        stillSince = Date.now();
      }
      if (Date.now() < sidestepUntil) d = { x: -d.y, y: d.x };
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
                                      window.studentday.adClose() !== 'none', 10000, 'the pause');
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
