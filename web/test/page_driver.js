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

// Waits until the game has shown `frame` frames; false once `seconds` have
// passed without a new frame (a busy machine is slow, not stuck).
async function waitForFrame(page, frame, seconds) {
  let end = Date.now() + seconds * 1000;
  let last = -1;
  while (Date.now() < end) {
    const shown = await framesShown(page);
    if (shown >= frame) return true;
    if (shown !== last) {
      last = shown;
      end = Date.now() + seconds * 1000;
    }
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

// The canvas against a reference picture: the share of pixels whose colour
// differs by more than 24 in any channel, and the mean difference, over the
// whole picture or the part `area` names ({ x, y, width, height }). The two
// builds decode JPEG with different decoders, so a few levels of difference
// are expected everywhere; a wrong scene differs in most pixels by far more.
async function compareCanvas(page, referencePng, area) {
  const reference = "data:image/png;base64," + fs.readFileSync(referencePng).toString("base64");
  return page.evaluate(async (source, area) => {
    const image = new Image();
    image.src = source;
    await image.decode();
    const scratch = document.createElement("canvas");
    scratch.width = 640;
    scratch.height = 480;
    const context = scratch.getContext("2d");
    const { x, y, width, height } = area || { x: 0, y: 0, width: 640, height: 480 };
    const canvas = document.getElementById("canvas");
    // The game has ended and let go of its canvas: no picture at all.
    if (!canvas.width || !canvas.height) return { farShare: 1, mean: 255 };
    context.drawImage(image, 0, 0);
    const want = context.getImageData(x, y, width, height).data;
    context.drawImage(canvas, 0, 0);
    const have = context.getImageData(x, y, width, height).data;
    let far = 0, sum = 0;
    for (let i = 0; i < want.length; i += 4) {
      let worst = 0;
      for (let c = 0; c < 3; c++) {
        const d = Math.abs(want[i + c] - have[i + c]);
        sum += d;
        worst = Math.max(worst, d);
      }
      if (worst > 24) far++;
    }
    return { farShare: far / (want.length / 4), mean: sum / (want.length / 4 * 3) };
  }, reference, area || null);
}

function closeEnough(result) {
  return result.farShare < 0.01 && result.mean < 3;
}

module.exports = { openPage, stats, framesShown, waitForFrame, press, sleep, compareCanvas, closeEnough };
