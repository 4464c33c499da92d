'use strict';
// Markup in a value never becomes markup of the page: a login id that would close its
// attribute and add an event handler, and a stored table name holding a tag, as a browser
// shows them.

const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { after, before, describe, it } = require('node:test');
const qvo = require('../lib/qvo');

// Sets a column of the installation's SQLite database directly, as a stored value that no
// screen of this program wrote.
function updateDatabase(home, sql) {
  const app = fs.readFileSync(path.join(home, 'qvodata', 'app'), 'latin1');
  const name = (app.match(/^dbname=(.*)$/m) || [])[1];
  assert.ok(name, 'no dbname in the configuration');
  const file = path.isAbsolute(name) ? name : path.join(home, 'qvodata', name);
  const run = spawnSync('sqlite3', [file, sql], { encoding: 'utf8' });
  assert.equal(run.status, 0, run.stderr);
}

// Script that ran shows as the window flag or as a dialog; both are recorded.
function watchForScript(page) {
  const dialogs = [];
  page.on('dialog', async (dialog) => {
    dialogs.push(dialog.message());
    await dialog.dismiss();
  });
  return dialogs;
}

async function ranScript(frame) {
  await frame.waitForTimeout(300);
  return frame.evaluate(() => window.__xss !== undefined);
}

describe('escaping', { timeout: 180000 }, () => {
  let installation;
  before(async () => {
    installation = await qvo.startInstallation();
  });
  after(async () => {
    if (installation) await installation.stop();
  });

  // "\u0081" goes out as the byte 0x81, a Shift_JIS lead byte, through a windows-1252 form;
  // the page shows it, alone before an ASCII character, as U+FFFD.
  const loginIds = [
    'x" autofocus onfocus="window.__xss=1',
    '<img src=x onerror=alert(window.__xss=1)>',
    '\u0081" autofocus onfocus="window.__xss=1',
    "\u0081' onmouseover='window.__xss=1",
  ];

  for (const sent of loginIds) {
    const shown = sent.replace('\u0081', '\ufffd');
    const label = JSON.stringify(sent).replace('\u0081', '<0x81>');
    it(`shows the login id ${label} as text after a refused login`, async () => {
      const browser = await qvo.openBrowser();
      try {
        const { page } = browser;
        const dialogs = watchForScript(page);
        await page.goto(`${installation.base}/`);
        await Promise.all([
          page.waitForNavigation(),
          page.evaluate((loginId) => {
            const form = document.createElement('form');
            form.method = 'post';
            form.action = 'qvo.exe';
            form.acceptCharset = 'windows-1252';
            const fields = { loginid: loginId, password: 'wrong', s_login: 'login' };
            for (const [name, value] of Object.entries(fields)) {
              const input = document.createElement('input');
              input.type = 'hidden';
              input.name = name;
              input.value = value;
              form.appendChild(input);
            }
            document.body.appendChild(form);
            form.submit();
          }, sent),
        ]);
        const field = page.locator('input[name="loginid"]');
        assert.equal(await field.inputValue(), shown);
        const handlers = await field.evaluate((input) =>
          input.getAttributeNames().filter((attribute) => attribute.startsWith('on')),
        );
        assert.deepEqual(handlers, []);
        await field.hover();
        assert.equal(await page.locator('img[src="x"]').count(), 0);
        assert.equal(await ranScript(page), false);
        assert.deepEqual(dialogs, []);
      } finally {
        await browser.close();
      }
    });
  }

  it('shows a stored table name holding a tag as text in the index', async () => {
    const browser = await qvo.sessionAs(installation, 'admin');
    try {
      const { page } = browser;
      const dialogs = watchForScript(page);
      const { menu } = await qvo.openFrameSet(page, installation.base);
      const [first] = await qvo.indexTables(menu);
      assert.ok(first, 'the demo has no table');
      const name = '<svg onload=alert(1)>';  // 21 bytes: the index shows it whole
      updateDatabase(
        installation.home,
        `UPDATE QUVOTM_TABLE SET NAME='${name}' WHERE TABLE_ID='${first.tid}'`,
      );
      const frames = await qvo.openFrameSet(page, installation.base);
      const tables = await qvo.indexTables(frames.menu);
      assert.equal(tables.find((table) => table.tid === first.tid).name, name);
      assert.equal(await frames.menu.locator('svg').count(), 0);
      assert.equal(await ranScript(frames.menu), false);
      assert.deepEqual(dialogs, []);
      await qvo.screenshot(page, 'escaping-index');
    } finally {
      await browser.close();
    }
  });
});
