'use strict';
// The data list of a table as its users work with it: opened from the index, paged, sorted
// by a caption both ways, narrowed by a saved view, fields only in the columns editable in
// the list, two checked rows deleted after the confirmation, a value edited in the list
// saved, and the buttons a user with the read right only may not use. Screenshots of the
// list at 1366x768 and 1920x1080 go to the e2e output folder.

const assert = require('node:assert/strict');
const { after, before, describe, it } = require('node:test');
const qvo = require('../lib/qvo');

const customers = '顧客リスト';
const expenses = '経費精算';
// The demo's listed columns of 顧客リスト.
const customerCaptions = [
  '会社名',
  '担当者名',
  '都道府県',
  '電話番号',
  '顧客ランク',
  '商談金額',
  '次回商談日',
  '関心分野',
];
// A column of 顧客リスト that the demo makes editable in the list.
const editedCaption = '商談金額';
const readerLogin = 'yamada';

// What the list shows: the hit count, the page "c / t" of the page select (none when all
// rows fit one page), the captions, the sort marks, the captions of the columns with
// fields to edit, and the rows with their IDs and the cells under the captions (the value
// of a cell edited in the list is that of its field).
function listState(frame) {
  return frame.locator('body').evaluate((body) => {
    const grid = body.querySelector('table.grid');
    const hits = body.innerText.match(/([\d,]+)\s*件/);
    const page = body.querySelector('select[name="sv_row"] option:checked');
    const fieldsOf = (cell) =>
      [...cell.querySelectorAll('input, select, textarea')].filter(
        (field) => field.type !== 'hidden',
      );
    const cellText = (cell) => {
      const fields = fieldsOf(cell).filter((field) => field.type !== 'radio' || field.checked);
      if (fields.length === 0 && cell.querySelector('input[type="radio"]')) return '';
      return (fields.length > 0 ? fields[0].value : cell.textContent).trim();
    };
    const captions = grid ? [...grid.querySelectorAll('a.lt')] : [];
    const rows = grid
      ? [...grid.querySelectorAll('tr')].filter((row) => row.querySelector('[name="ds_cdbchkid"]'))
      : [];
    const cellsOf = (row) => [...row.children].slice(-captions.length);
    return {
      hits: hits ? Number(hits[1].replace(/,/g, '')) : null,
      page: page ? page.textContent.replace(/\s+/g, ' ').trim() : null,
      captions: captions.map((a) => a.textContent.trim()),
      marks: captions.flatMap((a) =>
        [...a.parentElement.querySelectorAll('img')].map((img) => ({
          caption: a.textContent.trim(),
          image: img.getAttribute('src').split('/').pop(),
          alt: img.getAttribute('alt'),
        })),
      ),
      editable: captions
        .filter((a, column) => rows.some((row) => fieldsOf(cellsOf(row)[column]).length > 0))
        .map((a) => a.textContent.trim()),
      rows: rows.map((row) => ({
        id: row.querySelector('[name="ds_cdbchkid"]').value,
        cells: cellsOf(row).map(cellText),
      })),
    };
  });
}

// Runs an action that loads a new document into the frame and waits for it.
async function follow(frame, action) {
  await Promise.all([frame.waitForNavigation(), action()]);
}

// The amounts of a number column as numbers, empty cells left out.
function amounts(state, caption) {
  const column = state.captions.indexOf(caption);
  return state.rows
    .map((row) => row.cells[column].replace(/[^\d-]/g, ''))
    .filter((text) => text !== '')
    .map(Number);
}

describe('the data list', { timeout: 240000 }, () => {
  let installation;
  let tids;
  let admin;
  let frames;
  // Opens a table's list as the index does, in a frame or a page; a message screen fails.
  const openList = async (frame, tid) => {
    await frame.goto(`${installation.base}/qvocdb.exe?pg=cdbdatalist&init=1&sv_c_tid=${tid}`);
    await qvo.assertNoMessage(frame);
  };

  before(async () => {
    installation = await qvo.startInstallation();
    admin = await qvo.sessionAs(installation, 'admin');
    frames = await qvo.openFrameSet(admin.page, installation.base);
    tids = Object.fromEntries(
      (await qvo.indexTables(frames.menu)).map((table) => [table.name, table.tid]),
    );
    // A user who may only see 顧客リスト: no screen or command sets rights yet, and a user's
    // own entry decides over the one for all users.
    const reader = qvo.addUser(installation, readerLogin, '山田 次郎');
    qvo.sqlite(
      installation,
      `INSERT INTO QUVOTM_ACCU_DB (ID, ASSIGN_ID, ACCKIND)
         VALUES ('${tids[customers]}', '${reader}', 1);`,
    );
  });
  after(async () => {
    if (admin) await admin.close();
    if (installation) await installation.stop();
  });

  it('opens a table from the index with its first 100 rows', async () => {
    await follow(frames.main, () =>
      frames.menu.locator(`[data-tid="${tids[customers]}"] a.table`).click(),
    );
    const state = await listState(frames.main);
    assert.equal(state.hits, 250);
    assert.equal(state.page, '1 / 3');
    assert.deepEqual(state.captions, customerCaptions);
    assert.equal(state.rows.length, 100);
    assert.equal(new Set(state.rows.map((row) => row.id)).size, 100, 'row IDs repeat');
    for (const row of state.rows) assert.equal(row.cells.length, customerCaptions.length, row.id);
    assert.deepEqual(await qvo.brokenImages(frames.main), []);
    assert.deepEqual(await qvo.visiblePlaceholders(frames.main), []);
    for (const [width, height] of [
      [1366, 768],
      [1920, 1080],
    ]) {
      await admin.page.setViewportSize({ width, height });
      await qvo.screenshot(admin.page, `datalist-${width}x${height}`);
    }
    await admin.page.setViewportSize({ width: 1366, height: 768 });
  });

  it('pages to the next page and to the last one', async () => {
    await openList(frames.main, tids[customers]);
    const first = await listState(frames.main);
    await follow(frames.main, () => frames.main.locator('a', { hasText: /^次へ$/ }).click());
    const second = await listState(frames.main);
    assert.equal(second.page, '2 / 3');
    assert.equal(second.rows.length, 100);
    const firstIds = new Set(first.rows.map((row) => row.id));
    assert.ok(!second.rows.some((row) => firstIds.has(row.id)), 'page 2 repeats rows of page 1');
    await follow(frames.main, () =>
      frames.main.locator('select[name="sv_row"]').selectOption({ label: '3 / 3' }),
    );
    const last = await listState(frames.main);
    assert.equal(last.page, '3 / 3');
    assert.equal(last.hits, 250);
    assert.equal(last.rows.length, 50);
    assert.equal(await frames.main.locator('a', { hasText: /^次へ$/ }).count(), 0);
    const seen = new Set([...firstIds, ...second.rows.map((row) => row.id)]);
    assert.ok(!last.rows.some((row) => seen.has(row.id)), 'the last page repeats rows');
  });

  it('sorts by a caption, ascending and then descending', async () => {
    await openList(frames.main, tids[customers]);
    const caption = '商談金額';
    const orders = [
      { image: 'ic_up.gif', alt: '昇順', inOrder: (a, b) => a <= b },
      { image: 'ic_down.gif', alt: '降順', inOrder: (a, b) => a >= b },
    ];
    for (const { image, alt, inOrder } of orders) {
      await follow(frames.main, () =>
        frames.main.locator('table.grid a.lt', { hasText: caption }).click(),
      );
      const state = await listState(frames.main);
      assert.deepEqual(state.marks, [{ caption, image, alt }]);
      const values = amounts(state, caption);
      assert.ok(values.length > 50, `only ${values.length} amounts`);
      values.slice(1).forEach((value, i) =>
        assert.ok(inOrder(values[i], value), `${alt}: ${values[i]} before ${value}`),
      );
    }
  });

  it('narrows the list to a saved view opened from the index', async () => {
    await follow(frames.menu, () =>
      frames.menu.locator(`[data-tid="${tids[customers]}"] a.folder`).click(),
    );
    await follow(frames.main, () =>
      frames.menu.locator('a.view', { hasText: '東京の顧客' }).click(),
    );
    const state = await listState(frames.main);
    assert.ok(state.hits > 0 && state.hits < 250, `${state.hits} hits`);
    assert.equal(state.rows.length, Math.min(state.hits, 100));
    const prefecture = state.captions.indexOf('都道府県');
    assert.ok(prefecture >= 0, `no 都道府県 in ${state.captions}`);
    for (const row of state.rows) assert.equal(row.cells[prefecture], '東京都', row.id);
  });

  // The demo makes these columns editable in the list; every other cell is text only.
  for (const { table, editable } of [
    { table: customers, editable: ['顧客ランク', '商談金額'] },
    { table: expenses, editable: ['承認状況'] },
  ]) {
    it(`offers fields in ${table} only for ${editable.join(', ')}`, async () => {
      await openList(frames.main, tids[table]);
      const state = await listState(frames.main);
      assert.ok(state.rows.length > 0, 'no rows');
      assert.deepEqual(state.editable, editable);
    });
  }

  it('deletes two checked rows after the confirmation', async () => {
    await openList(frames.main, tids[customers]);
    const before = await listState(frames.main);
    const chosen = before.rows.slice(0, 2).map((row) => row.id);
    for (const id of chosen) {
      await frames.main.locator(`input[name="ds_cdbchkid"][value="${id}"]`).check();
    }
    await frames.main.locator('select[name="sv_selarea"]').selectOption('2');
    await follow(frames.main, () => frames.main.locator('input[name="s_del"]').click());
    await qvo.screenshot(admin.page, 'datalist-delete-confirmation');
    const confirm = frames.main.locator('input[name="s_confirm"]');
    assert.equal(await confirm.count(), 1, 'no confirmation');
    await follow(frames.main, () => confirm.click());
    const after = await listState(frames.main);
    assert.equal(after.hits, before.hits - 2);
    const kept = before.rows.map((row) => row.id).filter((id) => !chosen.includes(id));
    assert.deepEqual(after.rows.map((row) => row.id).slice(0, kept.length), kept);
  });

  it('saves a value edited in the list', async () => {
    await openList(frames.main, tids[customers]);
    const before = await listState(frames.main);
    const column = before.captions.indexOf(editedCaption);
    const [edited, untouched] = before.rows;
    const amount = String(Number(edited.cells[column]) + 1234);
    await frames.main
      .locator('table.grid tr', { has: frames.main.locator(`[value="${edited.id}"]`) })
      .locator(`td:nth-last-child(${before.captions.length - column}) input[type="text"]`)
      .fill(amount);
    await follow(frames.main, () => frames.main.locator('input[name="s_mod"]').click());
    const after = await listState(frames.main);
    const byId = Object.fromEntries(after.rows.map((row) => [row.id, row.cells]));
    assert.equal(byId[edited.id][column], amount);
    assert.deepEqual(byId[untouched.id], untouched.cells);
    assert.equal(after.hits, before.hits);
  });

  describe('with the read right only', () => {
    let reader;
    before(async () => {
      reader = await qvo.sessionAs(installation, readerLogin);
    });
    after(async () => {
      if (reader) await reader.close();
    });

    const buttons = ['s_new', 's_mod', 's_del'];
    for (const { login, disabled } of [
      { login: 'admin', disabled: false },
      { login: readerLogin, disabled: true },
    ]) {
      const shown = disabled ? 'disabled' : 'enabled';
      it(`shows add, modify and delete ${shown} to ${login}`, async () => {
        const page = login === 'admin' ? admin.page : reader.page;
        await openList(page, tids[customers]);
        for (const name of buttons) {
          const button = page.locator(`input[name="${name}"]`);
          assert.equal(await button.count(), 1, name);
          assert.equal(await button.isDisabled(), disabled, name);
        }
      });
    }

    it('refuses a forced delete with -20025 and keeps the row', async () => {
      const { page } = reader;
      await openList(page, tids[customers]);
      const before = await listState(page.mainFrame());
      const [row] = before.rows;
      await page.locator(`input[name="ds_cdbchkid"][value="${row.id}"]`).check();
      await page.locator('input[name="s_del"]').evaluate((button) => {
        button.disabled = false;
      });
      await follow(page.mainFrame(), () => page.locator('input[name="s_del"]').click());
      assert.equal(await page.locator('#msgcode').textContent(), '-20025');
      await openList(page, tids[customers]);
      const after = await listState(page.mainFrame());
      assert.equal(after.hits, before.hits);
      assert.ok(after.rows.some((kept) => kept.id === row.id), 'the row is gone');
    });
  });
});
