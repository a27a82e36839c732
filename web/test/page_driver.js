// Drives the game's page in Debian's Chromium, headless, over the DevTools
// protocol: what the browser test and the benchmark share.
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const puppeteer = require("puppeteer-core");

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A browser with a fresh profile of its own, and one page in it at the size
// the checks and figures assume. close() ends the browser and drops the profile.
async function openPage(profileParent) {
  const profile = fs.mkdtempSync(path.join(profileParent || os.tmpdir(), "talvera-profile-"));
  const browser = await puppeteer.launch({
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--headless", "--disable-gpu", "--disable-background-networking",
           "--disable-component-update", "--disable-sync", "--no-first-run", "--user-data-dir=" + profile],
  });
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 800, height: 720 });
    const close = async () => {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    };
    return { browser, page, close };
  } catch (error) {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
    throw error;
  }
}

// What the page reports of the game (window.talveraStats), as a copy.
async function stats(page) {
  return page.evaluate(() => Object.assign({}, window.talveraStats));
}

async function framesShown(page) {
  return page.evaluate(() => (window.talveraStats ? window.talveraStats.framesShown : 0));
}

// Waits until the game has shown `frame` frames; false if it has not within `seconds`.
async function waitForFrame(page, frame, seconds) {
  const end = Date.now() + seconds * 1000;
  while (Date.now() < end) {
    if ((await framesShown(page)) >= frame) return true;
    await sleep(20);
  }
  return false;
}

// A key pressed and released as a player does, long enough for a turn to see it.
async function press(page, key) {
  await page.keyboard.down(key);
  await sleep(60);
  await page.keyboard.up(key);
  await sleep(250);
}

module.exports = { openPage, stats, framesShown, waitForFrame, press, sleep };
