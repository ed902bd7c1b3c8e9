// The browser build in a real browser (headless Chromium through
// puppeteer-core) against the stand-in server: the page loads, a governor
// logs in, the overview shows, "Bauen" opens, an upgrade is ordered, its job
// stands in the queue and ends by the live channel's event_done (its toast);
// a reload keeps the session, logging out empties it; and on a phone-sized
// viewport a touch drag scrolls the buildings. Screenshots of both sizes.
//
// Qt paints everything into one canvas, so the test asks the page's probe
// (src/app/web_probe.h) where a widget is and what the client shows, and
// acts there with real mouse, keyboard and touch input.
//
//   node browser_e2e.js --url URL --chromium PATH --shots DIR --email E --password P
//
// Prints one JSON line of timings at the end ("figures").
'use strict';

const fs = require('fs');
const path = require('path');
const puppeteer = require(process.env.QUELVARN_PUPPETEER || 'puppeteer-core');

function arg(name, fallback) {
  const i = process.argv.indexOf('--' + name);
  return i > 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}

const URL_ = arg('url');
const CHROMIUM = arg('chromium', '/usr/bin/chromium');
const SHOTS = arg('shots', '.');
const EMAIL = arg('email');
const PASSWORD = arg('password');
// Generous ceilings: the machine may be loaded, and the page compiles
// megabytes of wasm before it shows anything.
const LOAD_MS = 120000;
const STEP_MS = 30000;

const figures = {};
let failures = 0;

function log(text) {
  process.stdout.write(text + '\n');
}

function check(ok, what) {
  if (!ok) {
    failures++;
    log('FAIL: ' + what);
  } else {
    log('ok: ' + what);
  }
  return ok;
}

async function waitFor(what, timeout, fn) {
  const until = Date.now() + timeout;
  let last;
  for (;;) {
    try {
      last = await fn();
      if (last)
        return last;
    } catch (e) {
      last = e;
    }
    if (Date.now() > until)
      throw new Error('timed out waiting for ' + what + (last instanceof Error ? ' (' + last.message + ')' : ''));
    await new Promise((r) => setTimeout(r, 100));
  }
}

class Client {
  constructor(page, name) {
    this.page = page;
    this.name = name;
  }
  async probe(query) {
    return this.page.evaluate((q) => {
      const m = window.qtLoader && window.qtLoader.module();
      return m && m.quelvarnProbe ? JSON.parse(m.quelvarnProbe(q)) : null;
    }, query);
  }
  async view() {
    return this.page.evaluate(() => {
      const m = window.qtLoader && window.qtLoader.module();
      return m && m.quelvarnView ? JSON.parse(m.quelvarnView()) : null;
    });
  }
  async canvasOrigin() {
    return this.page.evaluate(() => {
      const r = document.getElementById('qtcanvas').getBoundingClientRect();
      return { x: r.left, y: r.top };
    });
  }
  // The middle of the visible part of the first widget named or labelled `query`.
  async spot(query, pick) {
    const found = await this.probe(query);
    if (!found || found.length === 0)
      return null;
    const w = pick ? found.find(pick) : found[0];
    if (!w)
      return null;
    const o = await this.canvasOrigin();
    return { x: o.x + w.vx + w.vw / 2, y: o.y + w.vy + w.vh / 2, widget: w };
  }
  // Waits until the widget is there and has kept its place for a moment:
  // sheets slide in and screens fade, and a click on a moving target can
  // land on the picture that stands in for it during the animation.
  async waitSpot(query, pick, timeout = STEP_MS) {
    let last = null;
    return waitFor(this.name + ': "' + query + '"', timeout, async () => {
      const s = await this.spot(query, pick);
      const same = s && last && s.x === last.x && s.y === last.y && s.widget.w === last.widget.w;
      last = s;
      if (same)
        return s;
      await new Promise((r) => setTimeout(r, 150));
      return null;
    });
  }
  async waitView(view, screen, timeout = STEP_MS) {
    return waitFor(this.name + ': view ' + view + (screen ? '/' + screen : ''), timeout, async () => {
      const v = await this.view();
      return v && v.view === view && (!screen || v.screen === screen) ? v : null;
    });
  }
  async shot(file) {
    await this.page.screenshot({ path: path.join(SHOTS, file) });
    log('screenshot: ' + file);
  }
}

async function open(browser, name, viewport) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(viewport);
  page.on('console', (m) => {
    if (m.type() === 'error' || m.type() === 'warn')
      log(name + ' console ' + m.type() + ': ' + m.text());
  });
  page.on('pageerror', (e) => log(name + ' page error: ' + e.message));
  const client = new Client(page, name);
  const started = Date.now();
  await page.goto(URL_, { waitUntil: 'domcontentloaded', timeout: LOAD_MS });
  await page.waitForFunction(() => document.body.dataset.state !== 'loading', { timeout: LOAD_MS });
  const state = await page.evaluate(() => document.body.dataset.state);
  if (state !== 'running')
    throw new Error(name + ': the page shows ' + state + ': ' + (await page.evaluate(() => document.body.innerText)));
  figures[name + '_canvas_ms'] = Date.now() - started;
  return { client, context, started };
}

async function logIn(c, act) {
  const email = await c.waitSpot('email');
  await act(email);
  await c.page.keyboard.type(EMAIL);
  const password = await c.waitSpot('password');
  await act(password);
  await c.page.keyboard.type(PASSWORD);
  const submit = await c.waitSpot('submit');
  await act(submit);
}

async function openBuildings(c, act) {
  const tab = await c.waitSpot('Bauen', (w) => w.kind === 'NavTab');
  await act(tab);
  await c.waitView('shell', 'buildings');
  return c.waitSpot('building_oreMine');
}

async function desktop(browser) {
  const { client: c, context, started } = await open(browser, 'desktop', { width: 1280, height: 800 });
  const click = (s) => c.page.mouse.click(s.x, s.y);

  await c.waitView('login');
  await c.waitSpot('submit');
  figures.desktop_login_form_ms = Date.now() - started;
  check(true, 'the page loads and shows the login form');
  await c.shot('desktop_login.png');

  await logIn(c, click);
  await c.waitView('shell', 'overview');
  figures.desktop_overview_ms = Date.now() - started;
  check(true, 'logged in by mouse and keyboard: the overview shows');
  await c.shot('desktop_overview.png');

  const stored = await c.page.evaluate(() =>
    Object.keys(localStorage).filter((k) => k.includes('session') && localStorage.getItem(k)).length);
  check(stored === 1, 'the session token is kept in the browser storage');

  const card = await openBuildings(c, click);
  check(true, '"Bauen" opens the buildings screen');
  const inCard = (w) => w.name === 'card_button' && w.x >= card.widget.x && w.y >= card.widget.y &&
                        w.x + w.w <= card.widget.x + card.widget.w && w.y + w.h <= card.widget.y + card.widget.h;
  const order = await waitFor('an enabled upgrade button', STEP_MS, async () => {
    const s = await c.spot('card_button', inCard);
    return s && s.widget.enabled ? s : null;
  });
  check(/^Ausbauen auf \d+$/.test(order.widget.text), 'the ore mine offers "' + order.widget.text + '"');
  const level = Number(order.widget.text.match(/\d+$/)[0]);
  await click(order);
  await c.waitSpot('queue_panel');
  check(true, 'the ordered job stands in the queue');
  await c.shot('desktop_buildings_queue.png');

  const done = await waitFor('the event_done toast', 120000, async () => {
    const v = await c.view();
    return v && v.toasts.find((t) => t.endsWith('Stufe ' + level + ' fertig'));
  });
  check(true, 'the job ended by the live channel: toast "' + done + '"');
  await waitFor('the queue to empty', STEP_MS, async () => (await c.probe('queue_panel')).length === 0);
  check(true, 'the queue is empty again');
  await c.shot('desktop_buildings_done.png');

  // A reload starts from the stored token, straight into the game.
  const reloaded = Date.now();
  await c.page.reload({ waitUntil: 'domcontentloaded' });
  await c.page.waitForFunction(() => document.body.dataset.state === 'running', { timeout: LOAD_MS });
  await c.waitView('shell', 'overview', LOAD_MS);
  figures.desktop_reload_to_overview_ms = Date.now() - reloaded;
  check(true, 'after a reload the stored session leads straight to the overview');

  // The settings screen knows it runs in the browser.
  await click(await c.waitSpot('menu_button'));
  await click(await c.waitSpot('menu_settings'));
  await c.waitView('shell', 'settings');
  const version = await c.waitSpot('version_line');
  check(version.widget.text.includes('(Browser)'), 'the settings screen says "' + version.widget.text + '"');
  check((await c.probe('app_download')).length === 1, 'the settings screen offers the Android app');
  await c.shot('desktop_settings.png');

  // Logging out (menu, "Abmelden") empties it.
  const menu = await c.waitSpot('menu_button');
  await click(menu);
  const logout = await c.waitSpot('menu_logout');
  await click(logout);
  await c.waitView('login');
  const left = await c.page.evaluate(() =>
    Object.keys(localStorage).filter((k) => k.includes('session') && localStorage.getItem(k)).length);
  check(left === 0, 'logging out empties the stored session');
  await context.close();
}

async function phone(browser) {
  const { client: c, context, started } = await open(browser, 'phone',
    { width: 390, height: 844, hasTouch: true, isMobile: true, deviceScaleFactor: 1 });
  const tap = (s) => c.page.touchscreen.tap(s.x, s.y);

  await c.waitView('login');
  await c.waitSpot('submit');
  figures.phone_login_form_ms = Date.now() - started;
  await c.shot('phone_login.png');
  await logIn(c, tap);
  await c.waitView('shell', 'overview');
  figures.phone_overview_ms = Date.now() - started;
  check(true, 'logged in by touch on a phone-sized page: the overview shows');
  await c.shot('phone_overview.png');

  await openBuildings(c, tap);
  // A card low on the screen, dragged up by a finger: afterwards it stands
  // higher (still in view, the drag is shorter than the screen).
  const low = await waitFor('a card low on the screen', STEP_MS, async () => {
    const all = await c.probe('');
    return all.find((w) => w.name.startsWith('building_') && w.y > 450 && w.y < 750);
  });
  const x = 195;
  const from = 700;
  const to = 300;
  const t = c.page.touchscreen;
  await t.touchStart(x, from);
  for (let y = from - 20; y >= to; y -= 20)
    await t.touchMove(x, y);
  await t.touchEnd();
  const before = { widget: low };
  const after = await waitFor('the list to move', STEP_MS, async () => {
    const s = await c.spot(low.name);
    return s && s.widget.y < low.y - 150 ? s : null;
  });
  check(true, 'a touch drag scrolls the buildings (' + before.widget.y + ' → ' + after.widget.y + ')');
  const v = await c.view();
  check(v.screen === 'buildings', 'the drag opened nothing (still on the buildings screen)');
  await c.shot('phone_buildings_scrolled.png');
  await context.close();
}

(async () => {
  fs.mkdirSync(SHOTS, { recursive: true });
  const browser = await puppeteer.launch({
    executablePath: CHROMIUM,
    headless: true,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-first-run',
           '--disable-dev-shm-usage'],
  });
  const run = async (name, steps) => {
    try {
      await steps(browser);
    } catch (e) {
      failures++;
      log('FAIL: ' + e.message);
      // What the page showed when it went wrong.
      for (const p of await browser.pages())
        await p.screenshot({ path: path.join(SHOTS, 'failed_' + name + '.png') }).catch(() => {});
    }
  };
  try {
    await run('desktop', desktop);
    await run('phone', phone);
  } finally {
    await browser.close();
  }
  log('figures ' + JSON.stringify(figures));
  process.exit(failures ? 1 : 0);
})();
