'use strict';
// The table administration as an administrator works with it: a new table with a column of
// each kind, started and found in the index, a row added through the data entry and listed;
// the table renamed, copied in each copy mode with the rights and views each keeps, stopped
// so that its data list refuses, and deleted after the confirmation. Screenshots at 1366x768
// go to the e2e output folder.

const assert = require('node:assert/strict');
const { after, before, describe, it } = require('node:test');
const qvo = require('../lib/qvo');

const tableName = '会議室予約';
const renamed = '会議室予約（本社）';
const copyHeader = '【コピー】';

// The columns the administrator defines, one of each kind: the kind's label in the column
// page's select, the settings typed there and, for choices, the choice list.
const columns = [
  { kind: '文字列', title: '件名', fields: { length: '100' }, must: true },
  { kind: '数値', title: '人数', fields: { length: '4', unit_label: '名' } },
  { kind: '日付', title: '予約日' },
  { kind: 'チェックボックス', title: '設備', choices: ['プロジェクター', 'ホワイトボード'] },
  { kind: 'ラジオボタン', title: '区分', choices: ['社内', '社外'] },
  { kind: 'リスト', title: '会議室', choices: ['第1会議室', '第2会議室'] },
  { kind: '添付ファイル', title: '資料', checks: ['thumbnail'] },
  { kind: 'ユーザー選択', title: '担当者' },
];

// Runs an action that loads a new document into the frame and waits for it.
async function follow(frame, action) {
  await Promise.all([frame.waitForNavigation(), action()]);
}

// The rows of the table list: [{ id, name, status }].
function tableRows(frame) {
  return frame.locator('table.grid tr').evaluateAll((rows) =>
    rows
      .filter((row) => row.querySelector('input[name="ds_ID"]'))
      .map((row) => ({
        id: row.querySelector('input[name="ds_ID"]').value,
        name: row.children[1].textContent.trim(),
        status: row.children[2].textContent.trim(),
      })),
  );
}

describe('the table administration', { timeout: 300000 }, () => {
  let installation;
  let admin;
  let frames;
  let main;
  let tid;

  const press = async (frame, name) => {
    await follow(frame, () => frame.locator(`input[name="${name}"]`).click());
  };
  const openTableList = async () => {
    await main.goto(`${installation.base}/qvocdb.exe?pg=cdbsystbllist&init=1`);
    await qvo.assertNoMessage(main);
    return tableRows(main);
  };
  const check = async (id) => {
    await main.locator(`input[name="ds_ID"][value="${id}"]`).check();
  };
  const sql = (statement) => qvo.sqlite(installation, statement).trim();
  const reloadIndex = async () => {
    await frames.menu.goto(`${installation.base}/qvocdb.exe?pg=cdbtidx&init=1`);
    return qvo.indexTables(frames.menu);
  };

  before(async () => {
    installation = await qvo.startInstallation();
    admin = await qvo.sessionAs(installation, 'admin');
    frames = await qvo.openFrameSet(admin.page, installation.base);
    main = frames.main;
  });
  after(async () => {
    if (admin) await admin.close();
    if (installation) await installation.stop();
  });

  it('creates a table that starts stopped', async () => {
    await follow(main, () => frames.head.locator('a', { hasText: 'テーブル管理' }).click());
    await qvo.assertNoMessage(main);
    const before = await tableRows(main);
    assert.ok(before.length >= 1, 'the demo tables are listed');
    await press(main, 's_new');
    await qvo.assertNoMessage(main);
    assert.deepEqual(await qvo.visiblePlaceholders(main), []);
    await main.locator('input[name="tablename"]').fill(tableName);
    await qvo.screenshot(admin.page, 'tableedit-new-1366x768');
    await press(main, 's_ok');
    await qvo.assertNoMessage(main);
    const rows = await tableRows(main);
    const added = rows.filter((row) => !before.some((old) => old.id === row.id));
    assert.equal(added.length, 1);
    assert.equal(added[0].name, tableName);
    assert.equal(added[0].status, '停止中');
    tid = added[0].id;
    assert.deepEqual(await qvo.visiblePlaceholders(main), []);
    await qvo.screenshot(admin.page, 'tablelist-1366x768');
  });
  it('defines a column of each kind through the column page', async () => {
    await openTableList();
    await follow(main, () => main.locator('table.grid a', { hasText: tableName }).click());
    await qvo.assertNoMessage(main);
    for (const column of columns) {
      await press(main, 's_new');
      await qvo.assertNoMessage(main);
      const kind = main.locator('select[name="ctype"]');
      if ((await kind.locator('option:checked').textContent()) !== column.kind) {
        await follow(main, () => kind.selectOption({ label: column.kind }));
        await qvo.assertNoMessage(main);
      }
      await main.locator('input[name="title"]').fill(column.title);
      for (const [name, value] of Object.entries(column.fields || {})) {
        await main.locator(`input[name="${name}"]`).fill(value);
      }
      for (const name of column.checks || []) await main.locator(`input[name="${name}"]`).check();
      if (column.must) await main.locator('input[name="mustchk"]').check();
      for (const choice of column.choices || []) {
        await main.locator('input[name="newval"]').fill(choice);
        await press(main, 's_seladd');
        await qvo.assertNoMessage(main);
      }
      if (column.choices) {
        const listed = await main.locator('select[name="ds_selval"] option').allTextContents();
        assert.deepEqual(
          listed.map((text) => text.replace(/^●/, '')),
          column.choices,
          `${column.title}: the choice list`,
        );
        await qvo.screenshot(admin.page, 'columnset-choices-1366x768');
      }
      assert.deepEqual(await qvo.visiblePlaceholders(main), [], column.title);
      if (column.kind === '文字列') await qvo.screenshot(admin.page, 'columnset-string-1366x768');
      await press(main, 's_ok');
      await qvo.assertNoMessage(main);
    }
    const captions = await main.locator('table.form a').allTextContents();
    assert.deepEqual(captions.map((text) => text.trim()), columns.map((column) => column.title));
    // The guidance names the must mark, since a must column is there, but no unique one.
    const guide = await main.locator('p.guide').first().innerText();
    assert.match(guide, /（必須）/);
    assert.doesNotMatch(guide, /（重複不可）/);
    await qvo.screenshot(admin.page, 'tableset-1366x768');
    await press(main, 's_ok');
    await qvo.assertNoMessage(main);
    const ids = sql(
      `SELECT COLUMN_ID FROM QUVOTM_COLUMN WHERE TABLE_ID='${tid}' AND COLUMN_ID > 0 ` +
        `ORDER BY SEQNO;`,
    ).split('\n');
    assert.equal(ids.length, columns.length);
    const attachment = Number(ids[columns.findIndex((column) => column.kind === '添付ファイル')]);
    const name = `QUVO_TBLATT${tid}COL${String(attachment).padStart(9, '0')}`;
    assert.equal(sql(`SELECT COUNT(*) FROM sqlite_master WHERE name='${name}';`), '1');
  });

  it('starts the table, which the index then lists', async () => {
    await openTableList();
    await check(tid);
    await press(main, 's_start');
    await qvo.assertNoMessage(main);
    const row = (await tableRows(main)).find((table) => table.id === tid);
    assert.equal(row.status, '稼働中');
    const index = await reloadIndex();
    const listed = index.find((table) => table.tid === tid);
    assert.ok(listed && listed.name === tableName && !listed.stopped, 'not listed as started');
  });

  it('takes a row through the data entry and lists it', async () => {
    await main.goto(`${installation.base}/qvocdb.exe?pg=cdbdatalist&init=1&sv_c_tid=${tid}`);
    await qvo.assertNoMessage(main);
    await press(main, 's_new');
    await qvo.assertNoMessage(main);
    const cell = (caption) =>
      main
        .locator('table.form tr')
        .filter({ has: main.locator('td.l font.l', { hasText: new RegExp(`^${caption}$`) }) })
        .locator('td')
        .nth(1);
    await cell('件名').locator('input[type="text"]').fill('定例会議');
    await cell('人数').locator('input[type="text"]').fill('8');
    await cell('区分').locator('input[type="radio"][value="社外"]').check();
    await cell('会議室').locator('select').selectOption('第2会議室');
    await cell('設備').locator('input[type="checkbox"][value="ホワイトボード"]').check();
    await press(main, 's_ok');
    await qvo.assertNoMessage(main);
    const text = await main.locator('table.grid').innerText();
    for (const shown of ['定例会議', '8名', '社外', '第2会議室', 'ホワイトボード']) {
      assert.ok(text.includes(shown), `${shown} is not in the list`);
    }
  });

  it('renames the table', async () => {
    await openTableList();
    const row = main.locator('table.grid tr', { has: main.locator(`[value="${tid}"]`) });
    await follow(main, () => row.locator('a', { hasText: '名前の変更' }).click());
    assert.equal(await main.locator('input[name="tablename"]').inputValue(), tableName);
    await main.locator('input[name="tablename"]').fill(renamed);
    await press(main, 's_ok');
    await qvo.assertNoMessage(main);
    assert.equal((await tableRows(main)).find((table) => table.id === tid).name, renamed);
    assert.ok((await reloadIndex()).some((table) => table.tid === tid && table.name === renamed));
  });

  it('copies the table in each copy mode with the rights and views that mode keeps', async () => {
    // Rights for a group and a user and a saved search view, which only some modes copy.
    // No screen saves views or sets group and user rights yet.
    const group = sql(`SELECT ID FROM QUVO_TBL000000000012 ORDER BY ID LIMIT 1;`);
    const user = sql(`SELECT ID FROM QUVO_TBL000000000011 ORDER BY ID LIMIT 1;`);
    sql(
      `INSERT INTO QUVOTM_ACCG_DB (ID, ASSIGN_ID, ACCKIND) VALUES ('${tid}', '${group}', 3);` +
        `INSERT INTO QUVOTM_ACCU_DB (ID, ASSIGN_ID, ACCKIND) VALUES ('${tid}', '${user}', 7);` +
        `INSERT INTO QUVOTM_VIEW (VIEW_ID, SEQNO, TABLE_ID, VIEW_KIND, SQL_REAL, NOTE) VALUES ` +
        `('900000000001', 900000000001, '${tid}', '3', ` +
        `'select * from QUVO_TBL${tid} %s order by %s', '今週の予約');`,
    );
    const kinds = (id) =>
      sql(`SELECT VIEW_KIND FROM QUVOTM_VIEW WHERE TABLE_ID='${id}' ORDER BY VIEW_KIND;`);
    const rights = (id) =>
      ['ACCA', 'ACCG', 'ACCU'].map((kind) =>
        Number(sql(`SELECT COUNT(*) FROM QUVOTM_${kind}_DB WHERE ID='${id}';`)),
      );
    const sourceKinds = kinds(tid);
    const expected = {
      0: { rights: [1, 0, 0], kinds: sourceKinds },
      1: { rights: [1, 1, 1], kinds: sourceKinds },
      2: {
        rights: [0, 0, 0],
        kinds: sourceKinds
          .split('\n')
          .filter((kind) => kind !== '3')
          .join('\n'),
      },
    };
    for (const [mode, want] of Object.entries(expected)) {
      const before = await openTableList();
      await check(tid);
      await press(main, 's_copy');
      await qvo.assertNoMessage(main);
      if (mode === '0') await qvo.screenshot(admin.page, 'tablecopy-confirm-1366x768');
      await main.locator(`input[name="rctype"][value="${mode}"]`).check();
      await press(main, 's_confirm');
      await qvo.assertNoMessage(main);
      const copies = (await tableRows(main)).filter(
        (row) => !before.some((old) => old.id === row.id),
      );
      assert.equal(copies.length, 1, `mode ${mode}`);
      assert.equal(copies[0].name, copyHeader + renamed);
      assert.equal(copies[0].status, '停止中');
      assert.deepEqual(rights(copies[0].id), want.rights, `rights of mode ${mode}`);
      assert.equal(kinds(copies[0].id), want.kinds, `views of mode ${mode}`);
    }
  });

  it('stops the table, whose data list then refuses', async () => {
    await openTableList();
    await check(tid);
    await press(main, 's_stop');
    await qvo.assertNoMessage(main);
    assert.equal((await tableRows(main)).find((table) => table.id === tid).status, '停止中');
    await main.goto(`${installation.base}/qvocdb.exe?pg=cdbdatalist&init=1&sv_c_tid=${tid}`);
    assert.equal(await main.locator('#msgcode').textContent(), '-24004');
  });

  it('deletes the table only after the confirmation', async () => {
    await openTableList();
    await check(tid);
    await press(main, 's_del');
    assert.equal(await main.locator('#msgcode').count(), 0);
    assert.ok((await main.locator('input[name="s_confirm"]').count()) === 1, 'no confirmation');
    await openTableList();
    assert.ok((await tableRows(main)).some((table) => table.id === tid), 'deleted unconfirmed');
    await check(tid);
    await press(main, 's_del');
    await press(main, 's_confirm');
    await qvo.assertNoMessage(main);
    assert.ok(!(await tableRows(main)).some((table) => table.id === tid));
    assert.ok(!(await reloadIndex()).some((table) => table.tid === tid));
    assert.equal(sql(`SELECT COUNT(*) FROM QUVOTM_COLUMN WHERE TABLE_ID='${tid}';`), '0');
  });
});
