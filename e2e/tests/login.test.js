'use strict';
// The login page as a user meets it: its messages, the focus after a refused login, the lock
// after repeated failures, and the top page and system menu it leads to.

const assert = require('node:assert/strict');
const { after, before, describe, it } = require('node:test');
const qvo = require('../lib/qvo');

describe('login', { timeout: 180000 }, () => {
  let installation;
  let browser;
  before(async () => {
    installation = await qvo.startInstallation();
    browser = await qvo.openBrowser();
  });
  after(async () => {
    if (browser) await browser.close();
    if (installation) await installation.stop();
  });

  // Submits the login form of the page at the server's root.
  async function submit(loginId, password) {
    const { page } = browser;
    await page.goto(`${installation.base}/`);
    await page.fill('input[name="loginid"]', loginId);
    await page.fill('input[name="password"]', password);
    await Promise.all([page.waitForNavigation(), page.click('input[name="s_login"]')]);
  }

  async function message() {
    return (await browser.page.locator('.message').textContent()).trim();
  }

  it('names the product and asks for an empty login id', async () => {
    const { page } = browser;
    await submit('', 'whatever');
    assert.match(await page.title(), /qvocdb/);
    assert.match(await page.locator('h1').innerText(), /qvocdb/);
    assert.equal(await message(), qvo.catalogueText(-10145));
    assert.equal(await page.evaluate(() => document.activeElement.name), 'loginid');
    const fontSize = await page.evaluate(() => getComputedStyle(document.body).fontSize);
    assert.ok(['13px', '14px'].includes(fontSize), fontSize);
    assert.deepEqual(await qvo.visiblePlaceholders(page), []);
  });

  it('answers a wrong password and an unknown login id alike, the focus on the password', async () => {
    const { page } = browser;
    for (const loginId of ['tanaka', 'nosuchuser']) {
      await submit(loginId, 'wrong-password');
      assert.equal(await message(), qvo.catalogueText(-10146), loginId);
      assert.equal(await page.inputValue('input[name="loginid"]'), loginId);
      assert.equal(await page.inputValue('input[name="password"]'), '');
      assert.equal(await page.evaluate(() => document.activeElement.name), 'password', loginId);
    }
    await qvo.screenshot(page, 'login-message');
  });

  it('refuses a login id after five failures, even with the right password', async () => {
    for (let i = 0; i < 5; i += 1) {
      await submit('suzuki', `wrong-${i}`);
      assert.equal(await message(), qvo.catalogueText(-10146), `failure ${i + 1}`);
    }
    await submit('suzuki', installation.password);
    assert.equal(await message(), qvo.catalogueText(-10148));
    const cookies = await browser.context.cookies();
    assert.ok(!cookies.some((cookie) => cookie.name === 'qvosessin'), 'a session was made');
    await qvo.screenshot(browser.page, 'login-locked');
  });

  it('leads an administrator from the top page and the system menu into the frame set', async () => {
    const { page } = browser;
    await submit('sato', installation.password);
    assert.equal(await page.locator('#username').innerText(), qvo.demoUsers.sato.name);
    assert.equal(await page.locator('a[href*="cdbsysdispset"]').count(), 0, 'level 1 sees it');
    await qvo.screenshot(page, 'top');
    await page.goto(`${installation.base}/qvo.exe?pg=sysrmenu`);
    await qvo.screenshot(page, 'sysrmenu');
    await Promise.all([page.waitForNavigation(), page.click('a[href*="cdbsystbllist"]')]);
    const main = page.frame({ name: 'main' });
    assert.ok(main !== null, 'no frame set');
    await main.waitForLoadState();
    assert.match(main.url(), /qvocdb\.exe\?pg=cdbsystbllist&init=1$/);
    await page.goto(`${installation.base}/qvo.exe?cmd=logout`);
  });

  it('answers a user who is no administrator with a styled message for the system menu', async () => {
    const { page } = browser;
    await submit('tanaka', installation.password);
    assert.equal(await page.locator('a[href*="sysrmenu"]').count(), 0);
    await page.goto(`${installation.base}/qvo.exe?pg=sysrmenu`);
    assert.equal((await page.locator('#msg').textContent()).trim(), qvo.catalogueText(-20025));
    assert.doesNotMatch(await page.locator('body').innerText(), /error \[/);
    await qvo.screenshot(page, 'sysrmenu-refused');
    await page.goto(`${installation.base}/qvo.exe?cmd=logout`);
  });
});
