'use strict';
// The export and import of a table's rows as an office moves them through Excel: the checked
// rows and the whole list downloaded as datasheet.csv in Shift_JIS and in UTF-8 and read back;
// a file of new and changed rows imported and found in the list; a faulty third line that
// stops the import with its line and column while the two lines before it stay; and the check
// only run that lists every faulty line and saves nothing; choices given by their labels.
// Screenshots at 1366x768 go to the e2e output folder.

const assert = require('node:assert/strict');
const fs = require('node:fs');
const { after, before, describe, it } = require('node:test');
const qvo = require('../lib/qvo');

const expenses = '経費精算';
const samples = '全項目サンプル';
// The columns of each file in the order the tests choose them.
const exportColumns = ['データID', '申請者', '申請日', '費目', '金額', '内容', '承認状況'];
const importColumns = ['データID', '件名', '数量', '期日', '管理番号'];
const byteOrderMark = '\ufeff';

// Runs an action that loads a new document into the frame and waits for it.
async function follow(frame, action) {
  await Promise.all([frame.waitForNavigation(), action()]);
}

async function press(frame, name) {
  await follow(frame, () => frame.locator(`input[name="${name}"]`).first().click());
}

// The data list's rows by ID, each an object of its cells by caption; a radio column gives
// its checked choice, a field its value.
function listRows(frame) {
  return frame.locator('table.grid').evaluate((grid) => {
    const captions = [...grid.querySelectorAll('a.lt')].map((a) => a.textContent.trim());
    const cellText = (cell) => {
      const checked = cell.querySelector('input[type="radio"]:checked');
      if (checked) return checked.value;
      const field = cell.querySelector('input[type="text"], textarea, select');
      // The list keeps a text's spaces as no-break spaces.
      return (field ? field.value : cell.textContent).replace(/\u00a0/g, ' ').trim();
    };
    const rows = [...grid.querySelectorAll('tr')].filter((row) =>
      row.querySelector('[name="ds_cdbchkid"]'),
    );
    return Object.fromEntries(
      rows.map((row) => {
        const cells = [...row.children].slice(-captions.length).map(cellText);
        const byCaption = Object.fromEntries(captions.map((caption, n) => [caption, cells[n]]));
        return [row.querySelector('[name="ds_cdbchkid"]').value, byCaption];
      }),
    );
  });
}

// The cells of a listed row under some captions.
function cellsOf(row, captions) {
  return captions.map((caption) => row[caption]);
}

// The lines of a downloaded file decoded, the empty text after the last line feed dropped.
async function downloadedLines(download, encoding) {
  const bytes = fs.readFileSync(await download.path());
  const text = new TextDecoder(encoding, { fatal: true, ignoreBOM: true }).decode(bytes);
  return text.split('\n').slice(0, -1);
}

// The chosen columns of the export or import page, without the must and unique marks.
async function chosenColumns(frame) {
  const texts = await frame.locator('select[name="ds_cdbselid"] option').allTextContents();
  return texts.map((text) => text.replace(/（.*）$/, ''));
}

describe('export and import of a table', { timeout: 300000 }, () => {
  let installation;
  let admin;
  let main;
  let tids;
  // The listed rows of 全項目サンプル as the last import left them.
  let samplesListed;

  const openList = async (table) => {
    const query = `pg=cdbdatalist&init=1&sv_c_tid=${tids[table]}`;
    await main.goto(`${installation.base}/qvocdb.exe?${query}`);
    await qvo.assertNoMessage(main);
  };
  // Adds the columns to the chosen ones one after the other so that they keep this order.
  const chooseColumns = async (names) => {
    const chosen = await chosenColumns(main);
    for (const name of names) {
      const caption = new RegExp(`^${name}(（.*）)?$`);
      const option = main.locator('select[name="colid"] option', { hasText: caption });
      await main.locator('select[name="colid"]').selectOption(await option.getAttribute('value'));
      await press(main, 's_seladd');
      await qvo.assertNoMessage(main);
    }
    assert.deepEqual(await chosenColumns(main), [...chosen, ...names]);
  };
  // Uploads a file of lines as UTF-8 with one of the import page's buttons.
  const upload = async (lines, button) => {
    await main.locator('input[name="attach"]').setInputFiles({
      name: 'samples.csv',
      mimeType: 'text/csv',
      buffer: Buffer.from(`${lines.join('\r\n')}\r\n`, 'utf8'),
    });
    await press(main, button);
    // The plain answer of last resort instead of a page or a message screen.
    assert.doesNotMatch(await main.locator('body').innerText(), /^error \[-?\d+\]$/m);
  };
  // The import opens from the data list's button.
  const openImport = async () => {
    await openList(samples);
    await press(main, 's_import');
    await qvo.assertNoMessage(main);
  };
  before(async () => {
    installation = await qvo.startInstallation();
    admin = await qvo.sessionAs(installation, 'admin');
    const frames = await qvo.openFrameSet(admin.page, installation.base);
    main = frames.main;
    tids = Object.fromEntries(
      (await qvo.indexTables(frames.menu)).map((table) => [table.name, table.tid]),
    );
  });
  after(async () => {
    if (admin) await admin.close();
    if (installation) await installation.stop();
  });

  it('exports the checked rows in Shift_JIS and the whole list in UTF-8', async () => {
    await openList(expenses);
    const listed = await listRows(main);
    const ids = Object.keys(listed);
    assert.equal(await main.locator('#hitnum').textContent(), `${ids.length}`, 'not one page');
    const checked = [ids[1], ids[3]];
    for (const id of checked) {
      await main.locator(`input[name="ds_cdbchkid"][value="${id}"]`).check();
    }
    await press(main, 's_export');
    await qvo.assertNoMessage(main);
    await chooseColumns(exportColumns);
    assert.deepEqual(await qvo.visiblePlaceholders(main), []);
    assert.deepEqual(await qvo.brokenImages(main), []);
    await qvo.screenshot(admin.page, 'export-1366x768');

    const download = async (area, charset) => {
      await main.locator('select[name="sv_selarea"]').selectOption(area);
      await main.locator(`input[name="sv_charset"][value="${charset}"]`).check();
      const [file] = await Promise.all([
        admin.page.waitForEvent('download'),
        main.locator('input[name="s_ok"]').click(),
      ]);
      assert.equal(file.suggestedFilename(), 'datasheet.csv');
      return file;
    };
    // A row of the file is its ID and the list's cells, the amount without its unit.
    const header = exportColumns.join(',');
    const fileLine = (id) => {
      const cells = cellsOf(listed[id], exportColumns.slice(1));
      cells[3] = cells[3].replace(/円$/, '');
      return [id, ...cells].join(',');
    };

    const sjis = await downloadedLines(await download('1', 'sjis'), 'shift_jis');
    assert.deepEqual(sjis, [header, ...checked.map(fileLine)]);

    const utf8File = await download('0', 'utf8');
    const bytes = fs.readFileSync(await utf8File.path());
    assert.deepEqual([...bytes.subarray(0, 3)], [0xef, 0xbb, 0xbf], 'no byte order mark');
    const utf8 = await downloadedLines(utf8File, 'utf-8');
    assert.deepEqual(utf8, [byteOrderMark + header, ...ids.map(fileLine)]);
  });

  it('imports new rows and changes the rows named by their ID', async () => {
    await openList(samples);
    const listed = await listRows(main);
    const [changedId, unchangedId] = Object.keys(listed);
    await openImport();
    await chooseColumns(importColumns);
    assert.deepEqual(await qvo.visiblePlaceholders(main), []);
    assert.deepEqual(await qvo.brokenImages(main), []);
    await qvo.screenshot(admin.page, 'import-1366x768');

    await upload(
      [
        byteOrderMark + importColumns.join(','),
        ',"見積書, 第2版",12,2026/12/01,IMP-001',
        '0,"請求書 ""至急""",3,2026-12-03,IMP-002',
        `${changedId},${listed[changedId]['件名']}（改訂）,7,2026/12/24,IMP-003`,
      ],
      's_ok',
    );
    await qvo.assertNoMessage(main);
    assert.equal(await main.locator('#tblname').textContent(), samples);

    const rows = await listRows(main);
    const shown = ['件名', '数量', '期日', '管理番号'];
    assert.deepEqual(cellsOf(rows[changedId], shown), [
      `${listed[changedId]['件名']}（改訂）`,
      '7個',
      '2026/12/24',
      'IMP-003',
    ]);
    assert.deepEqual(rows[unchangedId], listed[unchangedId]);
    const added = Object.keys(rows).filter((id) => !(id in listed));
    assert.deepEqual(added.map((id) => cellsOf(rows[id], shown)).sort(), [
      ['見積書, 第2版', '12個', '2026/12/01', 'IMP-001'],
      ['請求書 "至急"', '3個', '2026/12/03', 'IMP-002'],
    ]);
    samplesListed = rows;
  });

  it('stops at a faulty third line with its line and column and keeps the two before', async () => {
    await openImport();
    assert.deepEqual(await chosenColumns(main), importColumns, 'the columns used are not kept');
    await upload(
      [
        ',検収書,1,2026/12/05,FLT-001',
        ',納品書,2,2026/12/06,FLT-002',
        ',発注書,三,2026/12/07,FLT-003',
        ',契約書,4,2026/12/08,FLT-004',
      ],
      's_ok',
    );
    assert.equal(await main.locator('#msgcode').textContent(), '-1705');
    assert.equal(await main.locator('#msg').textContent(), qvo.catalogueText(-1705));
    assert.equal(
      await main.locator('#msgadd').textContent(),
      '3行目 3列目で取込みを中止しました。それより前の行は取り込まれています。',
    );
    await qvo.screenshot(admin.page, 'import-message-1366x768');
    await openList(samples);
    samplesListed = await listRows(main);
    const codes = Object.values(samplesListed).map((row) => row['管理番号']);
    assert.deepEqual(codes.filter((code) => code.startsWith('FLT')).sort(), ['FLT-001', 'FLT-002']);
  });

  it('lists every faulty line of a check only run and saves nothing', async () => {
    await openImport();
    await upload(
      [
        ',点検表,1,2026/12/10,CHK-001',
        ',点検表,多数,2026/12/10,CHK-002',
        ',点検表,1,2026/12/10,CHK-003',
        ',点検表,1,2026/13/45,CHK-004',
        ',,1,2026/12/10,CHK-005',
      ],
      's_check',
    );
    await qvo.assertNoMessage(main);
    const fault = (line, column, code) =>
      `${line}行目 ${column}列目：${qvo.catalogueText(code)} err[${code}]`;
    assert.deepEqual(await main.locator('#checkresult li').allTextContents(), [
      fault(2, 3, -1705),
      fault(4, 4, -1703),
      fault(5, 2, -1702),
    ]);
    assert.match(await main.locator('#checkresult').textContent(), /問題のある行 3 件/);
    assert.deepEqual(await qvo.visiblePlaceholders(main), []);
    await qvo.screenshot(admin.page, 'import-check-1366x768');

    await openList(samples);
    assert.deepEqual(await listRows(main), samplesListed, 'the check saved rows');
  });

  // The first choice of a radio or list column once failed with -10002: the matched choice
  // was read after its list was gone.
  it('imports the choices of a radio and a list column by label', async () => {
    await openImport();
    await chooseColumns(['優先度', '分類']);
    await upload([',選択肢の確認,5,2026/12/11,SEL-001,高,営業'], 's_ok');
    await qvo.assertNoMessage(main);
    const imported = Object.values(await listRows(main)).find(
      (row) => row['管理番号'] === 'SEL-001',
    );
    assert.deepEqual(cellsOf(imported, ['件名', '優先度', '分類']), ['選択肢の確認', '高', '営業']);
  });
});
