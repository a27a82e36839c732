// The page on a phone, played by touch, and on screens of every size, in
// Debian's Chromium, headless, driven over the DevTools protocol:
//   node touch_test.js URL REFERENCE_DIR OUT_DIR RUNNER
// REFERENCE_DIR holds the native runner's pictures of one game (story.png
// 200 frames after Enter on "start", stage.png the first stage with the ball
// on the paddle, prompt.png the retry/quit prompt after a lost ball,
// ranking.png the ranking after "quit"); RUNNER is the native headless
// runner.
// Checks, each in a fresh browser profile:
// - a phone (390 x 844 upright, then turned to 844 x 390), touch only: the
//   touch controls are buttons named for what they do, large enough for a
//   finger; the picture keeps its 4:3 shape, lies inside the screen and clear
//   of them in both positions; a whole game is played by touch: Enter starts
//   it and turns the story's pages, Left and Right move the paddle and stop
//   it when lifted, a finger sliding off a button keeps it held and scrolls
//   nothing, Right and Launch held together both act, Retry and Quit answer
//   the prompt after a lost ball, and the replay the game kept plays the same
//   score with the same retry in the native runner (a touch is the key);
// - on a phone, the title menu's "quit": a "Play again" button where the
//   picture was, which starts the page afresh at its title menu;
// - touch screens from 320 x 568 to 2560 x 1440, either way up: the
//   controls all on the page and the picture whole, also with the offer to
//   the world board shown, which lies on the page over none of them, its
//   field and button of a finger's size;
// - a keyboard and a mouse: no touch controls; the picture wholly inside the
//   page and clear of the line under it at 1024 x 768, also after the turn
//   figures (shown only with ?stats) have come, at sizes from 320 x 240 to
//   3840 x 2160 and in and out of fullscreen; the first touch brings the
//   controls, and the picture makes room for them.
// Writes OUT_DIR/phone-portrait.png, OUT_DIR/phone-landscape.png and OUT_DIR/phone-again.png.
"use strict";
const childProcess = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const { openPage, stats, framesShown, waitForFrame, sleep, compareCanvas, closeEnough } = require("./page_driver");

const [url, referenceDir, outDir, runner] = process.argv.slice(2);
const failures = [];
function check(ok, what) {
  console.log((ok ? "ok   " : "FAIL ") + what);
  if (!ok) failures.push(what);
}

const ControlNames = ["Left", "Right", "Launch", "Up", "Down", "Enter", "Retry", "Quit"];
// A finger's reach, in CSS pixels.
const SmallestControl = 44;
const Portrait = { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };
const Landscape = { width: 844, height: 390, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };
// Where the pictures show things, in the game's 640 x 480 pixels: the first
// stage's facts beside the field (which only the first stage shows), and
// the prompt's two lines.
const StageFacts = { x: 525, y: 295, width: 105, height: 150 };
const PromptLines = { x: 220, y: 155, width: 200, height: 90 };

async function withBrowser(body) {
  const { page, close } = await openPage(outDir);
  try {
    const errors = [];
    page.on("console", (message) => {
      if (message.type() === "error") errors.push(message.text());
    });
    page.on("pageerror", (error) => errors.push(error.message));
    await body(page);
    check(errors.length === 0, "no console errors" + (errors.length ? ": " + errors.join(" | ") : ""));
  } finally {
    await close();
  }
}

// Where the page has put things: the canvas, the line under it when shown,
// and every button shown, in CSS pixels. In fullscreen only what is inside
// the fullscreen element shows.
async function layout(page) {
  return page.evaluate(() => {
    const box = (element) => {
      const r = element.getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
    };
    const shown = (element) => {
      const r = element.getBoundingClientRect();
      const full = document.fullscreenElement;
      return r.width > 0 && r.height > 0 && getComputedStyle(element).visibility !== "hidden" &&
             (!full || full.contains(element));
    };
    const bar = document.getElementById("bar");
    const offer = document.getElementById("board");
    return {
      viewport: { width: innerWidth, height: innerHeight },
      canvas: box(document.getElementById("canvas")),
      bar: shown(bar) ? box(bar) : null,
      offer: shown(offer) ? box(offer) : null,
      buttons: Array.from(document.querySelectorAll("button")).filter(shown).map((button) =>
        Object.assign({ name: button.getAttribute("aria-label") || button.textContent.trim(),
                        element: button.tagName }, box(button))),
      fields: Array.from(document.querySelectorAll("input")).filter(shown).map((input) =>
        Object.assign({ name: input.getAttribute("aria-label") }, box(input))),
    };
  });
}

function overlap(a, b) {
  return Math.min(a.right, b.right) - Math.max(a.left, b.left) > 0.5 &&
         Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) > 0.5;
}

// The picture whole: 4:3 (to the rounding of a pixel), inside the viewport,
// clear of every button and of the line under it.
function checkPictureWhole(seen, where) {
  const c = seen.canvas;
  const v = seen.viewport;
  check(c.width > 0 && Math.abs(c.width * 3 - c.height * 4) <= 4,
        where + ": the picture keeps its 4:3 shape: " + c.width + " x " + c.height);
  check(c.left >= 0 && c.top >= 0 && c.right <= v.width && c.bottom <= v.height,
        where + ": the picture lies inside the " + v.width + " x " + v.height + " page: " + JSON.stringify(c));
  const covered = seen.buttons.filter((button) => overlap(button, c)).map((button) => button.name);
  if (seen.bar && overlap(seen.bar, c)) covered.push("the line under the picture");
  check(covered.length === 0, where + ": the picture is clear of the controls" +
        (covered.length ? ", but not of " + covered.join(", ") : ""));
}

// The touch controls as shown: every one a <button> of its name, within the
// page and large enough for a finger, none over another.
function checkControls(seen, where) {
  const missing = [];
  for (const name of ControlNames) {
    const button = seen.buttons.find((b) => b.name === name);
    if (!button || button.element !== "BUTTON") missing.push(name + " (none shown)");
    else if (button.width < SmallestControl || button.height < SmallestControl) {
      missing.push(name + " (" + button.width + " x " + button.height + ")");
    } else if (button.left < 0 || button.top < 0 || button.right > seen.viewport.width ||
               button.bottom > seen.viewport.height) {
      missing.push(name + " (off the page)");
    }
  }
  check(missing.length === 0, where + ": the touch controls " + ControlNames.join(", ") + " are buttons of at least " +
        SmallestControl + " px on the page" + (missing.length ? ": " + missing.join(", ") : ""));
  const touching = [];
  seen.buttons.forEach((a, i) => seen.buttons.slice(i + 1).forEach((b) => {
    if (overlap(a, b)) touching.push(a.name + "/" + b.name);
  }));
  check(touching.length === 0, where + ": no control lies over another" + (touching.length ? ": " + touching.join(", ") : ""));
}

// The offer to put a run on the world board, as a board's page shows it
// after a game (web/test/board_play_test.js follows a real one), with the
// longest of its status lines, or taken away again; once the page has laid
// it out (it makes room for it as it comes: two frames on, that is done).
async function showOffer(page, shown) {
  await page.evaluate((shown) => {
    document.getElementById("board").hidden = !shown;
    document.getElementById("board-status").textContent =
      shown ? "Verified: 123456 points. abcdefghi is number 1234 on the board. the run on the board" : "";
  }, shown);
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
}

// The offer on the page, over no control and clear of the picture, its
// field and button of a finger's size.
function checkOffer(seen, where) {
  const o = seen.offer;
  check(o !== null && o.left >= -0.5 && o.top >= -0.5 && o.right <= seen.viewport.width + 0.5 &&
        o.bottom <= seen.viewport.height + 0.5, where + ": the offer lies on the page: " + JSON.stringify(o));
  if (o === null) return;
  const send = seen.buttons.find((button) => button.name === "Send");
  const field = seen.fields.find((input) => input.name === "Board name");
  check(send !== undefined && field !== undefined && send.height >= SmallestControl && field.height >= SmallestControl,
        where + ": the offer's field and button are at least " + SmallestControl + " px tall: " +
        JSON.stringify([field && field.height, send && send.height]));
  const covered = seen.buttons.filter((button) => button.name !== "Send" && overlap(button, o)).map((button) => button.name);
  if (overlap(seen.canvas, o)) covered.push("the picture");
  check(covered.length === 0, where + ": the offer lies over no control and clear of the picture" +
        (covered.length ? ", but not of " + covered.join(", ") : ""));
}

// ---- Touches, as the browser gets them from a touch screen: each finger
// by its id, put down on a control's middle (or a point), moved, lifted.
class Fingers {
  constructor(page, client) {
    this.page = page;
    this.client = client;
    this.down = new Map();  // id -> point
  }
  async centre(name) {
    return this.page.evaluate((name) => {
      const r = document.querySelector(`button[aria-label="${name}"]`).getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
    }, name);
  }
  points() {
    return Array.from(this.down, ([id, p]) => ({ x: p.x, y: p.y, id, radiusX: 4, radiusY: 4, force: 1 }));
  }
  async put(id, name) {
    this.down.set(id, await this.centre(name));
    await this.client.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: this.points() });
  }
  async move(id, dx, dy) {
    const p = this.down.get(id);
    this.down.set(id, { x: p.x + dx, y: p.y + dy });
    await this.client.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: this.points() });
  }
  async lift(id) {
    const p = this.down.get(id);
    this.down.delete(id);
    await this.client.send("Input.dispatchTouchEvent", { type: "touchEnd",
      touchPoints: [{ x: p.x, y: p.y, id, radiusX: 4, radiusY: 4, force: 1 }] });
  }
  // A tap long enough for a turn of the game to see it.
  async tap(name) {
    await this.put(99, name);
    await sleep(80);
    await this.lift(99);
    await sleep(150);
  }
}

async function frames(page, count) {
  return waitForFrame(page, (await framesShown(page)) + count, 30);
}

// The paddle's middle and whether the ball rests on it, read from the
// picture: the paddle is the light shape in its rows of the field, the held
// ball the light pixels just above it. x is null when no paddle shows.
async function paddle(page) {
  return page.evaluate(() => {
    const scratch = document.createElement("canvas");
    scratch.width = 640;
    scratch.height = 480;
    const context = scratch.getContext("2d");
    const canvas = document.getElementById("canvas");
    if (!canvas.width || !canvas.height) return { x: null, ballHeld: false };  // the game has ended
    context.drawImage(canvas, 0, 0);
    const light = (data, i) => Math.min(data[i], data[i + 1], data[i + 2]) > 140;
    const rows = context.getImageData(161, 422, 318, 10).data;
    let sum = 0, count = 0;
    for (let i = 0; i < rows.length; i += 4) {
      if (light(rows, i)) {
        sum += 161 + (i / 4) % 318;
        count++;
      }
    }
    const x = count >= 40 ? sum / count : null;
    let ball = 0;
    if (x !== null) {
      const above = context.getImageData(Math.round(x) - 10, 408, 20, 10).data;
      for (let i = 0; i < above.length; i += 4) if (light(above, i)) ball++;
    }
    return { x, ballHeld: ball >= 12 };
  });
}

async function waitFor(what, seconds) {
  const end = Date.now() + seconds * 1000;
  while (Date.now() < end) {
    if (await what()) return true;
    await sleep(200);
  }
  return false;
}

// Whether the picture shows the letters of the reference picture's `area`
// (its light pixels; what lies behind them may differ): nine in ten of
// them the same to within 40 levels in each channel.
async function lettersShow(page, referencePng, area) {
  const reference = "data:image/png;base64," + fs.readFileSync(referencePng).toString("base64");
  return page.evaluate(async (source, area) => {
    const image = new Image();
    image.src = source;
    await image.decode();
    const scratch = document.createElement("canvas");
    scratch.width = 640;
    scratch.height = 480;
    const context = scratch.getContext("2d");
    const canvas = document.getElementById("canvas");
    if (!canvas.width || !canvas.height) return false;  // the game has ended
    context.drawImage(image, 0, 0);
    const want = context.getImageData(area.x, area.y, area.width, area.height).data;
    context.drawImage(canvas, 0, 0);
    const have = context.getImageData(area.x, area.y, area.width, area.height).data;
    let letters = 0, same = 0;
    for (let i = 0; i < want.length; i += 4) {
      if (want[i] * 0.3 + want[i + 1] * 0.59 + want[i + 2] * 0.11 < 150) continue;
      letters++;
      if ([0, 1, 2].every((c) => Math.abs(want[i + c] - have[i + c]) <= 40)) same++;
    }
    return letters >= 200 && same >= letters * 0.9;
  }, reference, area);
}

const promptShows = (page) => lettersShow(page, path.join(referenceDir, "prompt.png"), PromptLines);

// Waits for the prompt after a lost ball, the paddle sent from one wall to
// the other every second of the game's own time so that it never keeps
// catching the ball; false after `turns` of the game's turns without it, or
// once the game stops turning.
async function waitForPrompt(page, fingers, turns) {
  const end = (await framesShown(page)) + turns;
  let side = "Left";
  while ((await framesShown(page)) < end) {
    if (await promptShows(page)) return true;
    await fingers.put(3, side);
    const turned = await frames(page, 60);
    await fingers.lift(3);
    if (!turned) return false;
    if (await promptShows(page)) return true;
    if (!(await frames(page, 180))) return false;
    side = side === "Left" ? "Right" : "Left";
  }
  return false;
}

// The keys of a replay, turn by turn: for each change, the frame and which
// keys are held after it.
function replayKeys(text) {
  const lines = text.split("\n");
  const start = lines.indexOf("keys");
  const held = new Set();
  const changes = [];
  for (const line of lines.slice(start + 1)) {
    if (line === "end") break;
    const [frame, ...keys] = line.split(" ");
    for (const key of keys) {
      if (key[0] === "+") held.add(key.slice(1));
      else held.delete(key.slice(1));
    }
    changes.push({ frame: Number(frame), keys, held: new Set(held) });
  }
  return changes;
}

async function phone(page) {
  const client = await page.target().createCDPSession();
  const fingers = new Fingers(page, client);
  await page.setViewport(Portrait);
  await page.goto(url, { waitUntil: "load" });
  check(await waitForFrame(page, 400, 60), "upright: the page reaches the title menu");
  let seen = await layout(page);
  checkControls(seen, "upright");
  checkPictureWhole(seen, "upright");
  await page.screenshot({ path: path.join(outDir, "phone-portrait.png") });
  check(await page.evaluate(() => {
    const event = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
    document.querySelector('button[aria-label="Launch"]').dispatchEvent(event);
    return event.defaultPrevented;
  }), "a long press on a control opens no menu");

  // Enter on "start": the story's first page, 200 frames on.
  const started = await framesShown(page);
  await fingers.tap("Enter");
  check(await waitForFrame(page, started + 200, 30), "the game runs on after Enter");
  const story = await compareCanvas(page, path.join(referenceDir, "story.png"));
  check(closeEnough(story), "a touch of Enter started a game: the story's first page shows: " + JSON.stringify(story));

  // Turned sideways in the middle of the game.
  await page.setViewport(Landscape);
  await sleep(300);
  seen = await layout(page);
  checkControls(seen, "sideways");
  checkPictureWhole(seen, "sideways");

  // Enter turns the story's pages until the first stage shows.
  let inStage = false;
  for (let i = 0; i < 12 && !inStage; i++) {
    await fingers.tap("Enter");
    await frames(page, 100);
    inStage = closeEnough(await compareCanvas(page, path.join(referenceDir, "stage.png"), StageFacts));
  }
  check(inStage, "touches of Enter turned the story's pages to the first stage");
  const start = await paddle(page);
  check(start.x !== null && Math.abs(start.x - 320) < 6 && start.ballHeld,
        "the paddle waits in the middle with the ball on it: " + JSON.stringify(start));

  // Right held for a few turns moves the paddle right; lifted, it lets the
  // paddle coast to a stop well short of the wall (its middle there: 454).
  await fingers.put(1, "Right");
  await frames(page, 8);
  const moved = await paddle(page);
  check(moved.x > start.x + 15, "Right held moves the paddle right: " + start.x + " -> " + moved.x);
  await fingers.lift(1);
  await frames(page, 60);
  const stopped = await paddle(page);
  await frames(page, 30);
  const later = await paddle(page);
  check(stopped.x !== null && stopped.x < 450 && Math.abs(later.x - stopped.x) < 1,
        "lifted, Right lets the paddle stop short of the wall: " + stopped.x + " then " + later.x);

  // Left held, the finger sliding off it over the picture: the button keeps
  // it, nothing scrolls, and only lifting the finger lets it go.
  // How many turns the slide takes is the machine's affair: on a busy one the
  // paddle may reach the wall (its middle there: 185.5) before the finger
  // stops, so it counts as still held there too, where the button says so.
  await fingers.put(1, "Left");
  await frames(page, 10);
  const held = await paddle(page);
  for (let i = 0; i < 8; i++) await fingers.move(1, 40, -25);
  const sliding = await paddle(page);
  await frames(page, 20);
  const slid = await paddle(page);
  const leftHeld = await page.evaluate(() => document.querySelector('button[aria-label="Left"]').classList.contains("held"));
  const atWall = slid.x !== null && slid.x < 187;
  check(leftHeld && slid.x < held.x - 10 && (slid.x < sliding.x - 10 || atWall),
        "Left stays held while its finger slides off it: " + held.x + " -> " + sliding.x + " -> " + slid.x +
        (leftHeld ? "" : " (the button let go)"));
  check(await page.evaluate(() => scrollX === 0 && scrollY === 0 && visualViewport.scale === 1 &&
                                   visualViewport.offsetTop === 0 && visualViewport.offsetLeft === 0),
        "the sliding finger scrolled and zoomed nothing");
  // On to the left, for room to the right.
  await frames(page, 30);
  await fingers.lift(1);
  await frames(page, 60);

  // Right and Launch held together: the ball leaves, and Right, held on
  // through the other finger's touch, keeps moving the paddle.
  const before = await paddle(page);
  await fingers.put(1, "Right");
  await frames(page, 10);
  await fingers.put(2, "Launch");
  await frames(page, 10);
  await fingers.lift(2);
  const launched = await paddle(page);
  await frames(page, 20);
  const after = await paddle(page);
  check(before.ballHeld && !after.ballHeld, "Launch, touched while Right is held, launched the ball");
  check(after.x > launched.x + 10, "Right, held through Launch's touch, still moves the paddle: " +
        launched.x + " -> " + after.x);
  await page.screenshot({ path: path.join(outDir, "phone-landscape.png") });
  await fingers.lift(1);

  // The ball is lost (the paddle stays away): Retry, then the stage again.
  // The prompt takes R and Q half a second after it shows.
  check(await waitForPrompt(page, fingers, 7200), "the retry/quit prompt shows after the lost ball");
  await frames(page, 40);
  await fingers.tap("Retry");
  await frames(page, 60);
  const again = await paddle(page);
  check(!(await promptShows(page)) && again.x !== null && Math.abs(again.x - 320) < 6 && again.ballHeld,
        "Retry started the stage again, the paddle in the middle with the ball: " + JSON.stringify(again));

  // Launched, the paddle sent away to the left, the ball lost again: Quit.
  await fingers.tap("Launch");
  await fingers.put(1, "Left");
  await frames(page, 90);
  await fingers.lift(1);
  check(await waitForPrompt(page, fingers, 7200), "the prompt shows after the second lost ball");
  await frames(page, 40);
  await fingers.tap("Quit");
  await frames(page, 500);
  const ranking = await compareCanvas(page, path.join(referenceDir, "ranking.png"));
  check(closeEnough(ranking), "Quit ended the game: the ranking shows: " + JSON.stringify(ranking));

  // The game kept its replay as for keys: the keys the touches held, Space
  // pressed while Right was held, and the native runner playing it to the
  // same score, with the one retry.
  const replay = await page.evaluate(() => {
    try {
      return new TextDecoder().decode(FS.readFile("/game/replays/last.replay"));
    } catch (error) {
      return null;
    }
  });
  check(replay !== null && /^talvera replay 1\n/.test(replay) && /\nframes \d+ result\n/.test(replay),
        "the touch game left a replay of its result");
  if (replay === null) return;
  const changes = replayKeys(replay);
  const pressed = new Set(changes.flatMap((change) => change.keys.filter((key) => key[0] === "+")));
  check(["+enter", "+left", "+right", "+space", "+r", "+q"].every((key) => pressed.has(key)),
        "the replay holds the touched keys: " + Array.from(pressed).join(" "));
  check(changes.some((change) => change.keys.includes("+space") && change.held.has("right")),
        "the replay has Space pressed while Right was held");
  const work = fs.mkdtempSync(path.join(os.tmpdir(), "talvera-touch-"));
  try {
    fs.writeFileSync(path.join(work, "touch.replay"), replay);
    const verified = childProcess.spawnSync(runner, ["--dir", work, "--rules-only", "--replay",
                                                      path.join(work, "touch.replay"), "--verify"], { encoding: "utf8" });
    const last = verified.stdout.trim().split("\n").pop();
    check(verified.status === 0 && / retries 1 matches$/.test(last),
          "the native runner plays the touch game's replay to its claim, one retry: " + last + " (exit " +
          verified.status + ")");
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
}

// The title menu's "quit" on a phone: where the picture was, a button plays
// again, and it starts the game anew as a fresh page does: a new page whose
// title menu shows.
async function quitAndPlayAgain(page) {
  const client = await page.target().createCDPSession();
  const fingers = new Fingers(page, client);
  await page.setViewport(Portrait);
  await page.goto(url, { waitUntil: "load" });
  check(await waitForFrame(page, 400, 60), "upright: the page reaches the title menu");
  // Up from "start" wraps round to "quit".
  await fingers.tap("Up");
  await frames(page, 30);
  await fingers.tap("Enter");
  const offered = await waitFor(() => page.evaluate(() => {
    const button = document.getElementById("again-play");
    return button !== null && button.getClientRects().length > 0;
  }), 60);
  check(offered, "after \"quit\" the page offers to play again");
  if (!offered) return;
  const seen = await layout(page);
  const again = seen.buttons.find((button) => button.name === "Play again");
  check(again !== undefined && again.height >= SmallestControl && again.width >= SmallestControl &&
        again.left >= 0 && again.top >= 0 && again.right <= seen.viewport.width && again.bottom <= seen.viewport.height,
        "\"Play again\" is a button of at least " + SmallestControl + " px on the page: " + JSON.stringify(again));
  const touching = seen.buttons.filter((button) => button !== again && overlap(button, again)).map((button) => button.name);
  check(touching.length === 0, "\"Play again\" lies over no other control" + (touching.length ? ": " + touching.join(", ") : ""));
  check(!/[Rr]eload/.test(await page.$eval("#message", (element) => element.textContent)),
        "nothing asks the player to reload the page");
  await page.screenshot({ path: path.join(outDir, "phone-again.png") });

  const first = await page.evaluate(() => performance.timeOrigin);
  await Promise.all([page.waitForNavigation({ waitUntil: "load", timeout: 60000 }), page.tap("#again-play")]);
  check(await page.evaluate((first) => performance.timeOrigin !== first, first),
        "\"Play again\" starts the page afresh");
  check(await waitForFrame(page, 400, 60), "after \"Play again\" the game runs to its title menu");
  const title = await compareCanvas(page, path.join(referenceDir, "title.png"));
  check(closeEnough(title), "after \"Play again\" the title menu shows as at a first start: " + JSON.stringify(title));
  check(await page.evaluate(() => document.getElementById("again-play").getClientRects().length === 0),
        "the offer to play again is gone once the game runs");
}

// Touch screens from a small phone to a large tablet, either way up: the
// controls all on the page, none over another, the picture whole; and so
// with the offer to the world board shown, which lies over none of them.
async function touchScreens(page) {
  await page.setViewport(Portrait);
  await page.goto(url, { waitUntil: "load" });
  check(await waitForFrame(page, 60, 60), "on a touch screen the page runs");
  for (const [width, height] of [[320, 568], [360, 640], [390, 500], [390, 844], [768, 1024], [1024, 1366], [568, 320],
                                 [640, 360], [844, 390], [1024, 768], [1366, 1024], [2560, 1440]]) {
    await page.setViewport(Object.assign({}, Portrait, { width, height }));
    await sleep(300);
    let seen = await layout(page);
    const where = width + " x " + height + " by touch";
    checkControls(seen, where);
    checkPictureWhole(seen, where);
    await showOffer(page, true);
    seen = await layout(page);
    checkOffer(seen, where);
    checkControls(seen, where + " with the offer");
    checkPictureWhole(seen, where + " with the offer");
    await showOffer(page, false);
  }
}

async function screens(page) {
  await page.setViewport({ width: 1024, height: 768 });
  await page.goto(url, { waitUntil: "load" });
  check(await waitForFrame(page, 300, 60), "at 1024 x 768 the page reaches the title menu");
  let seen = await layout(page);
  check(ControlNames.every((name) => !seen.buttons.some((button) => button.name === name)),
        "a keyboard and a mouse get no touch controls: " + seen.buttons.map((button) => button.name).join(", "));
  // The turn figures come after a second of play.
  check(await waitFor(async () => (await stats(page)).turns > 0, 10), "the page counts the turns");
  check(await page.evaluate(() => document.getElementById("turns").offsetParent === null &&
                                   window.talveraStats.turnMean > 0),
        "the turn figures are kept but not shown");
  seen = await layout(page);
  checkPictureWhole(seen, "1024 x 768");
  check(seen.bar !== null && seen.bar.bottom <= 768, "the line under the picture is on the page");

  await page.goto(url + "?stats", { waitUntil: "load" });
  check(await waitFor(async () => (await stats(page)).turns > 0, 20), "with ?stats the page counts the turns");
  await sleep(300);
  check(await page.evaluate(() => /^turn [\d.]+ ms, worst [\d.]+ ms$/.test(document.getElementById("turns").textContent) &&
                                   document.getElementById("turns").offsetParent !== null),
        "with ?stats the turn figures show");
  checkPictureWhole(await layout(page), "1024 x 768 with the turn figures");

  for (const [width, height] of [[3840, 2160], [800, 600], [320, 240], [360, 640], [1280, 400]]) {
    await page.setViewport({ width, height });
    await sleep(300);
    checkPictureWhole(await layout(page), width + " x " + height);
  }

  // In and out of fullscreen, by the page's own button.
  await page.setViewport({ width: 1024, height: 768 });
  await page.click("#fullscreen");
  check(await waitFor(() => page.evaluate(() => document.fullscreenElement === document.getElementById("play")), 5),
        "the fullscreen button puts the picture fullscreen");
  await sleep(300);
  checkPictureWhole(await layout(page), "fullscreen");
  await page.evaluate(() => document.exitFullscreen());
  check(await waitFor(() => page.evaluate(() => document.fullscreenElement === null), 5), "out of fullscreen again");
  await sleep(300);
  checkPictureWhole(await layout(page), "out of fullscreen");

  // A touch screen beside the keyboard: its first touch brings the controls.
  await page.evaluate(() => document.getElementById("canvas").dispatchEvent(
    new PointerEvent("pointerdown", { pointerType: "touch", bubbles: true, isPrimary: true })));
  await sleep(300);
  seen = await layout(page);
  checkControls(seen, "after the first touch");
  checkPictureWhole(seen, "after the first touch");
}

(async () => {
  fs.mkdirSync(outDir, { recursive: true });
  for (const [what, scenario] of [["a phone, by touch", phone], ["a phone: quit, then play again", quitAndPlayAgain],
                                  ["touch screens of every size", touchScreens],
                                  ["screens of every size", screens]]) {
    console.log("-- " + what);
    await withBrowser(scenario);
  }
  if (failures.length) {
    console.log(failures.length + " check(s) failed");
    process.exit(1);
  }
  console.log("touch test passed");
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
