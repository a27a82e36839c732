// The game's page as the world board serves it (/play/), in Debian's
// Chromium, headless:
//   node board_play_test.js BOARD_URL RUN_ID NATIVE_TRACE OUT_DIR
// RUN_ID is a verified run on the board; NATIVE_TRACE the native runner's
// --trace of its replay.
// Checks:
// - watching: /play/?replay=<the run's replay> plays it to its end, four
//   times as fast after Tab, with the very turns of the native runner (the
//   page's trace hook against the runner's trace); a replay of another site,
//   a missing one and a damaged one (a file picked with the page's own
//   button: the board keeps no file that is no replay) are never played: the
//   page says why in one line and the title menu comes up; the board's run
//   page links to it;
// - sending: a game played in the page to its result is offered to the
//   board; sent while the network is cut off, it waits in the browser and is
//   sent once when the network is back (one POST, none again after a reload),
//   and the board's page lists it verified under the name typed;
// - on a phone (390 x 844, by touch): a watched replay's end offers to play,
//   which opens the page afresh, no replay in it, at its title menu; a
//   game's offer to the board comes, is sent and followed while every touch
//   control stays where it was, and the offer's name field and Send button
//   are of a finger's size.
// Writes OUT_DIR/watch.png, OUT_DIR/board-after-page.png, OUT_DIR/phone-watch-ended.png,
// OUT_DIR/phone-offer.png and OUT_DIR/phone-offer-verified.png.
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const { openPage, framesShown, waitForFrame, sleep } = require("./page_driver");

const [boardUrl, runId, nativeTrace, outDir] = process.argv.slice(2);
const failures = [];
function check(ok, what) {
  console.log((ok ? "ok   " : "FAIL ") + what);
  if (!ok) failures.push(what);
}

const TraceFields = ["Scene", "StageNumber", "Score", "RetryCount", "PaddleX", "BallX", "BallY"];
const Portrait = { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };
// A finger's reach, in CSS pixels.
const SmallestControl = 44;

function nativeTurns() {
  return fs.readFileSync(nativeTrace, "utf8").split("\n").filter((line) => line.trim()).map((line) => {
    const turn = JSON.parse(line);
    return TraceFields.map((field) => turn[field]);
  });
}

// Waits until `test` holds in the page; false once `seconds` pass without
// progress: a new turn of a watched replay, or new words from the board.
async function waitFor(page, test, seconds) {
  let end = Date.now() + seconds * 1000;
  let last;
  while (Date.now() < end) {
    if (await page.evaluate(test)) return true;
    const now = await page.evaluate(() => JSON.stringify([window.talveraWatch && window.talveraWatch.turns.length,
                                                          (document.getElementById("board-status") || {}).textContent]));
    if (now !== last) {
      last = now;
      end = Date.now() + seconds * 1000;
    }
    await sleep(100);
  }
  return false;
}

function watchErrors(page) {
  const errors = [];
  page.on("console", (message) => {
    // A refused fetch is logged by the browser itself, as it should be.
    if (message.type() === "error" && !/Failed to load resource/.test(message.text())) errors.push(message.text());
  });
  page.on("pageerror", (error) => errors.push(String(error)));
  return errors;
}

async function watching(page) {
  const errors = watchErrors(page);
  const replay = "/api/runs/" + runId + "/replay";
  await page.goto(boardUrl + "play/?trace&replay=" + encodeURIComponent(replay), { waitUntil: "load" });
  check(await waitForFrame(page, 30, 60), "the watched replay starts");
  await page.keyboard.down("Tab");
  await sleep(80);
  await page.keyboard.up("Tab");
  const started = Date.now();
  // A picture while the ball is in play, with the replay's mark.
  if (await waitFor(page, () => window.talveraWatch.turns.length >= 1900, 60)) {
    await page.screenshot({ path: path.join(outDir, "watch.png") });
  }
  const ended = await waitFor(page, () => window.talveraWatch.ended, 120);
  check(ended, "the replay plays to its end");
  const seconds = (Date.now() - started) / 1000;
  const turns = await page.evaluate(() => window.talveraWatch.turns);
  const native = nativeTurns();
  let first = -1;
  for (let i = 0; i < Math.max(turns.length, native.length); ++i) {
    if (JSON.stringify(turns[i]) !== JSON.stringify(native[i])) {
      first = i;
      break;
    }
  }
  check(turns.length > 1000 && first === -1, "the page played the native runner's " + native.length + " turns, got " +
        turns.length + (first >= 0 ? "; the first differing is turn " + (first + 1) + ": page " +
        JSON.stringify(turns[first]) + ", native " + JSON.stringify(native[first]) : ""));
  check(seconds < native.length / 60 / 2, "Tab plays it faster: " + native.length + " turns in " + seconds.toFixed(1) + " s");
  const said = await page.$eval("#message", (element) => element.textContent);
  check(!/game has ended/.test(said), "a replay's end is not the game's: " + said);
  check(errors.length === 0, "no console errors while watching: " + JSON.stringify(errors));

  const refusals = [
    ["https://example.com/a.replay", /own site/],
    ["/api/runs/" + "0".repeat(64) + "/replay", /404/],
  ];
  for (const [source, said] of refusals) {
    await page.goto(boardUrl + "play/?replay=" + encodeURIComponent(source), { waitUntil: "load" });
    const title = await waitForFrame(page, 300, 60);
    const message = await page.$eval("#message", (element) => element.textContent);
    check(title && said.test(message) && !message.includes("\n"),
          "a replay from " + source.slice(0, 40) + " is not played, the title comes up, one line says why: " + message);
  }
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "talvera-damaged-"));
  try {
    const damaged = path.join(folder, "damaged.replay");
    fs.writeFileSync(damaged, "talvera replay, damaged\n");
    await page.goto(boardUrl + "play/", { waitUntil: "load" });
    await Promise.all([page.waitForNavigation({ waitUntil: "load" }),
                       page.$("#bar input[type=file]").then((chooser) => chooser.uploadFile(damaged))]);
    const title = await waitForFrame(page, 300, 60);
    const message = await page.$eval("#message", (element) => element.textContent);
    check(title && /^\/watched\/damaged\.replay: line 1: /.test(message) && !message.includes("\n"),
          "a damaged replay picked in the page is not played, the title comes up, one line says why: " + message);
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }

  await page.goto(boardUrl + "runs/" + runId, { waitUntil: "load" });
  const link = await page.$eval("a.watch", (anchor) => anchor.getAttribute("href")).catch(() => null);
  check(link === "/play/?replay=" + encodeURIComponent(replay), "the run's page links to watching it: " + link);
}

// Keys by the game's frames, as the runner's key scripts give them: the
// story is skipped by nothing, so the ball is launched once the first stage
// shows, and Q given up after the ball is lost.
async function playShortGame(page) {
  await waitForFrame(page, 252, 60);
  await page.keyboard.down("Enter");
  await waitForFrame(page, 262, 10);
  await page.keyboard.up("Enter");
  await waitForFrame(page, 1700, 60);
  await page.keyboard.down("Space");
  await waitForFrame(page, 1710, 10);
  await page.keyboard.up("Space");
  await waitForFrame(page, 2300, 30);
  await page.keyboard.down("KeyQ");
  const offered = await waitFor(page, () => !document.getElementById("board").hidden, 30);
  await page.keyboard.up("KeyQ");
  return offered;
}

async function sending(page, browser) {
  const errors = watchErrors(page);
  const posts = [];
  // What reached the board: a POST the browser only tried while offline never does.
  page.on("response", (response) => {
    const request = response.request();
    if (request.method() === "POST" && request.url().includes("/api/runs")) posts.push(response.status());
  });
  await page.goto(boardUrl + "play/", { waitUntil: "load" });
  const offered = await playShortGame(page);
  const kept = await page.evaluate(() => {
    try {
      return FS.readdir("/game/replays").join(" ") + " after " + window.talveraStats.framesShown + " frames";
    } catch (error) {
      return "no replays after " + window.talveraStats.framesShown + " frames";
    }
  });
  check(offered, "after a game that reached its result, the page offers it to the board (kept: " + kept + ")");

  const name = "page:run";
  await page.evaluate((name) => {
    const input = document.getElementById("board-name");
    input.value = name;
    input.dispatchEvent(new Event("input"));
  }, name);
  await page.setOfflineMode(true);
  await page.click("#board-send");
  const waits = await waitFor(page, () => /waits/.test(document.getElementById("board-status").textContent), 20);
  check(waits, "sent without a network, the run waits in the browser");
  check(posts.length === 0, "nothing reached the board while offline");
  await page.setOfflineMode(false);
  await page.evaluate(() => window.dispatchEvent(new Event("online")));
  const verified = await waitFor(page, () => /Verified/.test(document.getElementById("board-status").textContent), 90);
  const status = await page.$eval("#board-status", (element) => element.textContent);
  check(verified, "back online, the run is sent and followed until verified: " + status);

  await page.reload({ waitUntil: "load" });
  await waitForFrame(page, 60, 60);
  await sleep(2000);
  check(posts.length === 1, "the run was sent once, and not again after a reload: " + JSON.stringify(posts));

  const board = await browser.newPage();
  await board.goto(boardUrl, { waitUntil: "load" });
  const rows = await board.$$eval("tbody tr", (trs) => trs.map((tr) => [...tr.cells].map((td) => td.textContent)));
  check(rows.some((row) => row[1] === name), "the board's page lists the run sent from the page: " + JSON.stringify(rows));
  await board.screenshot({ path: path.join(outDir, "board-after-page.png"), fullPage: true });
  check(errors.length === 0, "no console errors while playing and sending: " + JSON.stringify(errors));
}

// Where each shown control of the game's page is, in CSS pixels, by its name.
async function controls(page) {
  return page.evaluate(() => Array.from(document.querySelectorAll("button")).filter((button) =>
    button.getClientRects().length > 0).map((button) => {
    const r = button.getBoundingClientRect();
    return { name: button.getAttribute("aria-label") || button.textContent.trim(), left: r.left, top: r.top,
             width: r.width, height: r.height };
  }));
}

const TouchControls = ["Up", "Down", "Left", "Right", "Retry", "Quit", "Enter", "Launch"];

// The touch controls' places in `now` against `before`: the names of those that moved.
function moved(before, now) {
  return TouchControls.filter((name) => {
    const a = before.find((control) => control.name === name);
    const b = now.find((control) => control.name === name);
    return !a || !b || ["left", "top", "width", "height"].some((side) => Math.abs(a[side] - b[side]) > 0.5);
  }).map((name) => {
    const b = now.find((control) => control.name === name);
    return name + (b ? " (now at " + Math.round(b.left) + ", " + Math.round(b.top) + ")" : " (gone)");
  });
}

async function box(page, selector) {
  return page.$eval(selector, (element) => {
    const r = element.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
  });
}

// A watched replay's end on a phone: "Play" where the picture was,
// which opens the game's page afresh, no replay in it, at its title menu.
async function watchedOnPhone(page) {
  const errors = watchErrors(page);
  await page.setViewport(Portrait);
  const replay = "/api/runs/" + runId + "/replay";
  await page.goto(boardUrl + "play/?replay=" + encodeURIComponent(replay), { waitUntil: "load" });
  check(await waitForFrame(page, 30, 60), "on a phone the watched replay starts");
  await page.keyboard.down("Tab");
  await sleep(80);
  await page.keyboard.up("Tab");
  const ended = await waitFor(page, () => window.talveraWatch.ended, 120);
  check(ended, "on a phone the replay plays to its end");
  const offered = ended && await waitFor(page, () => {
    const button = document.getElementById("again-play");
    return button !== null && button.getClientRects().length > 0;
  }, 30);
  check(offered, "a watched replay's end offers to play");
  if (!offered) return;
  const again = await box(page, "#again-play");
  check(again.height >= SmallestControl && again.left >= 0 && again.right <= Portrait.width &&
        again.bottom <= Portrait.height, "\"Play\" is a button of a finger's size on the page: " + JSON.stringify(again));
  await page.screenshot({ path: path.join(outDir, "phone-watch-ended.png") });
  await Promise.all([page.waitForNavigation({ waitUntil: "load", timeout: 60000 }), page.tap("#again-play")]);
  check(new URL(page.url()).pathname === "/play/" && !new URL(page.url()).searchParams.has("replay"),
        "\"Play\" opens the game's page without the replay: " + page.url());
  check(await waitForFrame(page, 400, 60) && await page.evaluate(() => window.talveraWatch.replay === null &&
                                                                   !document.documentElement.classList.contains("watching")),
        "after \"Play\" a game of the player's own runs to its title menu");
  check(errors.length === 0, "no console errors on the phone: " + JSON.stringify(errors));
}

// A game's offer to the board on a phone: the touch controls stay where they
// were when the offer comes, and while its status lines come.
async function offerOnPhone(page) {
  const errors = watchErrors(page);
  await page.setViewport(Portrait);
  await page.goto(boardUrl + "play/", { waitUntil: "load" });
  await waitForFrame(page, 60, 60);
  const before = await controls(page);
  check(TouchControls.every((name) => before.some((control) => control.name === name)),
        "the phone shows the touch controls: " + before.map((control) => control.name).join(", "));
  const offered = await playShortGame(page);
  check(offered, "on a phone a game that reached its result is offered to the board");
  if (!offered) return;
  let now = await controls(page);
  let away = moved(before, now);
  check(away.length === 0, "the offer leaves every touch control where it was" + (away.length ? ": " + away.join(", ") : ""));
  const field = await box(page, "#board-name");
  const send = await box(page, "#board-send");
  check(field.height >= SmallestControl && send.height >= SmallestControl,
        "the offer's name field and Send button are at least " + SmallestControl + " px tall: " +
        field.height + " and " + send.height);
  const row = await box(page, "#board");
  const covered = now.filter((control) => control.name !== "Send" &&
    Math.min(control.left + control.width, row.right) - Math.max(control.left, row.left) > 0.5 &&
    Math.min(control.top + control.height, row.bottom) - Math.max(control.top, row.top) > 0.5);
  check(row.left >= 0 && row.right <= Portrait.width + 0.5 && row.bottom <= Portrait.height + 0.5 &&
        covered.length === 0, "the offer lies on the page, over no control: " + JSON.stringify(row) +
        (covered.length ? ", over " + covered.map((control) => control.name).join(", ") : ""));
  await page.screenshot({ path: path.join(outDir, "phone-offer.png") });

  await page.evaluate(() => {
    const input = document.getElementById("board-name");
    input.value = "phone";
    input.dispatchEvent(new Event("input"));
  });
  await page.tap("#board-send");
  const verified = await waitFor(page, () => /Verified/.test(document.getElementById("board-status").textContent), 90);
  const status = await page.$eval("#board-status", (element) => element.textContent);
  check(verified, "on a phone the run is sent and followed until verified: " + status);
  now = await controls(page);
  away = moved(before, now);
  check(away.length === 0, "with the offer's status lines come, every touch control is where it was" +
        (away.length ? ": " + away.join(", ") : ""));
  await page.screenshot({ path: path.join(outDir, "phone-offer-verified.png") });
  check(errors.length === 0, "no console errors on the phone: " + JSON.stringify(errors));
}

(async () => {
  for (const part of [watching, sending, watchedOnPhone, offerOnPhone]) {
    const { browser, page, close } = await openPage();
    try {
      await part(page, browser);
    } catch (error) {
      check(false, part.name + ": " + (error.stack || error));
    } finally {
      await close();
    }
  }
  if (failures.length > 0) {
    console.log(failures.length + " check(s) failed");
    process.exit(1);
  }
  console.log("board_play_test: all checks passed");
})();
