// The progress in the browser's storage as an unlucky player meets it: a second tab of the game, a
// storage that is full, entries that cannot be read, and a page that dies between two levels. The
// progress is never written over by a tab that did not read it, a failure to store is told to the
// player and mended by a later save with room, what cannot be read is kept aside, and every save is
// stored as it happens.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const phone = require('./phone.js');

phone.requireWebBuild();
const shots = path.join(phone.root, 'build/web/test-shots');
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const panelText = (page) => page.$eval('#elsewhere', (e) => (e.hidden ? null : e.firstElementChild.textContent));
const shown = (page) => phone.until(page, () => !document.getElementById('elsewhere').hidden, phone.patience,
                                    'the panel saying the game is open elsewhere');

test('saves in the browser', { timeout: 1800000 }, async (t) => {
  const session = await phone.start();
  fs.mkdirSync(shots, { recursive: true });
  try {
    await t.test('a second tab neither loses nor hides the progress of the other', async () => {
      const context = await phone.context(session);
      // A person's tab, opened while the storage is empty: it owns the progress.
      const first = await phone.open(session, '', { context });
      await phone.until(first, () => window.studentday.runningAt !== null, phone.patience, 'the first tab');
      // A second tab says the game is open elsewhere; Play here takes over, reads and plays all ten levels.
      const second = await phone.open(session, '?autoplay&headless', { context });
      await shown(second);
      assert.match(await panelText(second), /open in another tab/);
      await second.screenshot({ path: path.join(shots, 'open-elsewhere.png') });
      assert.strictEqual(await second.evaluate(() => window.studentday.startedAt), null, 'nothing runs before Play here');
      await phone.tapElement(second, '#play-here');
      assert.strictEqual(await phone.finished(second), 0);
      assert.ok((await phone.lines(second)).includes('info: File Create'));
      await phone.until(second, () => window.studentday.synced, phone.patience, 'the stored data');

      // The first tab was told, and its own first save (the fresh record it would have written when
      // its level selection opened) does not reach the storage.
      await shown(first);
      assert.match(await panelText(first), /no longer saves/);
      await first.evaluate((bytes) => {
        FS.writeFile('/data/GameDataFile.bin', new Uint8Array(bytes));
        Module.studentdaySync();
      }, [...phone.progressBytes(1)]);
      await sleep(1000);
      await second.close();
      assert.strictEqual(phone.storedUnlock(await phone.storedFiles(session, context)), 10);

      // Play here in the first tab takes over once more (the page reloads) and reads the ten levels.
      // The old page also ran, so wait for the reload itself: on a busy machine it can commit only
      // after the old page was asked about its run, and a question to it then dies with the page.
      const reloaded = first.waitForNavigation({ waitUntil: 'load' });
      await phone.tapElement(first, '#play-here');
      await reloaded;
      await phone.until(first, () => window.studentday && window.studentday.runningAt !== null, phone.patience, 'the reload');
      const read = await first.evaluate(() => Array.from(FS.readFile('/data/GameDataFile.bin')));
      assert.strictEqual(Buffer.from(read).readInt32LE(141), 10);
      await context.close();
    });

    await t.test('a full storage is told to the player and a later save with room stores', async () => {
      const context = await phone.context(session);
      const origin = new URL(session.address).origin;
      let cdp = null;
      const page = await phone.open(session, '?autoplay&headless', { context, before: async (p) => {
        cdp = await p.createCDPSession();
        await cdp.send('Storage.overrideQuotaForOrigin', { origin, quotaSize: 200 });
      } });
      await phone.until(page, () => window.studentday.storageError !== null, phone.patience, 'the storage error');
      const told = await page.evaluate(() => window.studentday.storageError);
      assert.match(told, /storage for the game is full/);
      assert.strictEqual(await page.$eval('#notice', (e) => (e.hidden ? null : e.textContent)), told, 'the player sees it');
      assert.ok((await phone.lines(page)).includes('error: ' + told));
      await page.screenshot({ path: path.join(shots, 'storage-full.png') });
      assert.strictEqual(await phone.finished(page), 0);
      // Room again: the page tries once more by itself.
      await cdp.send('Storage.overrideQuotaForOrigin', { origin });
      await phone.until(page, () => window.studentday.storageError === null && window.studentday.synced,
                        phone.patience, 'a store with room');
      assert.strictEqual(await page.$eval('#notice', (e) => e.hidden), true);
      await page.close();
      assert.strictEqual(phone.storedUnlock(await phone.storedFiles(session, context)), 10);
      await context.close();
    });

    await t.test('stored entries that are not files are kept aside and the game starts fresh', async () => {
      const context = await phone.context(session);
      const plant = await phone.open(session, '?headless&script=%3F', { context });
      await phone.finished(plant);
      // A level-10 save under a mode that is no file, and a value that is no file data.
      await plant.evaluate((bytes) => new Promise((resolve, reject) => {
        const open = indexedDB.open('/data', 21);
        open.onsuccess = () => {
          const t = open.result.transaction(['FILE_DATA'], 'readwrite');
          const store = t.objectStore('FILE_DATA');
          store.put({ timestamp: new Date(), mode: 0o010644, contents: new Uint8Array(bytes) }, '/data/GameDataFile.bin');
          store.put('PolicyAgreed=1', '/data/prefs.txt');
          t.oncomplete = () => { open.result.close(); resolve(); };
          t.onabort = () => reject(t.error);
        };
        open.onerror = () => reject(open.error);
      }), [...phone.progressBytes(10)]);
      await plant.close();

      const page = await phone.open(session, '?headless&script=' + encodeURIComponent(
        'press PrivacyPolicyController.OnClickContinueButton\nframes 2\npress MainMenuScript.playbtnfun\nframes 2\n' +
        'press CharacterSelection.Selected\nframes 3\nexpect GameSaveData.unlockLevel 1\n'), { context });
      assert.strictEqual(await phone.finished(page), 0, (await phone.lines(page)).join('\n'));
      const lines = await phone.lines(page);
      for (const name of ['GameDataFile.bin', 'prefs.txt'])
        assert.ok(lines.includes(`warning: The damaged ${name} is kept as /data/${name}.damaged`), lines.join('\n'));
      assert.ok(lines.includes('info: File Create'));
      await phone.until(page, () => window.studentday.synced, phone.patience, 'the stored data');
      await page.close();
      const files = await phone.storedFiles(session, context);
      assert.deepStrictEqual(files['GameDataFile.bin.damaged'], phone.progressBytes(10));
      assert.strictEqual(files['prefs.txt.damaged'].toString(), 'PolicyAgreed=1');
      assert.strictEqual(phone.storedUnlock(files), 1);
      await context.close();
    });

    await t.test('a page that dies after a level keeps the unlock', async () => {
      const context = await phone.context(session);
      let cdp = null;
      const page = await phone.open(session, '?autoplay&headless', { context, before: async (p) => {
        cdp = await p.createCDPSession();
        await cdp.send('Emulation.setCPUThrottlingRate', { rate: 20 }); // a slow phone: the run takes a while
      } });
      await phone.until(page, () => window.studentday.lines.some((l) => l.startsWith('autoplay: level 2 complete')),
                        phone.patience, 'level 2 complete');
      assert.strictEqual(await page.evaluate(() => window.studentday.exitCode), null, 'the run goes on');
      const crashed = new Promise((resolve) => page.once('error', resolve));
      cdp.send('Page.crash').catch(() => {}); // answered by nobody: the page is gone
      await crashed;
      await page.close().catch(() => {});
      assert.ok(phone.storedUnlock(await phone.storedFiles(session, context)) >= 2);
      await context.close();
    });
  } finally {
    await session.done();
  }
});
