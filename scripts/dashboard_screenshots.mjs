// Draws the README's pictures of the dashboard on the demo statements, in German and in English,
// into docs/dashboard/: the month chart as the page opens, and the spendings as bars.
// Usage: node scripts/dashboard_screenshots.mjs ZUNA_CLI SAMPLES_DIR
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import os from "node:os";
import path from "node:path";

import { launchBrowser, openPage, startServer, waitForIdle } from "../tests/browser/browser.mjs";

const [cli, samples] = process.argv.slice(2);
if (!cli || !samples) {
  console.error("usage: node scripts/dashboard_screenshots.mjs ZUNA_CLI SAMPLES_DIR");
  process.exit(2);
}
const folder = path.join("docs", "dashboard");
mkdirSync(folder, { recursive: true });

// Scrolls the chart's lower edge to the window's: the picture shows its axes and the controls above it.
async function showWhole(page, selector) {
  await page.evaluate((chart) => document.querySelector(chart).scrollIntoView({ block: "end" }), selector);
}

async function shootLocale(browser, locale, suffix) {
  const userDir = mkdtempSync(path.join(os.tmpdir(), "zuna-dashboard-pictures-"));
  let server;
  try {
    const zuna = (...args) => execFileSync(cli, ["--user-dir", userDir, "--locale", locale, ...args]);
    zuna("import", ...["dkb_giro_2026.csv", "sparkasse_giro_2026.csv"].map((file) => path.join(samples, file)));
    zuna("analyse", "--out", path.join(userDir, "results"));
    server = await startServer(cli, ["--user-dir", userDir, "--locale", locale, "dashboard", "--port", "0"],
      { portPattern: /^dashboard\thttp:\/\/127\.0\.0\.1:(\d+)$/ });
    const { page, context, errors } = await openPage(browser, server.url, { viewport: { width: 1400, height: 1000 } });
    await waitForIdle(page);
    if (errors.length) throw new Error(`the ${locale} page failed: ${errors.join("; ")}`);
    await page.waitForSelector("#central-monthplot .main-svg");
    await showWhole(page, "#central-monthplot");
    await page.screenshot({ path: path.join(folder, `month_${suffix}.png`) });
    await page.locator(".zuna-tab").nth(1).click();
    await waitForIdle(page);
    await page.waitForSelector("#central-barplot .trace.bars");
    await showWhole(page, "#central-barplot");
    await page.screenshot({ path: path.join(folder, `spendings_${suffix}.png`) });
    await context.close();
  } finally {
    await server?.stop();
    rmSync(userDir, { recursive: true, force: true });
  }
}

const browser = await launchBrowser();
try {
  await shootLocale(browser, "de_DE", "de");
  await shootLocale(browser, "en_GB", "en");
} finally {
  await browser.close();
}
