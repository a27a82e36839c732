// The page in Debian's Chromium, headless, driven over the DevTools protocol:
//   node browser_test.js URL REFERENCE_DIR OUT_DIR
// REFERENCE_DIR holds the native runner's pictures of the same scenes
// (title.png at frame 400, story.png 200 frames after Enter on "start").
// Checks: no console errors; the title menu looks like the native one; Enter
// starts a game and the story's first page shows; a setting changed on the
// settings screen is still there after a reload. Writes OUT_DIR/page.png.
"use strict";
const fs = require("fs");
const path = require("path");
const { openPage, framesShown, waitForFrame, press, sleep } = require("./page_driver");

const [url, referenceDir, outDir] = process.argv.slice(2);
const failures = [];
function check(ok, what) {
  console.log((ok ? "ok   " : "FAIL ") + what);
  if (!ok) failures.push(what);
}

// The canvas against a reference picture: the share of pixels whose colour
// differs by more than 24 in any channel, and the mean difference. The two
// builds decode JPEG with different decoders, so a few levels of difference
// are expected everywhere; a wrong scene differs in most pixels by far more.
async function compareCanvas(page, referencePng) {
  const reference = "data:image/png;base64," + fs.readFileSync(referencePng).toString("base64");
  return page.evaluate(async (source) => {
    const image = new Image();
    image.src = source;
    await image.decode();
    const scratch = document.createElement("canvas");
    scratch.width = 640;
    scratch.height = 480;
    const context = scratch.getContext("2d");
    context.drawImage(image, 0, 0);
    const want = context.getImageData(0, 0, 640, 480).data;
    context.drawImage(document.getElementById("canvas"), 0, 0);
    const have = context.getImageData(0, 0, 640, 480).data;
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
  }, reference);
}

function closeEnough(result) {
  return result.farShare < 0.01 && result.mean < 3;
}

async function readSettingsFile(page) {
  return page.evaluate(() => {
    try {
      return Array.from(FS.readFile("/game/コンフィグ.dat"));
    } catch (e) {
      return null;
    }
  });
}

(async () => {
  fs.mkdirSync(outDir, { recursive: true });
  const { page, close } = await openPage(outDir);
  try {
    const errors = [];
    page.on("console", (message) => {
      if (message.type() === "error") errors.push(message.text());
    });
    page.on("pageerror", (error) => errors.push(error.message));
    page.on("requestfailed", (request) => errors.push("request failed: " + request.url()));

    await page.goto(url, { waitUntil: "load" });
    check(await page.evaluate(() => document.title === "Talvera"), "the page's title is \"Talvera\"");
    check(await waitForFrame(page, 400, 60), "the game reaches its 400th frame (the title menu)");
    const title = await compareCanvas(page, path.join(referenceDir, "title.png"));
    check(closeEnough(title), "the title menu looks like the native runner's: " + JSON.stringify(title));
    await page.screenshot({ path: path.join(outDir, "page.png") });
    check(await page.evaluate(() => document.activeElement === document.getElementById("canvas")),
          "the canvas has the keyboard");
    check(await page.evaluate(() => window.scrollY === 0), "the page has not scrolled");

    // Enter on "start": the opening story's first page, 200 frames on.
    const startFrame = await framesShown(page);
    await press(page, "Enter");
    check(await waitForFrame(page, startFrame + 200, 30), "the game runs on after Enter");
    const story = await compareCanvas(page, path.join(referenceDir, "story.png"));
    check(closeEnough(story), "the story's first page shows: " + JSON.stringify(story));
    check(await page.evaluate(() => window.scrollY === 0), "Space and the arrows never scroll the page");

    // The settings: a fresh page, "config", the music volume one step down, Enter.
    await page.reload({ waitUntil: "load" });
    check(await waitForFrame(page, 300, 60), "the reloaded page reaches the title menu");
    const before = await readSettingsFile(page);
    await press(page, "ArrowDown");
    await press(page, "ArrowDown");
    await press(page, "Enter");
    let configFrame = await framesShown(page);
    await waitForFrame(page, configFrame + 240, 30);  // the settings screen's fade
    await press(page, "ArrowLeft");
    await press(page, "Enter");
    const saved = await readSettingsFile(page);
    check(saved !== null && JSON.stringify(saved) !== JSON.stringify(before), "leaving the settings wrote the file");
    const end = Date.now() + 10000;
    while (Date.now() < end && (await page.evaluate(() => window.talveraStats.saves)) < 1) {
      await sleep(100);
    }
    check(await page.evaluate(() => window.talveraStats.saves >= 1 && window.talveraStats.saveErrors === 0),
          "the settings were stored in the browser");
    await page.reload({ waitUntil: "load" });
    check(await waitForFrame(page, 10, 60), "the page runs again after the reload");
    const restored = await readSettingsFile(page);
    check(JSON.stringify(restored) === JSON.stringify(saved), "the changed setting is there after the reload");
    check(await page.evaluate(() => document.getElementById("message").textContent === ""),
          "the page shows no storage failure");

    check(errors.length === 0, "no console errors" + (errors.length ? ": " + errors.join(" | ") : ""));
  } finally {
    await close();
  }
  if (failures.length) {
    console.log(failures.length + " check(s) failed");
    process.exit(1);
  }
  console.log("browser test passed");
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
