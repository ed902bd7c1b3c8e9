// Figures of the browser build in headless Chromium (see web_cpu.sh):
// transfer size of the page, time from navigation to the login form and to
// the overview, and the CPU share of all the browser's processes with the
// buildings screen at rest, from Chromium's own accounting (the DevTools
// protocol's SystemInfo.getProcessInfo, per process) and the page's main
// thread busy time (Performance.getMetrics TaskDuration).
//
//   node web_cpu.js --url URL --email E --password P [--seconds 30] [--chromium PATH]
'use strict';
const puppeteer = require(process.env.QUELVARN_PUPPETEER || 'puppeteer-core');

function arg(name, fallback) {
  const i = process.argv.indexOf('--' + name);
  return i > 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}
const URL_ = arg('url');
const SECONDS = Number(arg('seconds', '30'));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function waitFor(what, timeout, fn) {
  const until = Date.now() + timeout;
  for (;;) {
    try {
      const v = await fn();
      if (v)
        return v;
    } catch (e) { /* the module is not there yet */ }
    if (Date.now() > until)
      throw new Error('timed out waiting for ' + what);
    await sleep(50);
  }
}

(async () => {
  const browser = await puppeteer.launch({
    executablePath: arg('chromium', '/usr/bin/chromium'),
    headless: true,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-first-run',
           '--disable-dev-shm-usage'],
  });
  const page = await browser.newPage();
  await page.setViewport({ width: 540, height: 960 });
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
  await cdp.send('Performance.enable');
  let wire = 0;
  let decoded = 0;
  cdp.on('Network.dataReceived', (e) => { decoded += e.dataLength; });
  cdp.on('Network.loadingFinished', (e) => { wire += e.encodedDataLength; });

  const probe = (q) => page.evaluate((q) => JSON.parse(qtLoader.module().quelvarnProbe(q)), q);
  const view = () => page.evaluate(() => JSON.parse(qtLoader.module().quelvarnView()));
  const spot = async (q, pick) => {
    const all = await probe(q);
    const w = pick ? all.find(pick) : all[0];
    return w ? { x: w.vx + w.vw / 2, y: w.vy + w.vh / 2 } : null;
  };

  const started = Date.now();
  await page.goto(URL_, { waitUntil: 'domcontentloaded' });
  const submit = await waitFor('login form', 120000, async () => (await view()).view === 'login' && spot('submit'));
  const loginMs = Date.now() - started;
  const pageWire = wire;
  const pageDecoded = decoded;

  const email = await spot('email');
  await page.mouse.click(email.x, email.y);
  await page.keyboard.type(arg('email'));
  const password = await spot('password');
  await page.mouse.click(password.x, password.y);
  await page.keyboard.type(arg('password'));
  await page.mouse.click(submit.x, submit.y);
  await waitFor('overview', 120000, async () => (await view()).screen === 'overview');
  const overviewMs = Date.now() - started;

  const tab = await waitFor('"Bauen"', 30000, () => spot('Bauen', (w) => w.kind === 'NavTab'));
  await page.mouse.click(tab.x, tab.y);
  await waitFor('buildings', 30000, async () => (await view()).screen === 'buildings');
  await sleep(5000); // the screen's entrance and the first refresh settle

  const browserCdp = await browser.target().createCDPSession();
  const processes = async () => {
    const info = await browserCdp.send('SystemInfo.getProcessInfo');
    const byType = {};
    let total = 0;
    for (const p of info.processInfo) {
      byType[p.type] = (byType[p.type] || 0) + p.cpuTime;
      total += p.cpuTime;
    }
    return { total, byType };
  };
  const taskSeconds = async () =>
    (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
  const p0 = await processes();
  const t0 = await taskSeconds();
  const w0 = Date.now();
  await sleep(SECONDS * 1000);
  const p1 = await processes();
  const t1 = await taskSeconds();
  const wall = (Date.now() - w0) / 1000;
  const share = {};
  for (const k of Object.keys(p1.byType))
    share[k] = Number((((p1.byType[k] || 0) - (p0.byType[k] || 0)) / wall).toFixed(4));

  const out = {
    transfer_wire_bytes: pageWire,
    transfer_decoded_bytes: pageDecoded,
    navigation_to_login_form_ms: loginMs,
    navigation_to_overview_ms: overviewMs,
    rest_seconds: Number(wall.toFixed(1)),
    rest_cpu_share_all_processes: Number(((p1.total - p0.total) / wall).toFixed(4)),
    rest_cpu_share_by_process: share,
    rest_page_main_thread_share: Number(((t1 - t0) / wall).toFixed(4)),
  };
  console.log(JSON.stringify(out, null, 1));
  await browser.close();
})().catch((e) => { console.error(e); process.exit(1); });
