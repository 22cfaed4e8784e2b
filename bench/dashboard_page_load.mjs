// Times the dashboard page as a user meets it: `zuna-cli dashboard` over a user folder with the
// demo statements, opened in a fresh headless Chromium (cold cache), then reloaded twice (warm
// cache). Chromium writes its compiled-code cache of a script at the second load, so the first
// reload pays that once and later ones do not.
// Measures in the page, from the navigation's start to the first chart drawn (the browser's own
// clock, so the driver's polling adds nothing), median of several runs.
// Usage: node bench/dashboard_page_load.mjs ZUNA_CLI SAMPLES_DIR [RUNS]
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import os from "node:os";
import path from "node:path";

import { chromium } from "playwright-core";

import { CHROMIUM_ARGS, CHROMIUM_PATH, startServer } from "../tests/browser/browser.mjs";

const [cli, samples, runsText = "5"] = process.argv.slice(2);
if (!cli || !samples) {
  console.error("usage: node bench/dashboard_page_load.mjs ZUNA_CLI SAMPLES_DIR [RUNS]");
  process.exit(2);
}
const runs = Number(runsText);
const FIRST_CHART = "#central-monthplot .main-svg";

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Notes the moment the first chart's drawing appears, on the page's clock.
function watchFirstChart(selector) {
  const note = () => {
    if (window.__firstChartAt === undefined && document.querySelector(selector)) window.__firstChartAt = performance.now();
  };
  new MutationObserver(note).observe(document, { childList: true, subtree: true });
}

// Milliseconds from the navigation's start until the first chart is in the page.
async function timeToFirstChart(page, navigate) {
  await navigate();
  await page.waitForSelector(FIRST_CHART, { timeout: 60000 });
  return Math.round(await page.evaluate(() => window.__firstChartAt));
}

async function measureOnce(url) {
  const browser = await chromium.launch({ executablePath: CHROMIUM_PATH, args: CHROMIUM_ARGS });
  try {
    const page = await (await browser.newContext({ viewport: { width: 1280, height: 900 } })).newPage();
    await page.addInitScript(watchFirstChart, FIRST_CHART);
    const first = await timeToFirstChart(page, () => page.goto(url));
    const reload = await timeToFirstChart(page, () => page.reload());
    const later = await timeToFirstChart(page, () => page.reload());
    return { first, reload, later };
  } finally {
    await browser.close();
  }
}

const userDir = mkdtempSync(path.join(os.tmpdir(), "zuna-page-load-"));
let server;
try {
  const zuna = (...args) => execFileSync(cli, ["--user-dir", userDir, "--locale", "de_DE", ...args]);
  zuna("import", ...["dkb_giro_2026.csv", "sparkasse_giro_2026.csv", "gemeinschaftskonto_camt052_2026.xml"]
    .map((file) => path.join(samples, file)));
  zuna("analyse", "--out", path.join(userDir, "results"));
  server = await startServer(cli, ["--user-dir", userDir, "dashboard", "--port", "0"],
    { portPattern: /^dashboard\thttp:\/\/127\.0\.0\.1:(\d+)$/ });
  const results = [];
  for (let i = 0; i < runs; ++i) results.push(await measureOnce(server.url));
  console.log(`dashboard page, first chart drawn: first load median ${median(results.map((r) => r.first))} ms, ` +
    `reload median ${median(results.map((r) => r.reload))} ms, next reload median ` +
    `${median(results.map((r) => r.later))} ms (${runs} fresh browsers)`);
} finally {
  await server?.stop();
  rmSync(userDir, { recursive: true, force: true });
}
