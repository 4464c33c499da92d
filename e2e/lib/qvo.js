'use strict';
// Shared by the browser tests: a fresh demo installation served by `qvoctl serve` on a free
// loopback port, headless chromium sessions logged in through qvo.exe's own form, and the
// screenshots and catalogue texts the tests compare against. Everything started here is
// stopped by stop() or, failing that, when the test process exits.

const { spawn, spawnSync } = require('node:child_process');
const crypto = require('node:crypto');
const fs = require('node:fs');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require('playwright-core');

const repoDir = path.resolve(__dirname, '..', '..');
const binDir = path.resolve(process.env.QVO_BIN || path.join(repoDir, 'build', 'bin'));
const outDir = path.resolve(process.env.E2E_OUT || path.join(repoDir, 'build', 'e2e-output'));
const chromiumPath = process.env.CHROMIUM || '/usr/bin/chromium';

// Ordinary users of the demo installation; they share the administrator's password.
// `level` is the user's administration level ("2" full, "1" table administrator).
const demoUsers = {
  admin: { name: 'admin', administrator: true, level: '2' },
  sato: { name: '佐藤 健', administrator: true, level: '1' },
  tanaka: { name: '田中 一郎', administrator: false, level: '0' },
  suzuki: { name: '鈴木 花子', administrator: false, level: '0' },
};

const running = new Set();
function stopAllNow() {
  for (const child of running) child.kill('SIGKILL');
}
process.on('exit', stopAllNow);
for (const signal of ['SIGINT', 'SIGTERM']) {
  process.on(signal, () => {
    stopAllNow();
    process.exit(128 + os.constants.signals[signal]);
  });
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function waitForServer(base, child, logFile) {
  const deadline = Date.now() + 15000;
  while (Date.now() < deadline) {
    if (child.exitCode !== null) {
      throw new Error(`qvoctl serve ended: ${fs.readFileSync(logFile, 'utf8')}`);
    }
    try {
      const answer = await fetch(`${base}/qvoimg/`);
      await answer.arrayBuffer();
      return;
    } catch {
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }
  throw new Error(`no answer from ${base} within 15 s`);
}

// Creates a demo installation with an administrator and serves it. Returns
// { base, home, password, stop }; stop() ends the server and removes the installation.
async function startInstallation() {
  const qvoctl = path.join(binDir, 'qvoctl');
  if (!fs.existsSync(qvoctl)) throw new Error(`${qvoctl} is not built (set QVO_BIN)`);
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'qvo-e2e-'));
  const home = path.join(work, 'home');
  const password = `e2e-${crypto.randomBytes(6).toString('hex')}`;
  let child = null;
  const stop = async () => {
    if (child !== null && child.exitCode === null) {
      const ended = new Promise((resolve) => child.once('exit', resolve));
      child.kill('SIGTERM');
      await ended;
    }
    if (child !== null) running.delete(child);
    fs.rmSync(work, { recursive: true, force: true });
  };
  try {
    const init = spawnSync(qvoctl, ['init', home, '--admin', `admin:${password}`, '--demo'], {
      stdio: ['ignore', 'ignore', 'pipe'],
      encoding: 'utf8',
    });
    if (init.status !== 0) throw new Error(`qvoctl init failed: ${init.stderr}`);
    const port = await freePort();
    const logFile = path.join(work, 'serve.log');
    const log = fs.openSync(logFile, 'w');
    // The server gets SIGTERM when this process dies, even when it is killed outright.
    child = spawn('setpriv', ['--pdeathsig', 'TERM', qvoctl, 'serve', home, '--port', `${port}`], {
      stdio: ['ignore', log, log],
    });
    fs.closeSync(log);
    running.add(child);
    const base = `http://127.0.0.1:${port}`;
    await waitForServer(base, child, logFile);
    return { base, home, password, stop };
  } catch (error) {
    await stop();
    throw error;
  }
}

// Adds an ordinary user with the installation's password and no group through `qvoctl user
// add`; returns the new user's id.
function addUser(installation, loginId, name) {
  const added = spawnSync(
    path.join(binDir, 'qvoctl'),
    ['user', 'add', installation.home, '--login', loginId, '--password-file', '-', '--name', name],
    { input: `${installation.password}\n`, encoding: 'utf8' },
  );
  const id = added.status === 0 && added.stdout.match(/\(([0-9a-z]+)\)\s*$/);
  if (!id) throw new Error(`qvoctl user add ${loginId} failed: ${added.stderr}`);
  return id[1];
}

// Runs SQL statements on the database of a SQLite installation, for settings no screen or
// command makes yet; returns what sqlite3 prints.
function sqlite(installation, statements) {
  const database = path.join(installation.home, 'qvodata', 'qvocdb.sqlite');
  const run = spawnSync('sqlite3', ['-bail', database], { input: statements, encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`sqlite3 failed: ${run.stderr}`);
  return run.stdout;
}

// A headless chromium with a fresh profile that can reach nothing but the loopback address.
// Every request URL is recorded in `requests`. Returns { context, page, requests, close }.
async function openBrowser() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'qvo-e2e-profile-'));
  let context;
  try {
    context = await chromium.launchPersistentContext(profile, {
      executablePath: chromiumPath,
      headless: true,
      viewport: { width: 1366, height: 768 },
      args: [
        '--headless',
        '--no-sandbox',
        '--disable-gpu',
        '--disable-quic',
        '--no-first-run',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
        '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1, EXCLUDE localhost',
      ],
    });
  } catch (error) {
    fs.rmSync(profile, { recursive: true, force: true });
    throw error;
  }
  context.setDefaultTimeout(15000);
  const requests = [];
  context.on('request', (request) => requests.push(request.url()));
  const page = context.pages()[0] || (await context.newPage());
  const close = async () => {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return { context, page, requests, close };
}

// Logs in through the login form at the server's root and waits for the top page.
async function login(page, base, loginId, password) {
  await page.goto(`${base}/`);
  await page.fill('input[name="loginid"]', loginId);
  await page.fill('input[name="password"]', password);
  await Promise.all([page.waitForNavigation(), page.click('input[name="s_login"]')]);
  if ((await page.locator('a[href="qvocdb.exe"]').count()) === 0) {
    throw new Error(`login as ${loginId} did not reach the top page: ${page.url()}`);
  }
}

// A browser logged in as one of the demo users. Returns what openBrowser returns.
async function sessionAs(installation, loginId) {
  const browser = await openBrowser();
  try {
    await login(browser.page, installation.base, loginId, installation.password);
  } catch (error) {
    await browser.close();
    throw error;
  }
  return browser;
}

// Opens the frame set, with `query` in the URL or, when `form` is given, with its fields
// posted from a page of the installation (the session cookie is sent only to same-site
// requests). Returns the three frames once all of them have loaded.
async function openFrameSet(page, base, { query = '', form = null } = {}) {
  let answer;
  if (form === null) {
    answer = await page.goto(`${base}/qvocdb.exe${query}`);
  } else {
    await page.goto(`${base}/qvo.exe`);
    [answer] = await Promise.all([
      page.waitForNavigation(),
      page.evaluate((fields) => {
        const post = document.createElement('form');
        post.method = 'post';
        post.action = 'qvocdb.exe';
        for (const [name, value] of Object.entries(fields)) {
          const input = document.createElement('textarea');
          input.name = name;
          input.value = value;
          post.appendChild(input);
        }
        document.body.appendChild(post);
        post.submit();
      }, form),
    ]);
  }
  if (answer === null || answer.status() !== 200) {
    throw new Error(`the frame set answered ${answer && answer.status()}`);
  }
  const frames = {};
  for (const name of ['head', 'menu', 'main']) {
    frames[name] = page.frame({ name });
    if (frames[name] === null) throw new Error(`the frame set has no frame "${name}"`);
  }
  return frames;
}

// The tables of the index frame in page order: [{ tid, name, expanded, stopped }]. A stopped
// table's name is no link.
async function indexTables(menu) {
  return menu.locator('[data-tid]').evaluateAll((rows) =>
    rows.map((row) => ({
      tid: row.getAttribute('data-tid'),
      name: row.querySelector('a.table, .stopped').textContent.trim(),
      expanded: row.querySelector('img[src$="/folder_open.gif"]') !== null,
      stopped: row.querySelector('a.table') === null,
    })),
  );
}

// The saved views shown in the index frame: [{ name, href }].
async function indexViews(menu) {
  return menu.locator('a.view').evaluateAll((links) =>
    links.map((link) => ({
      name: link.textContent.trim(),
      href: link.getAttribute('href'),
      target: link.getAttribute('target'),
    })),
  );
}

// Images of a page or frame that did not load (broken or missing), by URL.
async function brokenImages(frame) {
  return frame.locator('img').evaluateAll((images) =>
    images.filter((image) => !image.complete || image.naturalWidth === 0).map((image) => image.src),
  );
}

// Placeholders of the template language ("$name$") left visible in a page or frame.
async function visiblePlaceholders(frame) {
  const text = await frame.locator('body').innerText();
  return text.match(/\$[A-Za-z_][A-Za-z0-9_]*\$/g) || [];
}

// Fails with the code and text of the message screen when a page or frame shows one instead
// of the screen it was sent to.
async function assertNoMessage(frame) {
  const code = frame.locator('#msgcode');
  if ((await code.count()) > 0) {
    const message = await frame.locator('#msg').textContent();
    throw new Error(`a message screen ${await code.textContent()}: ${message}`);
  }
}

// Saves a full-page screenshot under the test output folder.
async function screenshot(page, name) {
  fs.mkdirSync(outDir, { recursive: true });
  await page.screenshot({ path: path.join(outDir, `${name}.png`), fullPage: true });
}

// The text of a status in the installation data's message catalogue (Shift_JIS lines of
// "code=kind,text").
function catalogueText(code) {
  const bytes = fs.readFileSync(path.join(repoDir, 'install', 'qvolocal.jp', 'message'));
  const prefix = `${code}=`;
  for (const line of new TextDecoder('shift_jis').decode(bytes).split(/\r?\n/)) {
    if (line.startsWith(prefix)) return line.slice(line.indexOf(',') + 1);
  }
  throw new Error(`no catalogue message ${code}`);
}

module.exports = {
  demoUsers,
  startInstallation,
  addUser,
  sqlite,
  openBrowser,
  sessionAs,
  openFrameSet,
  indexTables,
  indexViews,
  brokenImages,
  visiblePlaceholders,
  assertNoMessage,
  screenshot,
  catalogueText,
};
