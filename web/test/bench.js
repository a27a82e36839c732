// Measures the page in headless Chromium (a benchmark, not a test):
//   node bench.js URL RUNS
// For each run, with a fresh profile: the bytes transferred until the title
// menu shows (frame 251), the time from navigation to the first frame on the
// canvas, and the turn cost the page reports (logic and composition, mean and
// worst over 60 turns) on the title and in the first stage, with the
// machine's load average (one minute) before and after. Prints JSON.
"use strict";
const os = require("os");
const { openPage, stats, waitForFrame, sleep } = require("./page_driver");

const [url, runsText] = process.argv.slice(2);
const runs = Number(runsText || 3);
const TitleMenuFrame = 251;

// The page's turn reports over `seconds`: the mean of the means and the worst.
async function turnCost(page, seconds) {
  const reports = [];
  const end = Date.now() + seconds * 1000;
  let last = -1;
  while (Date.now() < end) {
    const s = await stats(page);
    if (s.turns !== last && s.turnMean !== null) {
      reports.push([s.turnMean, s.turnWorst]);
      last = s.turns;
    }
    await sleep(500);
  }
  const mean = reports.reduce((sum, r) => sum + r[0], 0) / Math.max(1, reports.length);
  const worst = Math.max(0, ...reports.map((r) => r[1]));
  return { mean, worst, reports: reports.length };
}

async function once() {
  const { page, close } = await openPage();
  try {
    const client = await page.target().createCDPSession();
    await client.send("Network.enable");
    await client.send("Network.setCacheDisabled", { cacheDisabled: true });
    let bytes = 0;
    let bytesAtMenu = null;
    client.on("Network.loadingFinished", (event) => { bytes += event.encodedDataLength; });
    const loadBefore = os.loadavg()[0];
    let bytesAtFirstFrame = null;
    await page.goto(url, { waitUntil: "load" });
    await waitForFrame(page, 1, 60);
    bytesAtFirstFrame = bytes;
    await waitForFrame(page, TitleMenuFrame, 60);
    bytesAtMenu = bytes;
    const start = await stats(page);
    // Where the time to the first frame goes, in milliseconds from navigation.
    const startUp = { firstFrame: start.firstFrame, codeReady: start.codeReady,
                      titleFilesArrived: start.titleFilesArrived, titleFilesInPlace: start.filesLoaded,
                      savesRead: start.savesRead, runtimeReady: start.runtimeReady,
                      wasmArrived: await page.evaluate(() => {
                        const wasm = performance.getEntriesByType("resource").find((e) => /\.wasm$/.test(e.name));
                        return wasm ? wasm.responseEnd : null;
                      }) };
    const title = await turnCost(page, 5);
    // The first stage: Enter, the opening story, then play with the ball launched.
    await page.keyboard.press("Enter");
    const started = (await stats(page)).framesShown;
    await waitForFrame(page, started + 1460, 60);
    await page.keyboard.down("Space");
    await sleep(100);
    await page.keyboard.up("Space");
    await page.keyboard.down("ArrowLeft");
    const play = await turnCost(page, 8);
    await page.keyboard.up("ArrowLeft");
    await sleep(3000);
    return { loadAverage: [loadBefore, os.loadavg()[0]], bytesBeforeFirstFrame: bytesAtFirstFrame,
             bytesBeforeTitleMenu: bytesAtMenu, bytesAll: bytes, firstFrameMs: start.firstFrame, startUp, title,
             play, lateFilesDone: (await stats(page)).lateFilesDone };
  } finally {
    await close();
  }
}

(async () => {
  const results = [];
  for (let i = 0; i < runs; i++) results.push(await once());
  console.log(JSON.stringify(results, null, 1));
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
