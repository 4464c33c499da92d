'use strict';
// The access rights and display settings as an administrator sets them and users then meet
// them: a table closed to all users and opened to one group with see and add, whose member
// adds rows but cannot delete one even by a hand-made request while others no longer see it;
// one user given the export right; the rows per page, which only a full administrator sets;
// a table's default list columns and a user's own columns for her session. Screenshots at
// 1366x768 go to the e2e output folder.

const assert = require('node:assert/strict');
const { after, before, describe, it } = require('node:test');
const qvo = require('../lib/qvo');

const samples = '全項目サンプル';
const customers = '顧客リスト';
const customerRows = 250;
const sales = '営業部';
const accounting = '経理部';
const editable = '（一覧で入力可）';
const rights = ['参照', '追加', '変更', '削除', 'エクスポート'];
// The customer list's columns once the administrator changed the table's default.
const defaultColumns = [
  '会社名',
  '担当者名',
  '都道府県',
  '顧客ランク',
  '商談金額',
  '次回商談日',
  '備考',
  '関心分野',
];

// Runs an action that loads a new document into the frame and waits for it.
async function follow(frame, action) {
  await Promise.all([frame.waitForNavigation(), action()]);
}

async function press(frame, name) {
  await follow(frame, () => frame.locator(`input[name="${name}"]`).first().click());
}

// The captions of the data list's columns in their order.
function listCaptions(frame) {
  return frame.locator('table.grid a.lt').allTextContents();
}

// The texts of a list box's options in their order.
function optionTexts(frame, name) {
  return frame.locator(`select[name="${name}"] option`).allTextContents();
}

// The data list's buttons by name: whether each is enabled.
async function listButtons(frame) {
  const enabled = {};
  for (const name of ['s_new', 's_del', 's_export']) {
    enabled[name] = await frame.locator(`input[name="${name}"]`).first().isEnabled();
  }
  return enabled;
}

describe('access rights and display settings', { timeout: 300000 }, () => {
  let installation;
  let admin;
  let adminFrames;
  let main;
  let tids;
  let tanaka;
  const browsers = [];

  // A user's browser with the frame set open; closed after the tests.
  const openSession = async (login) => {
    const browser = await qvo.sessionAs(installation, login);
    browsers.push(browser);
    const frames = await qvo.openFrameSet(browser.page, installation.base);
    return { ...browser, frames };
  };
  const openList = async (frame, table) => {
    const query = `pg=cdbdatalist&init=1&sv_c_tid=${tids[table]}`;
    await frame.goto(`${installation.base}/qvocdb.exe?${query}`);
    await qvo.assertNoMessage(frame);
  };
  // Follows a link of a table's row in the table list.
  const openFromTableList = async (table, link) => {
    await follow(main, () => adminFrames.head.locator('a', { hasText: 'テーブル管理' }).click());
    await qvo.assertNoMessage(main);
    const row = main.locator('table.grid tr', {
      has: main.locator(`input[name="ds_ID"][value="${tids[table]}"]`),
    });
    await follow(main, () => row.locator('a', { hasText: link }).click());
    await qvo.assertNoMessage(main);
  };
  // The access selection's chosen entries: { id: [rights checked] }.
  const chosenEntries = () =>
    main.locator('input[name="ds_selid"]').evaluateAll((boxes) =>
      Object.fromEntries(
        boxes.map((box) => [
          box.value,
          [...box.closest('tr').querySelectorAll('label')]
            .filter((label) => label.querySelector('input').checked)
            .map((label) => label.textContent.trim()),
        ]),
      ),
    );
  const entryRow = (id) =>
    main.locator('table.grid tr', { has: main.locator(`input[name="ds_selid"][value="${id}"]`) });
  const toggleRight = async (id, right) => {
    await follow(main, () => entryRow(id).locator('label', { hasText: right }).click());
    await qvo.assertNoMessage(main);
  };
  const chooseGroup = async (group) => {
    await follow(main, () => main.locator('select[name="ds_gid"]').selectOption({ label: group }));
    await qvo.assertNoMessage(main);
  };
  const addEntry = async (label) => {
    await main.locator('select[name="ds_optid"]').selectOption({ label });
    await press(main, 's_acc_p');
    await qvo.assertNoMessage(main);
  };

  // The administrator's frame set anew, with the main pane's menu.
  const reopenAdminFrames = async () => {
    adminFrames = await qvo.openFrameSet(admin.page, installation.base);
    main = adminFrames.main;
  };

  before(async () => {
    installation = await qvo.startInstallation();
    admin = await qvo.sessionAs(installation, 'admin');
    browsers.push(admin);
    await reopenAdminFrames();
    tids = Object.fromEntries(
      (await qvo.indexTables(adminFrames.menu)).map((table) => [table.name, table.tid]),
    );
  });
  after(async () => {
    for (const browser of browsers) await browser.close();
    if (installation) await installation.stop();
  });

  it('closes a table to all users and opens it to one group with see and add', async () => {
    await openFromTableList(samples, 'アクセス権');
    assert.deepEqual(await chosenEntries(), { 0: rights });
    assert.deepEqual(await qvo.visiblePlaceholders(main), []);
    await qvo.screenshot(admin.page, 'selacc-start-1366x768');
    await chooseGroup(sales);
    await addEntry(sales);
    const group = await main
      .locator('select[name="ds_gid"] option', { hasText: sales })
      .getAttribute('value');
    await toggleRight(group, '追加');
    assert.deepEqual(await chosenEntries(), { 0: rights, [group]: ['参照', '追加'] });
    await main.locator('input[name="ds_selid"][value="0"]').check();
    await press(main, 's_acc_m');
    await qvo.assertNoMessage(main);
    assert.deepEqual(await chosenEntries(), { [group]: ['参照', '追加'] });
    await press(main, 's_ok');
    await qvo.assertNoMessage(main);

    await openFromTableList(samples, 'アクセス権');
    assert.deepEqual(await chosenEntries(), { [group]: ['参照', '追加'] }, 'not stored');
  });

  it('lets a member of the group add rows but not delete them, even by hand', async () => {
    tanaka = await openSession('tanaka');
    const tanakaMain = tanaka.frames.main;
    assert.ok((await qvo.indexTables(tanaka.frames.menu)).some((t) => t.name === samples));
    await openList(tanakaMain, samples);
    assert.deepEqual(await listButtons(tanakaMain), { s_new: true, s_del: false, s_export: false });

    await press(tanakaMain, 's_new');
    await qvo.assertNoMessage(tanakaMain);
    const subject = tanakaMain
      .locator('table.form tr')
      .filter({ has: tanakaMain.locator('td.l', { hasText: /^件名/ }) })
      .locator('input[type="text"]');
    await subject.fill('権限の確認');
    await press(tanakaMain, 's_ok');
    await qvo.assertNoMessage(tanakaMain);
    const added = tanakaMain.locator('table.grid tr', { hasText: '権限の確認' });
    assert.equal(await added.count(), 1, 'the new row is not listed');
    const addedRow = await added.locator('input[name="ds_cdbchkid"]').getAttribute('value');

    await tanakaMain.goto(
      `${installation.base}/qvocdb.exe?pg=cdbdatalist&sv_c_tid=${tids[samples]}` +
        `&sv_selarea=2&ds_cdbchkid=${addedRow}&s_del=x&confirm=1`,
    );
    assert.equal(await tanakaMain.locator('#msgcode').textContent(), '-20025');
    await openList(tanakaMain, samples);
    assert.equal(await tanakaMain.locator(`[name="ds_cdbchkid"][value="${addedRow}"]`).count(), 1);
  });

  it('hides the table from a user outside the group', async () => {
    const suzuki = await openSession('suzuki');
    const shown = (await qvo.indexTables(suzuki.frames.menu)).map((table) => table.name);
    assert.ok(shown.includes(customers), 'the open tables stay');
    assert.ok(!shown.includes(samples), 'the closed table is listed');
    const list = `pg=cdbdatalist&init=1&sv_c_tid=${tids[samples]}`;
    await suzuki.frames.main.goto(`${installation.base}/qvocdb.exe?${list}`);
    assert.equal(await suzuki.frames.main.locator('#msgcode').textContent(), '-20025');
  });

  it('gives one user the export right, which shows the table and its export', async () => {
    await openFromTableList(samples, 'アクセス権');
    await chooseGroup(accounting);
    const user = main.locator('select[name="ds_optid"] option', { hasText: '鈴木 花子' });
    const suzukiId = await user.getAttribute('value');
    await addEntry(await user.textContent());
    await toggleRight(suzukiId, 'エクスポート');
    const entries = await chosenEntries();
    assert.deepEqual(entries[suzukiId], ['参照', 'エクスポート']);
    assert.equal(Object.keys(entries).length, 2);
    assert.deepEqual(await qvo.visiblePlaceholders(main), []);
    assert.deepEqual(await qvo.brokenImages(main), []);
    await qvo.screenshot(admin.page, 'selacc-1366x768');
    await press(main, 's_ok');
    await qvo.assertNoMessage(main);

    const suzuki = await openSession('suzuki');
    const shown = await qvo.indexTables(suzuki.frames.menu);
    assert.ok(shown.some((table) => table.name === samples), 'not in the index');
    await openList(suzuki.frames.main, samples);
    assert.deepEqual(await listButtons(suzuki.frames.main), {
      s_new: false,
      s_del: false,
      s_export: true,
    });
  });

  it('refuses rows per page outside 1 to 1000 and keeps the stored value', async () => {
    await reopenAdminFrames();
    await follow(main, () => main.locator('#admin a', { hasText: '表示設定' }).click());
    await qvo.assertNoMessage(main);
    const stored = await main.locator('input[name="cdbmaxrow"]').inputValue();
    for (const value of ['0', '1001', '1O', '']) {
      await main.locator('input[name="cdbmaxrow"]').fill(value);
      await press(main, 's_ok');
      assert.equal(await main.locator('#msgcode').textContent(), '-24003', `"${value}"`);
      await follow(main, () => adminFrames.head.locator('a', { hasText: '表示設定' }).click());
      assert.equal(await main.locator('input[name="cdbmaxrow"]').inputValue(), stored, value);
    }
  });

  it('shows the rows per page a full administrator sets', async () => {
    await follow(main, () => adminFrames.head.locator('a', { hasText: '表示設定' }).click());
    await qvo.assertNoMessage(main);
    await main.locator('input[name="cdbmaxrow"]').fill('10');
    assert.deepEqual(await qvo.visiblePlaceholders(main), []);
    assert.deepEqual(await qvo.brokenImages(main), []);
    await qvo.screenshot(admin.page, 'dispset-1366x768');
    await press(main, 's_ok');
    await qvo.assertNoMessage(main);

    await openList(main, customers);
    assert.equal(await main.locator('[name="ds_cdbchkid"]').count(), 10);
    assert.equal(await main.locator('#hitnum').textContent(), `${customerRows}`);
    assert.match(await main.locator('.pager .pos').textContent(), /^1 \/ 25 ページ$/);
  });

  it('offers the display setting to a level-1 administrator nowhere', async () => {
    const sato = await openSession('sato');
    for (const frame of [sato.frames.head, sato.frames.main]) {
      assert.equal(await frame.locator('a[href*="cdbsysdispset"]').count(), 0, frame.name());
    }
    assert.equal(await sato.frames.head.locator('a', { hasText: 'テーブル管理' }).count(), 1);
    await sato.frames.main.goto(`${installation.base}/qvocdb.exe?pg=cdbsysdispset&init=1`);
    assert.equal(await sato.frames.main.locator('#msgcode').textContent(), '-10118');
    assert.equal(await sato.frames.main.locator('input[name="cdbmaxrow"]').count(), 0);
  });

  it("sets a table's default list columns, which a new session lists", async () => {
    await openFromTableList(customers, '一覧の項目');
    const change = async (name, label, button) => {
      await main.locator(`select[name="${name}"]`).selectOption({ label });
      await press(main, button);
      await qvo.assertNoMessage(main);
    };
    assert.deepEqual(await optionTexts(main, 'ds_cdboptid'), ['備考']);
    await change('ds_cdbselid', '電話番号', 's_seldel');
    await change('ds_cdboptid', '備考', 's_seladd');
    await change('ds_cdbselid', '備考', 's_up');
    await change('ds_cdbselid', '担当者名', 's_chgsts');
    assert.deepEqual(await optionTexts(main, 'ds_cdbselid'), [
      '会社名',
      `担当者名${editable}`,
      '都道府県',
      `顧客ランク${editable}`,
      `商談金額${editable}`,
      '次回商談日',
      '備考',
      '関心分野',
    ]);
    assert.deepEqual(await optionTexts(main, 'ds_cdboptid'), ['電話番号']);
    assert.deepEqual(await qvo.visiblePlaceholders(main), []);
    assert.deepEqual(await qvo.brokenImages(main), []);
    await qvo.screenshot(admin.page, 'listcolset-1366x768');
    await press(main, 's_ok');
    await qvo.assertNoMessage(main);

    const { frames } = await openSession('admin');
    await openList(frames.main, customers);
    assert.deepEqual(await listCaptions(frames.main), defaultColumns);
    const person = frames.main.locator('table.grid tbody tr').first().locator('td').nth(3);
    assert.equal(await person.locator('input[type="text"]').inputValue(), '山田 太郎');
  });

  it("changes one user's list columns for her session only", async () => {
    const tanakaMain = tanaka.frames.main;
    await openList(tanakaMain, customers);
    assert.deepEqual(await listCaptions(tanakaMain), defaultColumns);
    await press(tanakaMain, 's_listcolset');
    await qvo.assertNoMessage(tanakaMain);
    await tanakaMain.locator('select[name="ds_cdbselid"]').selectOption({ label: '備考' });
    await press(tanakaMain, 's_seldel');
    await tanakaMain.locator('select[name="ds_cdbselid"]').selectOption({ label: '都道府県' });
    await press(tanakaMain, 's_up');
    await press(tanakaMain, 's_up');
    await qvo.assertNoMessage(tanakaMain);
    await qvo.screenshot(tanaka.page, 'listcolsettmp-1366x768');
    await press(tanakaMain, 's_ok');
    await qvo.assertNoMessage(tanakaMain);
    const own = [
      '都道府県',
      '会社名',
      '担当者名',
      '顧客ランク',
      '商談金額',
      '次回商談日',
      '関心分野',
    ];
    assert.deepEqual(await listCaptions(tanakaMain), own);
    await openList(tanakaMain, customers);
    assert.deepEqual(await listCaptions(tanakaMain), own, 'not kept for the session');

    const suzuki = await openSession('suzuki');
    await openList(suzuki.frames.main, customers);
    assert.deepEqual(await listCaptions(suzuki.frames.main), defaultColumns);
    await openList(main, customers);
    assert.deepEqual(await listCaptions(main), defaultColumns);
  });
});
