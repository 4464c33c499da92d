'use strict';
// Requests a user can type or be lured into: an unknown page name answers with the message
// screen, and a crafted "frmmain" never takes the main pane out of the installation.

const assert = require('node:assert/strict');
const { after, before, describe, it } = require('node:test');
const qvo = require('../lib/qvo');

// The web server refuses line breaks in the URL, so those cases are posted.
const frmmainCases = [
  { what: 'a full URL', value: 'http://example.com/' },
  { what: 'a scheme-relative URL', value: '//example.com/qvocdb.exe' },
  { what: 'a line break', value: 'pg=cdbmain\r\nLocation: http://example.com/', post: true },
  {
    what: 'a quote that ends the attribute',
    value: 'pg=cdbmain" onload="document.title=\'injected\'',
  },
];

describe('requests of the user', { timeout: 120000 }, () => {
  let installation;
  let browser;
  before(async () => {
    installation = await qvo.startInstallation();
    browser = await qvo.sessionAs(installation, 'admin');
  });
  after(async () => {
    if (browser) await browser.close();
    if (installation) await installation.stop();
  });

  it('answers an unknown page name with the message screen and its catalogue text', async () => {
    const { page } = browser;
    const answer = await page.goto(`${installation.base}/qvocdb.exe?pg=nosuchpage`);
    await qvo.screenshot(page, 'message');
    assert.equal(answer.status(), 200);
    assert.equal(await page.evaluate(() => document.characterSet), 'Shift_JIS');
    assert.equal((await page.locator('#msg').textContent()).trim(), qvo.catalogueText(-10110));
    assert.ok(await page.locator('#msg').isVisible(), 'the message is hidden');
    const text = await page.locator('body').innerText();
    assert.doesNotMatch(text, /\[[A-Za-z0-9_.]+:[0-9]+\]/, 'log lines are shown to the user');
    assert.deepEqual(await qvo.visiblePlaceholders(page), []);
    assert.deepEqual(await qvo.brokenImages(page), []);
  });

  for (const { what, value, post } of frmmainCases) {
    it(`keeps the main pane inside the installation for frmmain with ${what}`, async () => {
      const { page, requests } = browser;
      const first = requests.length;
      const frames = await qvo.openFrameSet(
        page,
        installation.base,
        post ? { form: { frmmain: value } } : { query: `?frmmain=${encodeURIComponent(value)}` },
      );
      const frame = page.locator('frame[name="main"]');
      const src = await frame.getAttribute('src');
      assert.match(src, /^qvocdb\.exe\?/, `src="${src}"`);
      assert.doesNotMatch(src, /[\r\n]/, `src="${src}"`);
      const attributes = await frame.evaluate((element) => element.getAttributeNames());
      assert.ok(!attributes.includes('onload'), `attributes ${attributes}`);
      assert.notEqual(await page.title(), 'injected');
      assert.equal(page.mainFrame().childFrames().length, 3);

      const url = new URL(frames.main.url());
      assert.equal(url.origin, installation.base, frames.main.url());
      assert.equal(url.pathname, '/qvocdb.exe', frames.main.url());
      const outside = requests
        .slice(first)
        .filter((request) => new URL(request).origin !== installation.base);
      assert.deepEqual(outside, [], 'requests that left the installation');
    });
  }
});
