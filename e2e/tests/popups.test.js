'use strict';
// The selection pop-ups of the entry form as its users work with them, in the demo table that
// has a user and an attachment column: a user chosen from a group and saved with the row;
// files added and removed in the attachment pop-up, discarded by back and kept by OK, their
// picture's thumbnail in the list delivering the file's bytes; and a file replaced by one of
// the same name after the confirmation. Screenshots at 1366x768 go to the e2e output folder.

const assert = require('node:assert/strict');
const zlib = require('node:zlib');
const { after, before, describe, it } = require('node:test');
const qvo = require('../lib/qvo');

const samples = '全項目サンプル';
const userCaption = '担当ユーザー';
const filesCaption = '添付資料';
const mustCaption = '件名';
const uniqueCaption = '管理番号';
const chosenUser = qvo.demoUsers.tanaka.name;

// A real PNG picture of one colour, small enough to need no scaling for its thumbnail.
function png(width, height, colour) {
  const chunk = (type, data) => {
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(zlib.crc32(body));
    return Buffer.concat([length, body, crc]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.writeUInt8(8, 8); // bits per sample
  header.writeUInt8(2, 9); // RGB
  // Each line of pixels starts with its filter type, 0 (none).
  const line = Buffer.concat([Buffer.from([0]), Buffer.alloc(width * 3, Buffer.from(colour))]);
  const pixels = Buffer.concat(Array.from({ length: height }, () => line));
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(pixels)),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

const file = (name, buffer, mimeType) => ({ name, mimeType, buffer });
const picture = file('写真.png', png(24, 16, [200, 40, 40]), 'image/png');
const notes = file('memo.txt', Buffer.from('打ち合わせメモ\n'), 'text/plain');
const report = file('report.txt', Buffer.from('report, first draft\n'), 'text/plain');

// Screenshots of a pop-up as its window shows it and at 1366x768.
async function popupScreenshots(popup, name) {
  await qvo.screenshot(popup, `${name}-window`);
  const size = popup.viewportSize();
  await popup.setViewportSize({ width: 1366, height: 768 });
  await qvo.screenshot(popup, `${name}-1366x768`);
  await popup.setViewportSize(size);
}

// Runs an action that loads a new document into the frame or page and waits for it.
async function follow(frame, action) {
  await Promise.all([frame.waitForNavigation(), action()]);
}

// The row of a caption in the entry form.
function formRow(frame, caption) {
  return frame
    .locator('table.form tr')
    .filter({ has: frame.locator('td.l font.l', { hasText: new RegExp(`^${caption}$`) }) });
}

// The rows of the data list: [{ id, cells: { caption: text }, images: { caption: images } }],
// each image as { src, loaded }.
function listRows(frame) {
  return frame.locator('table.grid').evaluate((grid) => {
    const captions = [...grid.querySelectorAll('a.lt')].map((a) => a.textContent.trim());
    return [...grid.querySelectorAll('tr')]
      .filter((row) => row.querySelector('[name="ds_cdbchkid"]'))
      .map((row) => {
        const cells = [...row.children].slice(-captions.length);
        return {
          id: row.querySelector('[name="ds_cdbchkid"]').value,
          cells: Object.fromEntries(captions.map((c, i) => [c, cells[i].textContent.trim()])),
          images: Object.fromEntries(
            captions.map((c, i) => [
              c,
              [...cells[i].querySelectorAll('img')].map((img) => ({
                src: img.src,
                loaded: img.complete && img.naturalWidth > 0,
              })),
            ]),
          ),
        };
      });
  });
}

describe('the selection pop-ups of the entry form', { timeout: 300000 }, () => {
  let installation;
  let tid;
  let admin;
  let main;
  let serial = 0;

  const listUrl = () => `${installation.base}/qvocdb.exe?pg=cdbdatalist&init=1&sv_c_tid=${tid}`;
  const press = async (frame, name) => {
    await follow(frame, () => frame.locator(`input[name="${name}"]`).click());
    await qvo.assertNoMessage(frame);
  };
  const openNewRow = async () => {
    await main.goto(listUrl());
    await press(main, 's_new');
  };
  // Opens the pop-up of a column through its button and waits for its page.
  const openPopup = async (caption) => {
    const [popup] = await Promise.all([
      admin.context.waitForEvent('page'),
      formRow(main, caption).locator('input[name^="s_sv_"]').click(),
    ]);
    await popup.waitForURL(/qvocdb\.exe/);
    await popup.waitForLoadState();
    await qvo.assertNoMessage(popup);
    return popup;
  };
  // Presses OK or back in a pop-up: the form shows again in the main frame and the pop-up
  // closes itself.
  const leavePopup = async (popup, name) => {
    const closed = popup.waitForEvent('close');
    await follow(main, () => popup.locator(`input[name="${name}"]`).click());
    await closed;
    await qvo.assertNoMessage(main);
  };
  const attachedNames = (popup) =>
    popup.locator('table.files tbody tr td:nth-child(2)').allTextContents();
  const attach = async (popup, files) => {
    for (const one of files) {
      await popup.locator('input[name="attach"]').setInputFiles(one);
      await press(popup, 's_add');
    }
  };
  // Fills the must and the unique column, saves the new row and returns its line of the list.
  const saveNewRow = async (subject) => {
    serial += 1;
    const number = `PU-${String(serial).padStart(4, '0')}`;
    await formRow(main, mustCaption).locator('input[type="text"], textarea').fill(subject);
    await formRow(main, uniqueCaption).locator('input[type="text"]').fill(number);
    await press(main, 's_ok');
    await main.goto(listUrl());
    const saved = (await listRows(main)).filter((row) => row.cells[uniqueCaption] === number);
    assert.equal(saved.length, 1, `${number} is not listed once`);
    return saved[0];
  };
  // The bytes a URL delivers to the browser's session.
  const download = async (url) =>
    Buffer.from(
      await main.evaluate(async (address) => {
        const answer = await fetch(address);
        if (!answer.ok) throw new Error(`${address} answered ${answer.status}`);
        return [...new Uint8Array(await answer.arrayBuffer())];
      }, url),
    );

  // The list line shows the one picture as a thumbnail whose URL delivers the picture's bytes.
  const assertThumbnail = async (line, image) => {
    const images = line.images[filesCaption];
    const thumbnails = images.filter(({ src }) => /qvorefer\.exe\?fp=/.test(src));
    assert.equal(thumbnails.length, 1, JSON.stringify(images));
    assert.ok(thumbnails[0].loaded, 'the thumbnail does not show');
    const bytes = await download(thumbnails[0].src);
    assert.ok(bytes.equals(image.buffer), 'the thumbnail delivers other bytes');
  };

  before(async () => {
    installation = await qvo.startInstallation();
    admin = await qvo.sessionAs(installation, 'admin');
    const frames = await qvo.openFrameSet(admin.page, installation.base);
    main = frames.main;
    tid = (await qvo.indexTables(frames.menu)).find((table) => table.name === samples).tid;
  });
  after(async () => {
    if (admin) await admin.close();
    if (installation) await installation.stop();
  });

  it('chooses a user of a group and saves it with the row', async () => {
    await openNewRow();
    const popup = await openPopup(userCaption);
    assert.deepEqual(await qvo.visiblePlaceholders(popup), []);
    assert.equal(await popup.locator('#colnm').textContent(), userCaption);
    await follow(popup, () => popup.locator('select[name="ds_gid"]').selectOption('all'));
    await popup.locator('select[name="uid"]').selectOption({ label: chosenUser });
    await popupScreenshots(popup, 'popup-user');
    await press(popup, 's_seladd');
    const chosen = popup.locator('select[name="selid"] option');
    assert.deepEqual(await chosen.allTextContents(), [chosenUser]);
    const chosenId = await chosen.getAttribute('value');
    await leavePopup(popup, 's_ok');

    assert.match(await formRow(main, userCaption).innerText(), new RegExp(chosenUser));
    const saved = await saveNewRow('担当者つきの行');
    // The column stores the user's id; only a following column would receive the name.
    assert.equal(saved.cells[userCaption], chosenId);
  });

  it('keeps files on OK, not on back, and lists the picture as a thumbnail', async () => {
    await openNewRow();
    const untouched = await formRow(main, filesCaption).innerHTML();
    let popup = await openPopup(filesCaption);
    assert.deepEqual(await qvo.visiblePlaceholders(popup), []);
    await popupScreenshots(popup, 'popup-attach-empty');
    await attach(popup, [notes, report]);
    assert.deepEqual(await attachedNames(popup), [notes.name, report.name]);
    await popup.locator('table.files tr', { hasText: notes.name }).locator('input').check();
    await press(popup, 's_del');
    assert.deepEqual(await attachedNames(popup), [report.name]);
    await leavePopup(popup, 's_back');
    assert.equal(await formRow(main, filesCaption).innerHTML(), untouched);

    popup = await openPopup(filesCaption);
    assert.deepEqual(await attachedNames(popup), [], 'the discarded files are back');
    await attach(popup, [picture, notes]);
    assert.deepEqual(await attachedNames(popup), [picture.name, notes.name]);
    await popupScreenshots(popup, 'popup-attach');
    await leavePopup(popup, 's_ok');
    const shown = await formRow(main, filesCaption).innerText();
    for (const one of [picture, notes]) assert.match(shown, new RegExp(one.name));

    const saved = await saveNewRow('添付つきの行');
    await assertThumbnail(saved, picture);
  });

  it('replaces a file of the same name after the confirmation', async () => {
    await openNewRow();
    const popup = await openPopup(filesCaption);
    await attach(popup, [picture]);
    const revised = { ...picture, buffer: png(12, 30, [30, 90, 200]) };
    await popup.locator('input[name="attach"]').setInputFiles(revised);
    await follow(popup, () => popup.locator('input[name="s_add"]').click());
    await popupScreenshots(popup, 'popup-attach-replace-confirmation');
    const confirm = popup.locator('input[name="s_confirm"]');
    assert.equal(await confirm.count(), 1, 'no confirmation');
    await press(popup, 's_confirm');
    assert.deepEqual(await attachedNames(popup), [picture.name]);
    await leavePopup(popup, 's_ok');
    assert.match(await formRow(main, filesCaption).innerText(), new RegExp(picture.name));
    await assertThumbnail(await saveNewRow('差し替えた行'), revised);
  });
});
