// The ZUNA dashboard end to end: `zuna-cli dashboard` over a real encrypted database with the
// demo statements, used with the mouse in headless Chromium.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";

import { launchBrowser, openPage, props, requireEnv, screenshot, startServer, waitForIdle } from "./browser.mjs";

const cli = requireEnv("ZUNA_CLI");
const samples = path.join(requireEnv("ZUNA_SUPPLDATA_DIR"), "samples");
let userDir;
let server;
let browser;

function zuna(...args) {
  return execFileSync(cli, ["--user-dir", userDir, "--locale", "de_DE", ...args], { encoding: "utf8" });
}

before(async () => {
  userDir = mkdtempSync(path.join(os.tmpdir(), "zuna-dashboard-"));
  zuna("import", ...["dkb_giro_2026.csv", "sparkasse_giro_2026.csv", "gemeinschaftskonto_camt052_2026.xml"]
    .map((file) => path.join(samples, file)));
  zuna("analyse", "--roundies", "--holidays", "--out", path.join(userDir, "results"));
  server = await startServer(cli, ["--user-dir", userDir, "dashboard", "--port", "0"],
    { portPattern: /^dashboard\thttp:\/\/127\.0\.0\.1:(\d+)$/ });
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await server?.stop();
  if (userDir) rmSync(userDir, { recursive: true, force: true });
});

async function freshPage(viewport) {
  const opened = await openPage(browser, server.url, viewport ? { viewport } : undefined);
  await waitForIdle(opened.page);
  return opened;
}

const chartTitle = (page, id) => page.textContent(`#${id} .gtitle`);

// Clicks the right end of a horizontal bar: on a logarithmic axis its left end lies off the plot.
async function clickBar(page, chartId, index) {
  const bar = page.locator(`#${chartId} .trace.bars .point path`).nth(index);
  await page.evaluate((top) => window.scrollBy(0, top - 200), (await bar.boundingBox()).y);
  const box = await bar.boundingBox();
  const [x, y] = [box.x + box.width - 5, box.y + box.height / 2];
  await page.mouse.move(x - 20, y);
  await page.mouse.move(x, y, { steps: 5 });
  await page.mouse.click(x, y);
  await waitForIdle(page);
}

test("the page loads without any network and lists every dataset but the roundies", async () => {
  const start = Date.now();
  const { page, blocked, errors, context } = await freshPage();
  // The budget lives in bench/dashboard_page_load.mjs; here only a hang fails.
  const loadMs = Date.now() - start;
  console.log(`page interactive after ${loadMs} ms`);
  assert.ok(loadMs < 20000, `the page took ${loadMs} ms to become interactive`);
  assert.equal(await page.title(), "ZUNA Dashboard");
  const picker = await props(page, "account-picker");
  const names = picker.options.map((option) => option.value);
  assert.deepEqual(names, [...names].sort(), "options are sorted after the load");
  assert.ok(names.includes("Urlaube"));
  assert.ok(!names.includes("Sparcents"));
  assert.equal(picker.value, "dkb_giro_2026", "the first dataset of the database is preselected");
  assert.ok(await page.locator("#central-monthplot .scatterlayer .point").count() >= 12);
  assert.equal(await page.textContent("#update-button"), "Daten aktualisieren");
  await screenshot(page, "dashboard_loaded");
  assert.deepEqual(blocked, []);
  assert.deepEqual(errors, []);
  await context.close();
});

test("spendings as bars: a click drills down into a main category and a second click returns", async () => {
  const { page, context } = await freshPage();
  await page.click(".zuna-tab >> text=Ausgaben");
  await waitForIdle(page);
  assert.match(await page.textContent("#main-tabs-subheader h2"), /Ausgaben/);
  assert.equal(await chartTitle(page, "central-barplot"), "Hauptkategorien");
  const bars = page.locator("#central-barplot .trace.bars .point path");
  const count = await bars.count();
  assert.ok(count > 2);
  // The top bar holds the largest spending.
  await clickBar(page, "central-barplot", count - 1);
  assert.match(await chartTitle(page, "central-barplot"), /^Kategorien in /);
  await screenshot(page, "dashboard_drilldown");
  await clickBar(page, "central-barplot", 0);
  assert.equal(await chartTitle(page, "central-barplot"), "Hauptkategorien");
  await context.close();
});

test("the chart type switches to pies and back to bars with the next main tab", async () => {
  const { page, context } = await freshPage();
  await page.click(".zuna-tab >> text=Ausgaben");
  await waitForIdle(page);
  await page.click(".zuna-tab >> text=Torte");
  await waitForIdle(page);
  assert.ok(await page.locator("#central-pieplot .slice").count() > 2);
  await screenshot(page, "dashboard_pie");
  await page.click(".zuna-tab >> text=Einnahmen");
  await waitForIdle(page);
  assert.equal(await page.locator("#central-pieplot").count(), 0);
  assert.ok(await page.locator("#central-barplot .trace.bars .point").count() >= 1);
  await context.close();
});

test("comparing two periods gives two month charts, each with its own average", async () => {
  const { page, context } = await freshPage({ width: 1600, height: 1000 });
  await page.click("#compare-mode input[type=checkbox]");
  await waitForIdle(page);
  assert.equal(await page.locator("#central-monthplot").count(), 0);
  for (const side of ["left", "right"]) {
    assert.ok(await page.locator(`#${side}-monthplot .scatterlayer .point`).count() >= 12);
    assert.match(await page.textContent(`#${side}-monthplot .annotation`), /Ø-Monats-\s*saldo:/);
  }
  await screenshot(page, "dashboard_compare");
  await page.click("#compare-mode input[type=checkbox]");
  await waitForIdle(page);
  assert.equal(await page.locator("#left-monthplot").count(), 0);
  assert.ok(await page.locator("#central-monthplot .scatterlayer .point").count() >= 12);
  await context.close();
});

test("the update button goes through the hand-shake and comes back to rest", async () => {
  const { page, context } = await freshPage();
  await page.click("#update-button");
  await page.waitForFunction(() => document.getElementById("update-button").textContent === "Lade Daten");
  assert.equal((await props(page, "update-button")).disabled, true);
  await page.waitForFunction(
    () => document.getElementById("update-button").textContent === "Daten aktualisieren", null, { timeout: 15000 });
  assert.equal((await props(page, "update-button")).disabled, false);
  assert.equal((await props(page, "interval-component")).disabled, true);
  await context.close();
});

test("the German page writes German month names on the month axis", async () => {
  const { page, context } = await freshPage({ width: 1600, height: 1000 });
  const ticks = (await page.locator("#central-monthplot .xtick text").allTextContents()).join(" ");
  assert.match(ticks, /Mär|Mai|Okt|Dez/, ticks);
  assert.doesNotMatch(ticks, /Mar|May|Oct|Dec/, ticks);
  await context.close();
});

test("the English page draws its charts with English month names", async () => {
  const englishDir = mkdtempSync(path.join(os.tmpdir(), "zuna-dashboard-en-"));
  let english;
  try {
    const zunaEn = (...args) => execFileSync(cli, ["--user-dir", englishDir, "--locale", "en_GB", ...args]);
    zunaEn("import", path.join(samples, "dkb_giro_2026.csv"));
    zunaEn("analyse", "--out", path.join(englishDir, "results"));
    english = await startServer(cli, ["--user-dir", englishDir, "--locale", "en_GB", "dashboard", "--port", "0"],
      { portPattern: /^dashboard\thttp:\/\/127\.0\.0\.1:(\d+)$/ });
    const { page, errors, context } = await openPage(browser, english.url, { viewport: { width: 1600, height: 1000 } });
    await waitForIdle(page);
    await page.waitForSelector("#central-monthplot .main-svg");
    const ticks = (await page.locator("#central-monthplot .xtick text").allTextContents()).join(" ");
    assert.match(ticks, /Mar|May|Oct|Dec/, ticks);
    assert.deepEqual(errors, []);
    await screenshot(page, "dashboard_loaded_en");
    await context.close();
  } finally {
    await english?.stop();
    rmSync(englishDir, { recursive: true, force: true });
  }
});

test("two tabs with different datasets each keep their own drill-down", async () => {
  const first = await freshPage();
  const second = await freshPage();
  await second.page.selectOption("#account-picker", { label: "sparkasse_giro_2026" });
  await waitForIdle(second.page);
  const drillDown = async (page) => {
    await page.click(".zuna-tab >> text=Ausgaben");
    await waitForIdle(page);
    const count = await page.locator("#central-barplot .trace.bars .point path").count();
    await clickBar(page, "central-barplot", count - 1);
    return {
      title: await chartTitle(page, "central-barplot"),
      bars: await page.locator("#central-barplot .trace.bars .point path").count(),
    };
  };
  const firstView = await drillDown(first.page);
  const secondView = await drillDown(second.page);
  // Back and into the largest main category again in the first tab, after the second one clicked.
  await clickBar(first.page, "central-barplot", 0);
  assert.equal(await chartTitle(first.page, "central-barplot"), "Hauptkategorien");
  const count = await first.page.locator("#central-barplot .trace.bars .point path").count();
  await clickBar(first.page, "central-barplot", count - 1);
  assert.equal(await chartTitle(first.page, "central-barplot"), firstView.title);
  assert.equal(await first.page.locator("#central-barplot .trace.bars .point path").count(), firstView.bars);
  assert.equal(await chartTitle(second.page, "central-barplot"), secondView.title);
  await first.context.close();
  await second.context.close();
});

test("a page opened after an update starts the next update with its first click", async () => {
  for (let round = 0; round < 2; round += 1) {
    const { page, context } = await freshPage();
    await page.click("#update-button");
    await page.waitForFunction(() => document.getElementById("update-button").textContent === "Lade Daten",
      null, { timeout: 5000 });
    await page.waitForFunction(
      () => document.getElementById("update-button").textContent === "Daten aktualisieren", null, { timeout: 15000 });
    await context.close();
  }
});
