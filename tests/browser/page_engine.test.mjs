// The page runtime's rules in a real browser, against tests/browser/page_engine_server.cpp.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import { launchBrowser, openPage, props, requireEnv, screenshot, startServer, waitForIdle } from "./browser.mjs";

let server;
let browser;

before(async () => {
  server = await startServer(requireEnv("ZUNA_PAGE_ENGINE_SERVER"), [requireEnv("ZUNA_ASSETS_DIR")]);
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

async function freshPage() {
  const opened = await openPage(browser, server.url);
  await waitForIdle(opened.page);
  return opened;
}

const text = async (page, selector) => (await page.textContent(selector)).trim();

function runNumber(summary, kind) {
  const match = new RegExp(`${kind} run (\\d+)`).exec(summary);
  assert.ok(match, `no ${kind} run count in "${summary}"`);
  return Number(match[1]);
}

// Failed handler requests show up as console errors of the browser; they are expected.
const unexpected = (errors) => errors.filter((e) => !e.includes("Failed to load resource"));

test("on load every handler with its inputs on the page runs once, without any network", async () => {
  const { page, blocked, errors, context } = await freshPage();
  assert.equal(await page.title(), "Page engine test");
  assert.equal(await text(page, "#selection-runs"), "selection run 1");
  assert.equal(await text(page, "#summary"), "alpha: 2024-01-01 to 2024-03-31 (area run 1)");
  assert.equal(await text(page, "#clicked"), "no click (click run 1)");
  assert.equal(await text(page, "#tab-content"), "tab one");
  assert.equal(await text(page, "#echo"), "echo alpha", "an output to an absent element is ignored");
  assert.equal(await text(page, "#fail-target"), "untouched");
  assert.equal(await text(page, "#press"), "Press (0)");
  assert.equal(await text(page, "#race"), "nobody yet");
  assert.deepEqual(await props(page, "range"), {
    id: "range", start_date: "2024-01-01", end_date: "2024-03-31", min_date_allowed: "2024-01-01",
    max_date_allowed: "2024-03-31", display_format: "DD.MM.YYYY", month_format: "MMM YYYY",
    style: { display: "inline-block" },
  });
  assert.equal(await page.inputValue("#range input[type=text]"), "01.01.2024 – 31.03.2024");
  assert.equal(await page.locator("#bars .trace.bars .point").count(), 3);
  await screenshot(page, "page_engine_loaded");
  assert.deepEqual(blocked, []);
  assert.deepEqual(unexpected(errors), []);
  await context.close();
});

test("a change of dataset creates the new pickers first and redraws their area once", async () => {
  const { page, context } = await freshPage();
  const selectionBefore = runNumber(await text(page, "#selection-runs"), "selection");
  const areaBefore = runNumber(await text(page, "#summary"), "area");
  await page.selectOption("#dataset", { label: "Beta" });
  await waitForIdle(page);
  assert.equal(runNumber(await text(page, "#selection-runs"), "selection"), selectionBefore + 1);
  const summary = await text(page, "#summary");
  assert.match(summary, /^beta: 2023-06-01 to 2023-12-31 /);
  assert.equal(runNumber(summary, "area"), areaBefore + 1);
  assert.equal((await props(page, "dataset")).value, "beta");
  assert.equal(await text(page, "#echo"), "echo beta");
  await context.close();
});

test("a chosen range sets both dates at once and only when complete", async () => {
  const { page, context } = await freshPage();
  const areaBefore = runNumber(await text(page, "#summary"), "area");
  await page.click("#range input[type=text]");
  const calendar = page.locator(".flatpickr-calendar.open");
  await calendar.waitFor();
  assert.equal(await calendar.locator(".flatpickr-monthDropdown-months option:checked").textContent(), "Jan");
  await calendar.locator('.flatpickr-day[aria-label="January 10, 2024"]').click();
  await page.waitForTimeout(300);
  assert.equal(runNumber(await text(page, "#summary"), "area"), areaBefore, "half a range runs nothing");
  await calendar.locator(".flatpickr-next-month").click();
  await calendar.locator('.flatpickr-day[aria-label="February 20, 2024"]').click();
  await waitForIdle(page);
  const summary = await text(page, "#summary");
  assert.match(summary, /^alpha: 2024-01-10 to 2024-02-20 /);
  assert.equal(runNumber(summary, "area"), areaBefore + 1);
  assert.equal(await page.inputValue("#range input[type=text]"), "10.01.2024 – 20.02.2024");
  await context.close();
});

test("comparing replaces the picker by two; unticking brings back one with the full range", async () => {
  const { page, context } = await freshPage();
  const areaBefore = runNumber(await text(page, "#summary"), "area");
  await page.check("#mode input[type=checkbox]");
  await waitForIdle(page);
  assert.deepEqual((await props(page, "mode")).value, ["compare"]);
  const ids = await page.evaluate(() => window.zunaPage.ids());
  assert.ok(ids.includes("range-left") && ids.includes("range-right") && !ids.includes("range"));
  assert.equal(await page.locator("#summary").count(), 0, "the area handler waits for its picker");
  await page.uncheck("#mode input[type=checkbox]");
  await waitForIdle(page);
  const summary = await text(page, "#summary");
  assert.match(summary, /^alpha: 2024-01-01 to 2024-03-31 /);
  assert.equal(runNumber(summary, "area"), areaBefore + 1);
  await context.close();
});

test("a click on a horizontal bar reports its category and the handler's output shows", async () => {
  const { page, context } = await freshPage();
  const bar = page.locator("#bars .trace.bars .point path").nth(1);
  // A bar on a logarithmic axis starts far off the plot; its right end is on it.
  const box = await bar.boundingBox();
  const [x, y] = [box.x + box.width - 15, box.y + box.height / 2];
  await page.mouse.move(x - 20, y);
  await page.mouse.move(x, y, { steps: 5 });
  await page.locator("#bars .hoverlayer .hovertext").waitFor();
  assert.match(await page.locator("#bars .hoverlayer .hovertext").textContent(), /Food\s*40/);
  await page.mouse.click(x, y);
  await waitForIdle(page);
  assert.match(await text(page, "#clicked"), /^clicked Food 40 /);
  const clickData = (await props(page, "bars")).clickData;
  assert.deepEqual(clickData, { points: [{ label: "Food", value: 40, x: 40, y: "Food", curveNumber: 0, pointNumber: 1 }] });
  await screenshot(page, "page_engine_clicked");
  await context.close();
});

test("a failing handler leaves its output; the rest of the page goes on working", async () => {
  const { page, context, errors } = await freshPage();
  await page.click("#fail-button");
  await waitForIdle(page);
  assert.equal(await text(page, "#fail-target"), "untouched");
  assert.equal((await props(page, "fail-button")).n_clicks, 1);
  await page.click("#press");
  await page.click("#press");
  await waitForIdle(page);
  assert.equal(await text(page, "#presses"), "pressed 2 times");
  assert.equal(await text(page, "#press"), "Press (2)");
  assert.deepEqual(unexpected(errors), []);
  await context.close();
});

test("an older run that answers late does not overwrite a newer run's result", async () => {
  const { page, context } = await freshPage();
  await page.click("#slow-button");
  await page.click("#fast-button");
  await waitForIdle(page);
  assert.equal(await text(page, "#race"), "fast 1");
  await context.close();
});

test("tabs select on click and show the selected style", async () => {
  const { page, context } = await freshPage();
  await page.click(".zuna-tab >> text=Two");
  await waitForIdle(page);
  assert.equal((await props(page, "tabs")).value, "two");
  assert.equal(await text(page, "#tab-content"), "tab two");
  const colours = await page.$$eval(".zuna-tab", (tabs) => tabs.map((tab) => getComputedStyle(tab).backgroundColor));
  assert.equal(colours[1], "rgb(70, 172, 105)");
  assert.notEqual(colours[0], colours[1]);
  await context.close();
});

test("an interval ticks until a handler disables it", async () => {
  const { page, context } = await freshPage();
  await page.waitForFunction(() => document.getElementById("ticks").textContent === "ticks 3");
  await page.waitForTimeout(700);
  await waitForIdle(page);
  assert.equal(await text(page, "#ticks"), "ticks 3");
  const ticker = await props(page, "ticker");
  assert.equal(ticker.n_intervals, 3);
  assert.equal(ticker.disabled, true);
  await context.close();
});
