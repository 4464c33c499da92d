'use strict';
// The administrator's way through the custom database: the frame set with its three panes,
// the table index opening and closing a table's saved views, the main pane's reload of the
// index, and logout.

const assert = require('node:assert/strict');
const { after, before, describe, it } = require('node:test');
const qvo = require('../lib/qvo');

const demoTables = [
  { name: '顧客リスト', views: ['東京の顧客', '今月の商談'] },
  { name: '経費精算', views: ['未承認'] },
  { name: '全項目サンプル', views: ['優先度が高'] },
];

function params(frame, href) {
  const url = new URL(href, frame.url());
  return { path: url.pathname, ...Object.fromEntries(url.searchParams) };
}

describe('the frame set as the administrator', { timeout: 120000 }, () => {
  let installation;
  let browser;
  before(async () => {
    installation = await qvo.startInstallation();
    browser = await qvo.sessionAs(installation, 'admin');
  });
  after(async () => {
    if (browser) await browser.close();
    if (installation) await installation.stop();
  });

  it('loads the head, index and main panes', async () => {
    const { page } = browser;
    const frames = await qvo.openFrameSet(page, installation.base);
    await qvo.screenshot(page, 'frameset-admin');

    const title = await page.title();
    assert.ok(title !== '' && !title.includes('$'), `frame set title: "${title}"`);
    const expectedPages = { head: 'cdbhd', menu: 'cdbtidx', main: 'cdbmain' };
    for (const [name, frame] of Object.entries(frames)) {
      const url = new URL(frame.url());
      assert.equal(url.origin, installation.base, `${name}: ${frame.url()}`);
      assert.equal(url.pathname, '/qvocdb.exe', `${name}: ${frame.url()}`);
      assert.equal(url.searchParams.get('pg'), expectedPages[name], `${name}: ${frame.url()}`);
      assert.equal(await frame.locator('#msg').count(), 0, `${name} shows a message screen`);
      assert.deepEqual(await qvo.visiblePlaceholders(frame), [], `${name}: placeholders shown`);
      assert.deepEqual(await qvo.brokenImages(frame), [], `${name}: images that did not load`);
    }
    assert.equal(await frames.menu.evaluate(() => document.characterSet), 'Shift_JIS');
    assert.equal((await frames.head.locator('#uname').textContent()).trim(), 'admin');

    const tables = await qvo.indexTables(frames.menu);
    assert.deepEqual(
      tables.map((table) => table.name).sort(),
      demoTables.map((table) => table.name).sort(),
    );
    assert.ok(
      tables.every((table) => !table.expanded),
      'a table is open on the first display',
    );
    for (const table of tables) {
      const link = frames.menu.locator(`[data-tid="${table.tid}"] a.table`);
      assert.equal(await link.getAttribute('target'), 'main');
      assert.deepEqual(params(frames.menu, await link.getAttribute('href')), {
        path: '/qvocdb.exe',
        pg: 'cdbdatalist',
        sv_c_tid: table.tid,
        init: '1',
      });
    }
    assert.ok(await frames.main.locator('#admin').isVisible(), 'no administration block');
  });

  it('opens a table in the index to show its saved views and closes it again', async () => {
    const { page } = browser;
    const frames = await qvo.openFrameSet(page, installation.base);
    const tids = Object.fromEntries(
      (await qvo.indexTables(frames.menu)).map((table) => [table.name, table.tid]),
    );
    for (const table of demoTables) {
      const tid = tids[table.name];
      assert.ok(tid, `${table.name} is not in the index`);
      const folder = () =>
        frames.menu.locator(`[data-tid="${tid}"] a:has(img[src*="/qvoimg/common/folder"])`);

      await folder().click();
      await frames.menu.waitForURL(
        (url) => url.searchParams.get('sv_cdbtidxexpand') === tid && url.hash === `#jmp${tid}`,
      );
      const open = await qvo.indexTables(frames.menu);
      assert.deepEqual(
        open.filter((row) => row.expanded).map((row) => row.name),
        [table.name],
        `${table.name}: open rows`,
      );
      const views = await qvo.indexViews(frames.menu);
      assert.deepEqual(
        views.map((view) => view.name),
        table.views,
        `${table.name}: views`,
      );
      for (const view of views) {
        const query = params(frames.menu, view.href);
        assert.equal(view.target, 'main', `${view.name}: target`);
        assert.equal(query.path, '/qvocdb.exe', `${view.name}: ${view.href}`);
        assert.equal(query.pg, 'cdbdatalist', `${view.name}: ${view.href}`);
        assert.equal(query.sv_c_tid, tid, `${view.name}: ${view.href}`);
        assert.match(query.sv_vid_whe, /^[0-9a-z]{1,12}$/, `${view.name}: ${view.href}`);
        assert.equal(query.init, '1', `${view.name}: ${view.href}`);
        assert.ok('sv_vid_sel' in query, `${view.name}: ${view.href}`);
      }
      assert.equal(
        new Set(views.map((view) => params(frames.menu, view.href).sv_vid_whe)).size,
        views.length,
        `${table.name}: two views lead to the same view id`,
      );
      // The tree lines: a tee before each view, an ell before the last.
      const lines = await frames.menu
        .locator('img[src$="/ic_T.gif"], img[src$="/ic_L.gif"]')
        .evaluateAll((images) => images.map((image) => image.src.split('/').pop()));
      assert.deepEqual(
        lines,
        [...Array(views.length - 1).fill('ic_T.gif'), 'ic_L.gif'],
        `${table.name}: tree lines`,
      );
      assert.deepEqual(await qvo.brokenImages(frames.menu), [], `${table.name}: images`);
      if (table === demoTables[0]) await qvo.screenshot(page, 'index-expanded');

      await folder().click();
      await frames.menu.waitForURL((url) => url.searchParams.get('sv_cdbtidxexpand') === '');
      const closed = await qvo.indexTables(frames.menu);
      assert.ok(
        closed.every((row) => !row.expanded),
        `${table.name}: still open after closing`,
      );
      assert.equal(closed.length, open.length, `${table.name}: rows after closing`);
      assert.deepEqual(await qvo.indexViews(frames.menu), [], `${table.name}: views after closing`);
    }
  });

  it('reloads the index from the main pane with the chosen table open', async () => {
    const { page } = browser;
    let frames = await qvo.openFrameSet(page, installation.base);
    const tid = (await qvo.indexTables(frames.menu)).find((t) => t.name === '経費精算').tid;
    const main = `pg=cdbmain&sv_c_tid=${tid}&sv_cdbtidxexpand=${tid}&init=1`;
    frames = await qvo.openFrameSet(page, installation.base, {
      query: `?frmmain=${encodeURIComponent(main)}`,
    });
    await frames.menu.waitForURL(
      (url) => url.searchParams.get('sv_cdbtidxexpand') === tid && url.hash === `#jmp${tid}`,
    );
    await frames.menu.waitForLoadState('load');
    assert.deepEqual(
      (await qvo.indexViews(frames.menu)).map((view) => view.name),
      ['未承認'],
    );
  });

  it('shows the main pane on its own', async () => {
    const { page } = browser;
    await page.goto(`${installation.base}/qvocdb.exe?pg=cdbmain`);
    assert.ok(await page.locator('#admin').isVisible(), 'no administration block');
    assert.deepEqual(await qvo.visiblePlaceholders(page), []);
    assert.deepEqual(await qvo.brokenImages(page), []);
    await qvo.screenshot(page, 'main-admin');
  });

  it('logs out from the head bar and is sent to the login from then on', async () => {
    const { page } = browser;
    const frames = await qvo.openFrameSet(page, installation.base);
    await Promise.all([
      page.waitForURL((url) => url.pathname === '/qvo.exe' && url.search === ''),
      frames.head.locator('a[href*="cmd=logout"]').click(),
    ]);
    await page.waitForLoadState('load');
    assert.equal(await page.locator('input[name="loginid"]').count(), 1, 'no login form');
    await qvo.screenshot(page, 'login');

    await page.goto(`${installation.base}/qvocdb.exe`);
    assert.equal(new URL(page.url()).pathname, '/qvo.exe');
    assert.equal(await page.locator('input[name="loginid"]').count(), 1, 'no login form');
    assert.equal(page.frames().length, 1, 'the frame set is still shown');
  });
});
