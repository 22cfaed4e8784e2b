// Shared helpers of the browser tests: a headless Chromium that may reach only 127.0.0.1,
// server programs that report their port, the page runtime's idle hook and screenshots.
import { spawn } from "node:child_process";
import { mkdirSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import readline from "node:readline";

import { chromium } from "playwright-core";

export const CHROMIUM_PATH = process.env.ZUNA_CHROMIUM || "/usr/bin/chromium";
export const CHROMIUM_ARGS = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
  "--disable-background-networking", "--disable-component-update", "--disable-sync"];

// playwright gives every launch a fresh temporary profile and removes it on close.
export async function launchBrowser() {
  return chromium.launch({ executablePath: CHROMIUM_PATH, args: CHROMIUM_ARGS });
}

// Opens `url` in a new context. Every request that does not go to 127.0.0.1 is aborted and
// recorded in `blocked`; page errors and console errors are recorded too.
export async function openPage(browser, url, { viewport = { width: 1280, height: 900 } } = {}) {
  const context = await browser.newContext({ viewport });
  const blocked = [];
  const errors = [];
  await context.route("**/*", (route) => {
    const target = new URL(route.request().url());
    if (["data:", "blob:", "about:"].includes(target.protocol) || target.hostname === "127.0.0.1") {
      return route.continue();
    }
    blocked.push(target.href);
    return route.abort();
  });
  const page = await context.newPage();
  page.on("pageerror", (error) => errors.push(error.message));
  page.on("console", (message) => {
    if (message.type() === "error") errors.push(message.text());
  });
  await page.goto(url);
  return { context, page, blocked, errors };
}

// Waits until the page runtime has settled: no handler pending or in flight.
export async function waitForIdle(page, timeout = 15000) {
  await page.waitForFunction(() => document.body.dataset.zunaIdle === "1", null, { timeout });
}

export function props(page, id) {
  return page.evaluate((elementId) => window.zunaPage.props(elementId), id);
}

export function screenshotDir() {
  const dir = process.env.ZUNA_SCREENSHOT_DIR ||
    path.join(process.env.ZUNA_BUILD_TMP_DIR || os.tmpdir(), "screenshots");
  mkdirSync(dir, { recursive: true });
  return dir;
}

export async function screenshot(page, name) {
  const file = path.join(screenshotDir(), name.endsWith(".png") ? name : name + ".png");
  await page.screenshot({ path: file, fullPage: true });
  return file;
}

// Starts a server program that prints a line with its port once it is bound (by default
// "listening <port>"; `portPattern` captures the port in its first group); stop() ends it.
export async function startServer(command, args = [],
  { timeout = 20000, env = process.env, portPattern = /^listening (\d+)$/ } = {}) {
  const child = spawn(command, args, { stdio: ["ignore", "pipe", "pipe"], env });
  const stderr = [];
  child.stderr.on("data", (chunk) => stderr.push(chunk.toString()));
  const port = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`${command} did not report its port`)), timeout);
    const lines = readline.createInterface({ input: child.stdout });
    lines.on("line", (line) => {
      const match = portPattern.exec(line.trim());
      if (!match) return;
      clearTimeout(timer);
      resolve(Number(match[1]));
    });
    child.once("exit", (code) => {
      clearTimeout(timer);
      reject(new Error(`${command} ended with ${code} before listening: ${stderr.join("")}`));
    });
  });
  return {
    port,
    url: `http://127.0.0.1:${port}/`,
    stderr: () => stderr.join(""),
    stop: () => new Promise((resolve) => {
      if (child.exitCode !== null || child.signalCode !== null) return resolve();
      child.once("exit", resolve);
      child.kill("SIGTERM");
    }),
  };
}

export function requireEnv(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set; run the browser tests through ctest`);
  return value;
}
