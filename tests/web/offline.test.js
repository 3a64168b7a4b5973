// A second visit without a network: after the first load the service worker holds every file of
// the page; with every request that would reach the network cut, a reload still plays.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert');
const phone = require('./phone.js');

phone.requireWebBuild();

test('a reload plays with the network cut', { timeout: 840000 }, async () => {
  const session = await phone.start();
  try {
    const page = await phone.open(session, '');
    await phone.until(page, () => window.studentday.firstFrameAt !== null, phone.patience, 'the first frame');
    const cached = await page.evaluate(async () => {
      const worker = await navigator.serviceWorker.ready;
      const names = await caches.keys();
      const cache = await caches.open(names.find((n) => n.startsWith('studentday-')));
      return { active: worker.active !== null, files: (await cache.keys()).map((r) => new URL(r.url).pathname) };
    });
    assert.ok(cached.active, 'the service worker is active');
    for (const file of ['/', '/index.html', '/page.js', '/studentday.js', '/studentday.wasm', '/studentday.data',
                        '/manifest.webmanifest', '/icons/icon-192.png'])
      assert.ok(cached.files.includes(file), `${file} is cached`);

    // The network is cut: whatever the page asks for, the service worker must answer.
    const cut = [];
    await page.setRequestInterception(true);
    page.on('request', (request) => {
      if (request.isInterceptResolutionHandled()) return;
      cut.push(request.url());
      request.abort('internetdisconnected');
    });
    await page.setOfflineMode(true);
    await page.reload({ waitUntil: 'load' });
    await phone.until(page, () => window.studentday.firstFrameAt !== null, phone.patience, 'the first frame offline');
    assert.strictEqual(await phone.evalExpr(page, 'find(ContinueButton).active'), 'true', 'the consent screen is up');
    assert.strictEqual(await page.evaluate(() => window.studentday.exitCode), null);
    assert.ok(await page.evaluate(() => navigator.serviceWorker.controller !== null), 'the worker answered');
    assert.deepStrictEqual(cut.filter((url) => !url.startsWith('data:')), [], 'nothing went to the network');
  } finally {
    await session.done();
  }
});
