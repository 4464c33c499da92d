'use strict';
// What each demo user sees of the first screens: no "$...$" placeholder on any page, the
// favicon, the headers that keep pages out of caches and frames, the current table marked
// in the index, links only to pages the user may open, and a message screen that shows the
// run's log only to administrators. Screenshots at 1366x768 go to the e2e output folder.

const assert = require('node:assert/strict');
const { after, before, describe, it } = require('node:test');
const qvo = require('../lib/qvo');

const placeholder = /\$[A-Za-z_][A-Za-z0-9_]*\$/g;

// Every page a user reaches from the frame set, with a table expanded and without.
function pagesOf(tid) {
  return [
    'qvocdb.exe',
    'qvocdb.exe?pg=cdbhd',
    'qvocdb.exe?pg=cdbmain&init=1',
    `qvocdb.exe?pg=cdbmain&init=1&sv_c_tid=${tid}&sv_cdbtidxexpand=${tid}`,
    'qvocdb.exe?pg=cdbtidx&init=1',
    `qvocdb.exe?pg=cdbtidx&sv_cdbtidxexpand=${tid}`,
    'qvocdb.exe?pg=nosuchpage',
    'qvocdb.exe?pg=cdbsystbllist&init=1',
    'qvocdb.exe?pg=cdbsysdispset&init=1',
    'qvo.exe',
    'qvo.exe?pg=sysrmenu',
  ];
}

async function text(answer) {
  return new TextDecoder('shift_jis').decode(await answer.body());
}

describe('the look of the first screens', { timeout: 240000 }, () => {
  let installation;
  before(async () => {
    installation = await qvo.startInstallation();
  });
  after(async () => {
    if (installation) await installation.stop();
  });

  for (const login of ['admin', 'sato', 'tanaka', 'suzuki']) {
    const { administrator, level } = qvo.demoUsers[login];
    describe(login, () => {
      let browser;
      let frames;
      before(async () => {
        browser = await qvo.sessionAs(installation, login);
        frames = await qvo.openFrameSet(browser.page, installation.base);
      });
      after(async () => {
        if (browser) await browser.close();
      });

      it('leaves no placeholder on any page and keeps its pages out of caches and frames', async () => {
        await qvo.screenshot(browser.page, `look-frameset-${login}`);
        const [first] = await qvo.indexTables(frames.menu);
        assert.ok(first, 'no table in the index');
        for (const page of pagesOf(first.tid)) {
          const answer = await browser.page.request.get(`${installation.base}/${page}`, {
            maxRedirects: 0,
          });
          const headers = answer.headers();
          assert.equal(headers['x-frame-options'], 'SAMEORIGIN', page);
          assert.equal(headers['x-content-type-options'], 'nosniff', page);
          if (answer.status() !== 200) continue;
          assert.equal(headers['cache-control'], 'no-store', page);
          assert.deepEqual((await text(answer)).match(placeholder) || [], [], page);
        }
      });

      it('opens the index with one init=1', async () => {
        const menu = new URL(frames.menu.url());
        assert.deepEqual(menu.searchParams.getAll('init'), ['1'], menu.href);
      });

      it('shows the display settings link only to a full administrator', async () => {
        const links = (frame) => frame.locator('a[href*="pg=cdbsysdispset"]').count();
        const expected = level === '2' ? 1 : 0;
        assert.equal(await links(frames.head), expected, 'head bar');
        assert.equal(await links(frames.main), expected, 'main pane');
        if (administrator) {
          assert.equal(await frames.head.locator('a[href*="pg=cdbsystbllist"]').count(), 1);
        }
      });

      it('loads the favicon on every pane', async () => {
        for (const frame of [browser.page.mainFrame(), frames.head, frames.menu, frames.main]) {
          const href = await frame.locator('link[rel="icon"]').getAttribute('href');
          const icon = await browser.page.request.get(new URL(href, frame.url()).href);
          assert.equal(icon.status(), 200, href);
          assert.equal(icon.headers()['content-type'], 'image/png', href);
        }
      });

      it('shows the run\'s log on the message screen only to administrators', async () => {
        const page = await browser.context.newPage();
        try {
          await page.goto(`${installation.base}/qvocdb.exe?pg=nosuchpage`);
          await qvo.screenshot(page, `look-message-${login}`);
          assert.equal((await page.locator('#msg').textContent()).trim(), qvo.catalogueText(-10110));
          assert.equal(await page.locator('#msgcode').textContent(), '-10110');
          assert.match(await page.locator('#msgtime').textContent(), /^\d{4}\/\d\d\/\d\d \d\d:\d\d:\d\d$/);
          assert.equal(await page.locator('#detailbtn').isVisible(), administrator, 'detail button');
          const detail = await page.locator('#detail').textContent();
          assert.equal(detail.includes('cmd=[nosuchpage]'), administrator, detail);
        } finally {
          await page.close();
        }
      });
    });
  }

  it('highlights the expanded table as the current one', async () => {
    const browser = await qvo.sessionAs(installation, 'admin');
    try {
      const frames = await qvo.openFrameSet(browser.page, installation.base);
      const [first, second] = await qvo.indexTables(frames.menu);
      await Promise.all([
        frames.menu.waitForNavigation(),
        frames.menu.locator(`[data-tid="${first.tid}"] a.folder`).click(),
      ]);
      await qvo.screenshot(browser.page, 'look-index-expanded');
      const row = (tid) => frames.menu.locator(`tr[data-tid="${tid}"]`);
      assert.equal(await row(first.tid).getAttribute('aria-current'), 'true');
      assert.equal(await row(second.tid).getAttribute('aria-current'), null);
      const shade = (tid) =>
        row(tid).locator('td.name').evaluate((cell) => getComputedStyle(cell).backgroundColor);
      const current = await shade(first.tid);
      assert.notEqual(current, await shade(second.tid));
      assert.notEqual(current, 'rgba(0, 0, 0, 0)');
      // The body text is at least 13 px in every pane.
      for (const frame of [frames.head, frames.menu, frames.main]) {
        const size = await frame.locator('body').evaluate((body) => getComputedStyle(body).fontSize);
        assert.ok(parseFloat(size) >= 13, `${frame.name()}: ${size}`);
      }
    } finally {
      await browser.close();
    }
  });
});
