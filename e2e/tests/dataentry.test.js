'use strict';
// The entry screen of a row as its users work with it, in the demo table that has a column of
// every type: a new row with every field that needs no pop-up saved and found in the list, a
// value changed, the steps to the next and the previous row, a copy saved with its own ID, a
// delete after the confirmation, the message for an empty must column, and the form of a user
// with the read right only. Screenshots at 1366x768 go to the e2e output folder.

const assert = require('node:assert/strict');
const { after, before, describe, it } = require('node:test');
const qvo = require('../lib/qvo');

const samples = '全項目サンプル';
const readerLogin = 'yamada';
const mustCaption = '件名';
const uniqueCaption = '管理番号';
// What a password field shows for a stored password.
const passwordMask = '*'.repeat(15);

// What a new row is given, by caption, in the form each kind of field takes it.
const newRow = {
  件名: { text: '新しい打ち合わせ' },
  説明: { text: '第1会議室。\n資料は前日までに配布。' },
  数量: { text: '12' },
  期日: { date: ['2031', '04', '09'] },
  優先度: { radio: '低' },
  分類: { select: '開発' },
  対象曜日: { checks: ['月', '金'] },
  暗証番号: { password: 'e2e-secret' },
  管理番号: { text: 'EV-0100' },
};
// How the list shows those of them it lists.
const newRowListed = {
  件名: '新しい打ち合わせ',
  数量: '12個',
  期日: '2031/04/09',
  優先度: '低',
  分類: '開発',
  管理番号: 'EV-0100',
};

// Runs an action that loads a new document into the frame and waits for it.
async function follow(frame, action) {
  await Promise.all([frame.waitForNavigation(), action()]);
}

// The field cell of a caption in the entry form.
function fieldCell(frame, caption) {
  return frame
    .locator('table.form tr')
    .filter({ has: frame.locator('td.l font.l', { hasText: new RegExp(`^${caption}$`) }) })
    .locator('td')
    .nth(1);
}

// Fills the form's fields by caption (see newRow for the kinds).
async function fillForm(frame, values) {
  for (const [caption, value] of Object.entries(values)) {
    const cell = fieldCell(frame, caption);
    if ('text' in value) await cell.locator('input[type="text"], textarea').fill(value.text);
    if ('password' in value) await cell.locator('input[type="password"]').fill(value.password);
    if ('radio' in value) await cell.locator(`input[type="radio"][value="${value.radio}"]`).check();
    if ('select' in value) await cell.locator('select').selectOption(value.select);
    if ('checks' in value) {
      for (const box of await cell.locator('input[type="checkbox"]').all()) {
        await box.setChecked(value.checks.includes(await box.getAttribute('value')));
      }
    }
    if ('date' in value) {
      const [year, month, day] = value.date;
      await cell.locator('input[type="text"]').fill(year);
      await cell.locator('select').nth(0).selectOption(month);
      await cell.locator('select').nth(1).selectOption(day);
    }
  }
}

// The values the form shows, by caption, in the shape fillForm takes.
function formValues(frame) {
  return frame.locator('table.form').evaluate((form) => {
    const values = {};
    for (const row of form.querySelectorAll('tr')) {
      const caption = row.querySelector('td.l font.l');
      const cell = row.querySelectorAll('td')[1];
      if (!caption || !cell) continue;
      const text = cell.querySelector('input[type="text"], textarea');
      const selects = [...cell.querySelectorAll('select')];
      const radios = [...cell.querySelectorAll('input[type="radio"]')];
      const boxes = [...cell.querySelectorAll('input[type="checkbox"]')];
      const password = cell.querySelector('input[type="password"]');
      let value = null;
      if (password) value = { password: password.value };
      else if (boxes.length > 0) {
        value = { checks: boxes.filter((box) => box.checked).map((box) => box.value) };
      } else if (radios.length > 0) {
        value = { radio: (radios.find((radio) => radio.checked) || { value: '' }).value };
      } else if (text && selects.length === 2) {
        value = { date: [text.value, ...selects.map((select) => select.value)] };
      } else if (selects.length === 1) value = { select: selects[0].value };
      else if (text) value = { text: text.value };
      if (value !== null) values[caption.textContent.trim()] = value;
    }
    return values;
  });
}

// The rows of the data list: [{ id, cells: { caption: text } }] and the hit count.
function listRows(frame) {
  return frame.locator('body').evaluate((body) => {
    const grid = body.querySelector('table.grid');
    const links = grid ? [...grid.querySelectorAll('a.lt')] : [];
    const captions = links.map((a) => a.textContent.trim());
    const rows = grid
      ? [...grid.querySelectorAll('tr')].filter((row) => row.querySelector('[name="ds_cdbchkid"]'))
      : [];
    const hits = body.innerText.match(/([\d,]+)\s*件/);
    return {
      hits: hits ? Number(hits[1].replace(/,/g, '')) : null,
      rows: rows.map((row) => {
        const cells = [...row.children].slice(-captions.length);
        return {
          id: row.querySelector('[name="ds_cdbchkid"]').value,
          cells: Object.fromEntries(
            captions.map((caption, i) => {
              const checked = cells[i].querySelector('input[type="radio"]:checked');
              return [caption, (checked ? checked.value : cells[i].textContent).trim()];
            }),
          ),
        };
      }),
    };
  });
}

// The row's cells limited to the given captions.
function pick(cells, captions) {
  return Object.fromEntries(Object.keys(captions).map((caption) => [caption, cells[caption]]));
}

describe('the data entry of a row', { timeout: 300000 }, () => {
  let installation;
  let tid;
  let admin;
  let main;
  let addedId;

  const listUrl = () => `${installation.base}/qvocdb.exe?pg=cdbdatalist&init=1&sv_c_tid=${tid}`;
  const openList = async (frame) => {
    await frame.goto(listUrl());
    await qvo.assertNoMessage(frame);
    return listRows(frame);
  };
  // Opens a row's entry screen through its 編集 link in the list.
  const openRow = async (frame, id) => {
    await openList(frame);
    const row = frame.locator('table.grid tr', { has: frame.locator(`[value="${id}"]`) });
    await follow(frame, () => row.locator('a', { hasText: '編集' }).click());
    await qvo.assertNoMessage(frame);
    assert.equal(await frame.locator('input[name="sv_cdbid"]').inputValue(), id);
  };
  // Presses a button of the form and waits for the page it leads to.
  const press = async (frame, name) => {
    await follow(frame, () => frame.locator(`input[name="${name}"]`).click());
  };

  before(async () => {
    installation = await qvo.startInstallation();
    admin = await qvo.sessionAs(installation, 'admin');
    const frames = await qvo.openFrameSet(admin.page, installation.base);
    main = frames.main;
    tid = (await qvo.indexTables(frames.menu)).find((table) => table.name === samples).tid;
    // A user who may only see the table: no screen or command sets rights yet.
    const reader = qvo.addUser(installation, readerLogin, '山田 次郎');
    qvo.sqlite(
      installation,
      `INSERT INTO QUVOTM_ACCU_DB (ID, ASSIGN_ID, ACCKIND) VALUES ('${tid}', '${reader}', 1);`,
    );
  });
  after(async () => {
    if (admin) await admin.close();
    if (installation) await installation.stop();
  });

  it('adds a row with every field that needs no pop-up and lists it', async () => {
    const before = await openList(main);
    await press(main, 's_new');
    await qvo.assertNoMessage(main);
    assert.equal(await main.locator('input[name="sv_cdbid"]').inputValue(), '');
    for (const absent of ['s_del', 's_copy']) {
      assert.equal(await main.locator(`input[name="${absent}"]`).count(), 0, absent);
    }
    assert.equal(await main.locator('#prevrow, #nextrow').count(), 0);
    assert.deepEqual(await qvo.visiblePlaceholders(main), []);
    assert.deepEqual(await qvo.brokenImages(main), []);
    await qvo.screenshot(admin.page, 'dataentry-new-1366x768');

    await fillForm(main, newRow);
    await press(main, 's_ok');
    const after = await openList(main);
    assert.equal(after.hits, before.hits + 1);
    const known = new Set(before.rows.map((row) => row.id));
    const added = after.rows.filter((row) => !known.has(row.id));
    assert.equal(added.length, 1, 'one new row in the list');
    addedId = added[0].id;
    assert.deepEqual(pick(added[0].cells, newRowListed), newRowListed);

    // The form shows back every value, but only a mask for the password.
    await openRow(main, addedId);
    const shown = await formValues(main);
    assert.deepEqual(shown, { ...newRow, 暗証番号: { password: passwordMask } });
  });

  it('saves a changed value of an existing row', async () => {
    await openRow(main, addedId);
    assert.deepEqual(await qvo.visiblePlaceholders(main), []);
    await qvo.screenshot(admin.page, 'dataentry-existing-1366x768');
    await fillForm(main, { 数量: { text: '345' }, 分類: { select: '総務' } });
    await press(main, 's_ok');
    const { rows } = await listRows(main);
    const saved = rows.find((row) => row.id === addedId);
    assert.ok(saved, 'the row is not in the list after saving');
    assert.equal(saved.cells['数量'], '345個');
    assert.equal(saved.cells['分類'], '総務');
    await openRow(main, addedId);
    assert.match(await main.locator('.meta').innerText(), /admin/);
  });

  it('steps to the next and the previous row in the order of the list', async () => {
    const { rows } = await openList(main);
    const ids = rows.map((row) => row.id);
    assert.ok(ids.length >= 3, `${ids.length} rows`);
    const shown = async () => main.locator('input[name="sv_cdbid"]').inputValue();
    await openRow(main, ids[0]);
    await follow(main, () => main.locator('#prevrow').click());
    assert.equal(await shown(), ids[0], 'before the first row');
    await follow(main, () => main.locator('#nextrow').click());
    assert.equal(await shown(), ids[1]);
    assert.equal((await formValues(main))[mustCaption].text, rows[1].cells[mustCaption]);
    await follow(main, () => main.locator('#nextrow').click());
    assert.equal(await shown(), ids[2]);
    await follow(main, () => main.locator('#prevrow').click());
    assert.equal(await shown(), ids[1]);
    await openRow(main, ids[ids.length - 1]);
    await follow(main, () => main.locator('#nextrow').click());
    assert.equal(await shown(), ids[ids.length - 1], 'after the last row');
  });

  it('copies a row into a new one with its own ID', async () => {
    const before = await openList(main);
    await openRow(main, addedId);
    const source = await formValues(main);
    await press(main, 's_copy');
    await qvo.assertNoMessage(main);
    assert.equal(await main.locator('input[name="sv_cdbid"]').inputValue(), '');
    assert.equal(await main.locator('input[name="s_del"]').count(), 0, 'a copy has no delete');
    // A new row's password field starts empty.
    assert.deepEqual(await formValues(main), { ...source, 暗証番号: { password: '' } });
    // The unique column may not repeat the source's value.
    await fillForm(main, { [uniqueCaption]: { text: 'EV-0101' } });
    await press(main, 's_ok');
    const after = await listRows(main);
    assert.equal(after.hits, before.hits + 1);
    const copies = after.rows.filter((row) => row.cells[uniqueCaption] === 'EV-0101');
    assert.equal(copies.length, 1, 'the copy is not in the list');
    assert.notEqual(copies[0].id, addedId);
    assert.equal(copies[0].cells[mustCaption], newRowListed[mustCaption]);
    assert.ok(
      after.rows.some((row) => row.id === addedId && row.cells[uniqueCaption] === 'EV-0100'),
      'the source row changed',
    );
  });

  it('deletes a row only after the confirmation is accepted', async () => {
    const dialogs = [];
    let answer = 'dismiss';
    const onDialog = async (dialog) => {
      dialogs.push({ type: dialog.type(), message: dialog.message() });
      await dialog[answer]();
    };
    admin.page.on('dialog', onDialog);
    try {
      await openRow(main, addedId);
      await main.locator('input[name="s_del"]').click();
      assert.equal(dialogs.length, 1, 'no confirmation');
      assert.equal(dialogs[0].type, 'confirm');
      assert.match(dialogs[0].message, /削除/);
      assert.equal(await main.locator('input[name="sv_cdbid"]').inputValue(), addedId);

      answer = 'accept';
      await press(main, 's_del');
      assert.equal(dialogs.length, 2);
      await qvo.assertNoMessage(main);
      const { rows } = await listRows(main);
      assert.ok(rows.length > 0, 'not back in the list');
      assert.ok(!rows.some((row) => row.id === addedId), 'the row is still listed');
    } finally {
      admin.page.off('dialog', onDialog);
    }
  });

  it('names the empty must column in the message of -1702', async () => {
    await openList(main);
    await press(main, 's_new');
    await fillForm(main, { 数量: { text: '7' } });
    await press(main, 's_ok');
    assert.equal(await main.locator('#msgcode').textContent(), '-1702');
    assert.equal(await main.locator('#msg').textContent(), qvo.catalogueText(-1702));
    assert.match(await main.locator('body').innerText(), new RegExp(mustCaption));
    await qvo.screenshot(admin.page, 'dataentry-must-error-1366x768');
  });

  it('shows a row to a user with the read right only, without save and delete', async () => {
    const reader = await qvo.sessionAs(installation, readerLogin);
    try {
      const { page } = reader;
      const { rows } = await openList(page.mainFrame());
      await openRow(page.mainFrame(), rows[0].id);
      const shown = await formValues(page.mainFrame());
      assert.equal(shown[mustCaption].text, rows[0].cells[mustCaption]);
      for (const name of ['s_ok', 's_del', 's_copy']) {
        assert.equal(await page.locator(`input[name="${name}"]`).isDisabled(), true, name);
      }
      assert.equal(await page.locator('input[name="s_back"]').isDisabled(), false);
    } finally {
      await reader.close();
    }
  });
});
