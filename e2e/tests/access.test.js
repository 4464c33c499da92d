'use strict';
// What each kind of user sees: the administrators' system menu and administration block,
// and only the tables that the access rights open to the user, even when a closed table's
// id is passed to the index by hand.

const assert = require('node:assert/strict');
const { after, before, describe, it } = require('node:test');
const qvo = require('../lib/qvo');

const customers = '顧客リスト';
const expenses = '経費精算';
const samples = '全項目サンプル';
const viewsOf = { [customers]: ['東京の顧客', '今月の商談'], [expenses]: ['未承認'] };

// Who sees which table; the expanded cases pass a table's id to the index directly.
const cases = [
  { login: 'admin', tables: [customers, expenses, samples], expand: [] },
  { login: 'sato', tables: [customers, expenses, samples], expand: [] },
  {
    login: 'tanaka',
    tables: [customers, samples],
    expand: [
      { table: expenses, opens: false },
      { table: customers, opens: true },
    ],
  },
  {
    login: 'suzuki',
    tables: [customers, expenses, samples],
    expand: [{ table: expenses, opens: true }],
  },
];

describe('what each user sees', { timeout: 240000 }, () => {
  let installation;
  let tids;
  before(async () => {
    installation = await qvo.startInstallation();
    const admin = await qvo.sessionAs(installation, 'admin');
    try {
      const frames = await qvo.openFrameSet(admin.page, installation.base);
      tids = Object.fromEntries(
        (await qvo.indexTables(frames.menu)).map((table) => [table.name, table.tid]),
      );
    } finally {
      await admin.close();
    }
  });
  after(async () => {
    if (installation) await installation.stop();
  });

  for (const user of cases) {
    const { name, administrator } = qvo.demoUsers[user.login];
    describe(user.login, () => {
      let browser;
      before(async () => {
        browser = await qvo.sessionAs(installation, user.login);
      });
      after(async () => {
        if (browser) await browser.close();
      });

      const menus = administrator ? 'with' : 'without';
      it(`shows the name, ${menus} the administrators' menus`, async () => {
        const frames = await qvo.openFrameSet(browser.page, installation.base);
        await qvo.screenshot(browser.page, `frameset-${user.login}`);
        assert.equal((await frames.head.locator('#uname').textContent()).trim(), name);
        assert.equal(await frames.head.locator('#sysmenu').isVisible(), administrator, 'sysmenu');
        assert.equal(await frames.main.locator('#admin').isVisible(), administrator, 'admin');
        if (!administrator) {
          assert.equal(await frames.head.locator('a[href*="pg=cdbsys"]').count(), 0);
          return;
        }
        const targets = await frames.head
          .locator('td.sysmenu a')
          .evaluateAll((links) => links.map((a) => [a.getAttribute('href'), a.target]));
        // The display settings need a full administrator.
        const pages = ['cdbsystbllist'];
        if (qvo.demoUsers[user.login].level === '2') pages.push('cdbsysdispset');
        for (const page of pages) {
          assert.ok(
            targets.some(([href, target]) => {
              const url = new URL(href, frames.head.url());
              return (
                url.pathname === '/qvocdb.exe' &&
                url.searchParams.get('pg') === page &&
                url.searchParams.get('init') === '1' &&
                target === 'main'
              );
            }),
            `no link to ${page} in ${JSON.stringify(targets)}`,
          );
        }
      });

      it(`lists ${user.tables.join(', ')} in the index`, async () => {
        const frames = await qvo.openFrameSet(browser.page, installation.base);
        const shown = await qvo.indexTables(frames.menu);
        assert.deepEqual(shown.map((table) => table.name).sort(), [...user.tables].sort());
        for (const table of shown) assert.equal(table.tid, tids[table.name], table.name);
      });

      for (const { table, opens } of user.expand) {
        it(`${opens ? 'opens' : 'does not open'} ${table} given its id`, async () => {
          const frames = await qvo.openFrameSet(browser.page, installation.base);
          const tid = tids[table];
          await frames.menu.goto(
            `${installation.base}/qvocdb.exe?pg=cdbtidx&sv_cdbtidxexpand=${tid}`,
          );
          assert.equal(await frames.menu.locator('#msg').count(), 0, 'a message instead');
          const shown = await qvo.indexTables(frames.menu);
          assert.deepEqual(shown.map((row) => row.name).sort(), [...user.tables].sort());
          assert.deepEqual(
            shown.filter((row) => row.expanded).map((row) => row.name),
            opens ? [table] : [],
          );
          assert.deepEqual(
            (await qvo.indexViews(frames.menu)).map((view) => view.name),
            opens ? viewsOf[table] : [],
          );
          if (!opens) {
            const html = await frames.menu.content();
            assert.ok(!html.includes(table), `${table} is named in the index`);
            const reference = new RegExp(`(sv_c_tid=|expand=|jmp|data-tid=")${tid}(?![0-9a-z])`);
            assert.doesNotMatch(html, reference, `the index refers to ${table}`);
          }
        });
      }
    });
  }
});
