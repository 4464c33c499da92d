'use strict';
// Searching a table and keeping searches as saved views, as a user works with them in the demo
// table that has a column of every type: a partial text and a date range narrow the list, the
// back button returns to the form with the values kept; a view is saved, found under its table
// in the index and opened there, one of its conditions changed, two views reordered and one
// deleted after the confirmation. Screenshots at 1366x768 go to the e2e output folder.

const assert = require('node:assert/strict');
const { after, before, describe, it } = require('node:test');
const qvo = require('../lib/qvo');

const samples = '全項目サンプル';
const demoView = '優先度が高';
const savedView = '会議の予定';

// Runs an action that loads a new document into the frame and waits for it.
async function follow(frame, action) {
  await Promise.all([frame.waitForNavigation(), action()]);
}

// The field cell of a caption in a form of fields (entry, search, view entry).
function fieldCell(frame, caption) {
  return frame
    .locator('table.form tr')
    .filter({ has: frame.locator('td.l', { hasText: new RegExp(`^${caption}`) }) })
    .locator('td')
    .nth(1);
}

// The 件名 of every row of the data list and the hit count.
function listSubjects(frame) {
  return frame.locator('body').evaluate((body) => {
    const grid = body.querySelector('table.grid');
    const captions = [...grid.querySelectorAll('a.lt')].map((a) => a.textContent.trim());
    const column = captions.indexOf('件名');
    const rows = [...grid.querySelectorAll('tr')].filter((row) =>
      row.querySelector('[name="ds_cdbchkid"]'),
    );
    const hits = body.innerText.match(/([\d,]+)\s*件/);
    return {
      hits: hits ? Number(hits[1].replace(/,/g, '')) : null,
      subjects: rows.map((row) => {
        const cells = [...row.children].slice(-captions.length);
        return cells[column].textContent.trim();
      }),
    };
  });
}

// The saved views of the view list in their order: [{ id, name }].
function viewRows(frame) {
  return frame.locator('table.grid tr').evaluateAll((rows) =>
    rows
      .filter((row) => row.querySelector('input[name="ds_ID"]'))
      .map((row) => ({
        id: row.querySelector('input[name="ds_ID"]').value,
        name: row.children[1].textContent.trim(),
      })),
  );
}

describe('searching and saved views', { timeout: 300000 }, () => {
  let installation;
  let session;
  let frames;
  let main;
  let tid;
  let savedId;

  const press = async (frame, name) => {
    await follow(frame, () => frame.locator(`input[name="${name}"]`).first().click());
  };
  const openList = async () => {
    await main.goto(`${installation.base}/qvocdb.exe?pg=cdbdatalist&init=1&sv_c_tid=${tid}`);
    await qvo.assertNoMessage(main);
  };
  const openViewList = async () => {
    await main.goto(`${installation.base}/qvocdb.exe?pg=cdbviewlist&sv_c_tid=${tid}&sv_row=0`);
    await qvo.assertNoMessage(main);
    return viewRows(main);
  };
  // Sets a date field group (year typed, month and day picked) of a cell: 0 start, 1 end.
  const fillDate = async (cell, group, [year, month, day]) => {
    await cell.locator('input[type="text"]').nth(group).fill(year);
    await cell.locator('select').nth(group * 2).selectOption(month);
    await cell.locator('select').nth(group * 2 + 1).selectOption(day);
  };
  const dateOf = async (cell, group) => [
    await cell.locator('input[type="text"]').nth(group).inputValue(),
    await cell.locator('select').nth(group * 2).inputValue(),
    await cell.locator('select').nth(group * 2 + 1).inputValue(),
  ];

  before(async () => {
    installation = await qvo.startInstallation();
    session = await qvo.sessionAs(installation, 'admin');
    frames = await qvo.openFrameSet(session.page, installation.base);
    main = frames.main;
    tid = (await qvo.indexTables(frames.menu)).find((table) => table.name === samples).tid;
  });
  after(async () => {
    if (session) await session.close();
    if (installation) await installation.stop();
  });

  it('finds rows by a partial text and a date range, and back shows the values', async () => {
    await openList();
    // The day of the launch, read from its entry form.
    const launch = main.locator('table.grid tr', { hasText: '新製品の発表会' });
    await follow(main, () => launch.locator('a', { hasText: '編集' }).click());
    const day = await dateOf(fieldCell(main, '期日'), 0);
    assert.match(day.join(''), /^\d{8}$/);

    await openList();
    await press(main, 's_search');
    await qvo.assertNoMessage(main);
    assert.equal(await main.locator('input[type="password"]').count(), 0);
    assert.deepEqual(await qvo.visiblePlaceholders(main), []);
    // "会" is in two subjects; the date range keeps the launch alone.
    await fieldCell(main, '件名').locator('input[type="text"]').fill('会');
    await fillDate(fieldCell(main, '期日'), 0, day);
    await fillDate(fieldCell(main, '期日'), 1, day);
    await qvo.screenshot(session.page, 'search-1366x768');
    await press(main, 's_ok');
    await qvo.assertNoMessage(main);
    assert.deepEqual(await listSubjects(main), { hits: 1, subjects: ['新製品の発表会'] });

    await press(main, 's_back');
    await qvo.assertNoMessage(main);
    assert.equal(await fieldCell(main, '件名').locator('input[type="text"]').inputValue(), '会');
    assert.deepEqual(await dateOf(fieldCell(main, '期日'), 0), day);
    assert.deepEqual(await dateOf(fieldCell(main, '期日'), 1), day);
  });

  it('saves a search as a view that the index lists under its table', async () => {
    await openList();
    await follow(main, () => main.locator('a.viewlist').click());
    await qvo.assertNoMessage(main);
    assert.deepEqual(
      (await viewRows(main)).map((view) => view.name),
      [demoView],
    );
    await press(main, 's_new');
    await qvo.assertNoMessage(main);
    await main.locator('input[name="sv_NOTE"]').fill(savedView);
    await fieldCell(main, '件名').locator('input[type="text"]').fill('会議');
    assert.deepEqual(await qvo.visiblePlaceholders(main), []);
    await qvo.screenshot(session.page, 'viewentry-1366x768');
    await press(main, 's_ok');
    await qvo.assertNoMessage(main);
    const views = await viewRows(main);
    assert.deepEqual(
      views.map((view) => view.name),
      [demoView, savedView],
    );
    savedId = views[1].id;

    await frames.menu.goto(`${installation.base}/qvocdb.exe?pg=cdbtidx&sv_cdbtidxexpand=${tid}`);
    const listed = (await qvo.indexViews(frames.menu)).find((view) => view.name === savedView);
    assert.ok(listed, 'the view is not in the index');
    await follow(main, () => frames.menu.locator('a.view', { hasText: savedView }).click());
    await qvo.assertNoMessage(main);
    assert.deepEqual(await listSubjects(main), { hits: 1, subjects: ['取引先との定例会議'] });
  });

  it('changes one condition of a saved view', async () => {
    await openViewList();
    const row = main.locator('table.grid tr', { has: main.locator(`[value="${savedId}"]`) });
    await follow(main, () => row.locator('a', { hasText: '編集' }).click());
    await qvo.assertNoMessage(main);
    assert.equal(await main.locator('input[name="sv_NOTE"]').inputValue(), savedView);
    const subject = fieldCell(main, '件名').locator('input[type="text"]');
    assert.equal(await subject.inputValue(), '会議');
    await subject.fill('発表');
    await press(main, 's_ok');
    await qvo.assertNoMessage(main);
    await main.goto(
      `${installation.base}/qvocdb.exe?pg=cdbdatalist&sv_c_tid=${tid}&sv_vid_sel=` +
        `&sv_vid_whe=${savedId}&init=1`,
    );
    assert.deepEqual(await listSubjects(main), { hits: 1, subjects: ['新製品の発表会'] });
  });

  it('reorders two views', async () => {
    await openViewList();
    await main.locator(`input[name="ds_ID"][value="${savedId}"]`).check();
    await press(main, 's_up');
    await qvo.assertNoMessage(main);
    assert.deepEqual(
      (await viewRows(main)).map((view) => view.name),
      [savedView, demoView],
    );
    await qvo.screenshot(session.page, 'viewlist-1366x768');
  });

  it('deletes a view only after the confirmation', async () => {
    await openViewList();
    await main.locator(`input[name="ds_ID"][value="${savedId}"]`).check();
    await press(main, 's_del');
    assert.equal(await main.locator('input[name="s_confirm"]').count(), 1, 'no confirmation');
    assert.equal((await openViewList()).length, 2, 'deleted before the confirmation');
    await main.locator(`input[name="ds_ID"][value="${savedId}"]`).check();
    await press(main, 's_del');
    await press(main, 's_confirm');
    await qvo.assertNoMessage(main);
    assert.deepEqual(
      (await viewRows(main)).map((view) => view.name),
      [demoView],
    );
  });
});
