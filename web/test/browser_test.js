// The page in Debian's Chromium, headless, driven over the DevTools protocol:
//   node browser_test.js URL REFERENCE_DIR OUT_DIR
// REFERENCE_DIR holds the native runner's pictures of the same scenes
// (title.png at frame 400, story.png 200 frames after Enter on "start",
// title-config.png with the title menu's cursor moved down twice, to
// "config") and, in earlier/, a ranking and a settings file the native game
// wrote.
// Checks, each in a fresh browser profile:
// - a first visit: no console errors; the title menu looks like the native
//   one; Enter starts a game and the story's first page shows; the game's
//   keys are kept from the page's default action (scrolling); a setting
//   changed on the settings screen is stored and is there after a reload;
// - saves of earlier versions of the page (IDBFS at "/save", which other
//   games of the site may share) are brought over once and the old database
//   is left as it was; a store the browser refuses for want of space, or
//   never answers, is said on the page, and the next one lands; a store
//   asked for while one runs follows it;
// - a damaged stored entry is said on the page and replaced by the next store;
// - a game controller (the browser's gamepad, made up by the test) drives the
//   game: its d-pad and its left stick move the title menu's cursor, and its
//   A button on "start" starts a game as Enter does.
// Writes OUT_DIR/page.png.
"use strict";
const fs = require("fs");
const path = require("path");
const { openPage, framesShown, waitForFrame, press, sleep, compareCanvas, closeEnough } = require("./page_driver");

const [url, referenceDir, outDir] = process.argv.slice(2);
const failures = [];
function check(ok, what) {
  console.log((ok ? "ok   " : "FAIL ") + what);
  if (!ok) failures.push(what);
}

const SettingsFile = "コンフィグ.dat";
const RankingFile = "セーブデータ.dat";
// The settings file holds five 44-byte records, the music's first: x, y, a
// 32-byte label, then the level, little-endian.
const MusicLevelOffset = 40;
const DefaultMusicLevel = 7;

function musicLevel(bytes) {
  if (!Array.isArray(bytes) || bytes.length < MusicLevelOffset + 4) return null;
  return Buffer.from(bytes).readInt32LE(MusicLevelOffset);
}

function withMusicLevel(bytes, level) {
  const copy = Buffer.from(bytes);
  copy.writeInt32LE(level, MusicLevelOffset);
  return Array.from(copy);
}

const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

// A data file as the game holds it in its folder, or null.
async function gameFile(page, name) {
  return page.evaluate((name) => {
    try {
      return Array.from(FS.readFile("/game/" + name));
    } catch (e) {
      return null;
    }
  }, name);
}

// Every record of an IndexedDB database's store, as plain values (bytes as
// arrays, dates as text); null when there is no such database or store.
// Looking never makes a database that is not there, and gives up after 5 s
// (behind a transaction that never ends, say).
async function readDatabase(page, name, storeName) {
  return page.evaluate((name, storeName) => new Promise((resolve, reject) => {
    setTimeout(() => reject(new Error("reading " + name + " had no answer in 5 s")), 5000);
    const plain = (value) => {
      if (ArrayBuffer.isView(value)) return { bytes: Array.from(new Uint8Array(value.buffer, value.byteOffset, value.byteLength)) };
      if (value instanceof Date) return { date: value.toISOString() };
      if (value && typeof value === "object") {
        const copy = {};
        for (const key of Object.keys(value)) copy[key] = plain(value[key]);
        return copy;
      }
      return value;
    };
    const request = indexedDB.open(name);
    request.onupgradeneeded = () => request.transaction.abort();
    request.onerror = (event) => {
      event.preventDefault();
      resolve(null);
    };
    request.onsuccess = () => {
      const db = request.result;
      if (!db.objectStoreNames.contains(storeName)) {
        db.close();
        return resolve(null);
      }
      const records = {};
      const transaction = db.transaction(storeName, "readonly");
      const cursor = transaction.objectStore(storeName).openCursor();
      cursor.onsuccess = () => {
        if (!cursor.result) return;
        records[cursor.result.key] = plain(cursor.result.value);
        cursor.result.continue();
      };
      transaction.oncomplete = () => {
        db.close();
        resolve(records);
      };
      transaction.onabort = () => {
        db.close();
        reject(transaction.error);
      };
    };
  }), name, storeName);
}

// The data file the browser holds for the game, as bytes, or what is there instead.
async function storedFile(page, name) {
  let records;
  try {
    records = await readDatabase(page, "talvera", "files");
  } catch (error) {
    return error.message;
  }
  const record = records && records[name];
  return record && record.bytes ? record.bytes : record || null;
}

// Puts records into a database of the origin, making it (and the store, with
// `index` if given) when missing. `records`: key -> value, where
// { bytes: [...] } becomes a Uint8Array and { date: text } a Date.
async function writeDatabase(page, name, version, storeNames, index, records) {
  await page.evaluate((name, version, storeNames, index, records) => new Promise((resolve, reject) => {
    const real = (value) => {
      if (value && value.bytes) return new Uint8Array(value.bytes);
      if (value && value.date) return new Date(value.date);
      if (value && typeof value === "object") {
        const copy = {};
        for (const key of Object.keys(value)) copy[key] = real(value[key]);
        return copy;
      }
      return value;
    };
    const request = indexedDB.open(name, version);
    request.onupgradeneeded = () => {
      for (const storeName of storeNames) {
        if (request.result.objectStoreNames.contains(storeName)) continue;
        const store = request.result.createObjectStore(storeName);
        if (index) store.createIndex(index, index, { unique: false });
      }
    };
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
      const db = request.result;
      const transaction = db.transaction(Object.keys(records), "readwrite");
      for (const storeName of Object.keys(records)) {
        for (const key of Object.keys(records[storeName])) {
          transaction.objectStore(storeName).put(real(records[storeName][key]), key);
        }
      }
      transaction.oncomplete = () => {
        db.close();
        resolve();
      };
      transaction.onabort = () => reject(transaction.error);
    };
  }), name, version, storeNames, index, records);
}

// Emscripten's IDBFS, as earlier versions of the page used it: a database
// named after the mount point, version 21, store FILE_DATA with a timestamp
// index, each entry under its path: { timestamp, mode } for a folder and
// { timestamp, mode, contents } for a file.
async function writeIdbfs(page, mountPoint, entries) {
  const records = {};
  for (const [entryPath, contents] of Object.entries(entries)) {
    records[entryPath] = contents === "folder"
      ? { timestamp: { date: "2026-01-02T03:04:05.000Z" }, mode: 0o40777 }
      : { timestamp: { date: "2026-01-02T03:04:05.000Z" }, mode: 0o100666, contents: { bytes: contents } };
  }
  await writeDatabase(page, mountPoint, 21, ["FILE_DATA"], "timestamp", { FILE_DATA: records });
}

async function pageMessage(page) {
  return page.evaluate(() => document.getElementById("message").textContent);
}

async function saveCounts(page) {
  return page.evaluate(() => ({ saves: window.talveraStats.saves, errors: window.talveraStats.saveErrors }));
}

// Waits until the page has counted a store more than `before` (landed or
// failed); false if none ends within `seconds`.
async function waitForStore(page, before, seconds) {
  const end = Date.now() + seconds * 1000;
  while (Date.now() < end) {
    const now = await saveCounts(page);
    if (now.saves + now.errors > before.saves + before.errors) return true;
    await sleep(100);
  }
  return false;
}

// From the title menu with the cursor on "start": down to "config", into the
// settings, the music one step down, Enter (which stores the file).
async function musicOneStepDown(page, cursorOnConfig) {
  if (!cursorOnConfig) {
    await press(page, "ArrowDown");
    await press(page, "ArrowDown");
  }
  await press(page, "Enter");
  await waitForFrame(page, (await framesShown(page)) + 240, 30);  // the settings screen's fade
  await press(page, "ArrowLeft");
  await press(page, "Enter");
  // Back at the title menu, the cursor still on "config", once its fade is over.
  await waitForFrame(page, (await framesShown(page)) + 240, 30);
}

// Stores that go wrong on request, set up in each page before its scripts run.
// - window.testRefuseNextStore: the next store is refused as Chromium
//   refuses one past the site's quota: the transaction's requests succeed,
//   then it aborts with a QuotaExceededError and no error event. (The quota
//   cannot be made to bite on a store of a few hundred bytes from outside:
//   Chromium lets writes run on against space it counted earlier.)
// - window.testHangNextStore: the next store's transaction never ends, kept
//   busy with requests until the page gives it up.
function storesGoWrongOnRequest() {
  const put = IDBObjectStore.prototype.put;
  IDBObjectStore.prototype.put = function (...args) {
    const request = put.apply(this, args);
    const transaction = this.transaction;
    if (window.testRefuseNextStore) {
      window.testRefuseNextStore = false;
      request.addEventListener("success", () => {
        Object.defineProperty(transaction, "error", {
          value: new DOMException("The quota has been exceeded.", "QuotaExceededError"),
        });
        transaction.abort();
      });
    } else if (window.testHangNextStore) {
      window.testHangNextStore = false;
      const store = this;
      const keepBusy = () => {
        try {
          store.count().onsuccess = keepBusy;
        } catch (e) { /* given up */ }
      };
      request.addEventListener("success", keepBusy);
    }
    return request;
  };
}

async function withBrowser(body) {
  const { page, close } = await openPage(outDir);
  try {
    await page.evaluateOnNewDocument(storesGoWrongOnRequest);
    const errors = [];
    page.on("console", (message) => {
      if (message.type() === "error") errors.push(message.text());
    });
    page.on("pageerror", (error) => errors.push(error.message));
    page.on("requestfailed", (request) => errors.push("request failed: " + request.url()));
    await body(page);
    check(errors.length === 0, "no console errors" + (errors.length ? ": " + errors.join(" | ") : ""));
  } finally {
    await close();
  }
}

// A blank page of the game's site, made up by the test: there it sets up the
// browser's storage before the game's page opens.
async function openSidePage(page) {
  await page.setRequestInterception(true);
  const blank = (request) => {
    if (request.url() === url + "blank.html") {
      request.respond({ contentType: "text/html", body: "<!doctype html><title>blank</title><link rel=icon href=\"data:,\">" });
    } else {
      request.continue();
    }
  };
  page.on("request", blank);
  await page.goto(url + "blank.html");
  page.off("request", blank);
  await page.setRequestInterception(false);
}

async function firstVisit(page) {
  await page.goto(url, { waitUntil: "load" });
  check(await page.evaluate(() => document.title === "Talvera"), "the page's title is \"Talvera\"");
  check(await waitForFrame(page, 400, 60), "the game reaches its 400th frame (the title menu)");
  const title = await compareCanvas(page, path.join(referenceDir, "title.png"));
  check(closeEnough(title), "the title menu looks like the native runner's: " + JSON.stringify(title));
  await page.screenshot({ path: path.join(outDir, "page.png") });
  check(await page.evaluate(() => document.activeElement === document.getElementById("canvas")),
        "the canvas has the keyboard");

  // The game's keys must not scroll the page or press a button. The test's
  // own listener sees each key press once its dispatch is over, so it learns
  // whether any listener of the page kept the browser's default action.
  await page.evaluate(() => {
    window.testKeysSeen = [];
    window.addEventListener("keydown", (event) => {
      setTimeout(() => window.testKeysSeen.push({ code: event.code, kept: event.defaultPrevented }));
    });
  });
  // Enter on "start": the opening story's first page, 200 frames on.
  const startFrame = await framesShown(page);
  await press(page, "Enter");
  check(await waitForFrame(page, startFrame + 200, 30), "the game runs on after Enter");
  const story = await compareCanvas(page, path.join(referenceDir, "story.png"));
  check(closeEnough(story), "the story's first page shows: " + JSON.stringify(story));
  for (const key of ["Space", "ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight"]) await press(page, key);
  const seen = await page.evaluate(() => window.testKeysSeen);
  for (const key of ["Enter", "Space", "ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight"]) {
    const presses = seen.filter((event) => event.code === key);
    check(presses.length > 0 && presses.every((event) => event.kept),
          key + " is kept from the page's default action: " + JSON.stringify(presses));
  }

  // The settings: a fresh page, "config", the music one step down, Enter.
  await page.reload({ waitUntil: "load" });
  check(await waitForFrame(page, 300, 60), "the reloaded page reaches the title menu");
  check(await gameFile(page, SettingsFile) === null, "a first visit starts without a settings file");
  const before = await saveCounts(page);
  await musicOneStepDown(page, false);
  const chosen = DefaultMusicLevel - 1;
  const written = await gameFile(page, SettingsFile);
  check(musicLevel(written) === chosen, "leaving the settings wrote the music level " + chosen + ": " +
        musicLevel(written));
  check(await waitForStore(page, before, 15), "the store ended");
  const stored = await storedFile(page, SettingsFile);
  check(same(stored, written), "the browser holds the settings file as written: level " + musicLevel(stored));
  await page.reload({ waitUntil: "load" });
  check(await waitForFrame(page, 10, 60), "the page runs again after the reload");
  const restored = await gameFile(page, SettingsFile);
  check(musicLevel(restored) === chosen, "the music level " + chosen + " is there after the reload: " +
        musicLevel(restored));
  check(await pageMessage(page) === "", "the page shows no storage failure");
  check((await readDatabase(page, "/save", "FILE_DATA")) === null &&
        !(await page.evaluate(async () => (await indexedDB.databases()).map((db) => db.name))).includes("/save"),
        "looking for earlier saves left no \"/save\" database behind");
}

async function earlierSaves(page) {
  const ranking = Array.from(fs.readFileSync(path.join(referenceDir, "earlier", RankingFile)));
  const settings = withMusicLevel(fs.readFileSync(path.join(referenceDir, "earlier", SettingsFile)), 3);
  await openSidePage(page);
  await writeIdbfs(page, "/save", {
    "/save": "folder",
    ["/save/" + SettingsFile]: settings,
    // Another game of the same site keeping its saves in "/save" as well.
    "/save/other-game": "folder",
    "/save/other-game/progress.sav": [1, 2, 3, 4],
    "/save/high-scores.txt": Array.from(Buffer.from("someone 100\n")),
  });
  const old = await readDatabase(page, "/save", "FILE_DATA");

  await page.goto(url, { waitUntil: "load" });
  check(await waitForFrame(page, 300, 60), "with earlier saves, the page reaches the title menu");
  check(same(await gameFile(page, SettingsFile), settings), "the earlier settings are the game's");
  check(same(await storedFile(page, SettingsFile), settings), "the earlier settings are in the game's own database");
  check(same(await readDatabase(page, "/save", "FILE_DATA"), old),
        "the \"/save\" database is as it was, the other game's files with it");
  check(await pageMessage(page) === "", "bringing the saves over shows no failure: " + await pageMessage(page));

  // Brought over once: what "/save" holds later (a ranking an earlier copy
  // of the page, still open, stores there) is not taken.
  await writeIdbfs(page, "/save", { ["/save/" + RankingFile]: ranking });
  await page.reload({ waitUntil: "load" });
  check(await waitForFrame(page, 300, 60), "the reloaded page reaches the title menu");
  check(await gameFile(page, RankingFile) === null && await storedFile(page, RankingFile) === null &&
        musicLevel(await gameFile(page, SettingsFile)) === 3, "the earlier saves are brought over only once");

  // The browser refuses a store for want of space (the disk or the site's
  // quota full): the page says so, and the next store lands.
  await page.evaluate(() => { window.testRefuseNextStore = true; });
  let before = await saveCounts(page);
  await musicOneStepDown(page, false);
  check(await waitForStore(page, before, 15), "the refused store ended");
  const refused = await pageMessage(page);
  check(/could not be saved/.test(refused) && /QuotaExceededError/.test(refused),
        "the page says the store was refused: " + JSON.stringify(refused));
  check(musicLevel(await storedFile(page, SettingsFile)) === 3, "the refused store left the stored file as it was");
  before = await saveCounts(page);
  await musicOneStepDown(page, true);
  check(await waitForStore(page, before, 15), "the next store ended");
  const landed = await storedFile(page, SettingsFile);
  check(musicLevel(landed) === 1 && same(landed, await gameFile(page, SettingsFile)),
        "the next store landed with the music level 1: " + musicLevel(landed));
  check(await pageMessage(page) === "", "the page no longer shows the failure: " + JSON.stringify(await pageMessage(page)));

  // The game's way of storing a file, from here: beside the old one, then
  // renamed into place, which the page takes as the moment to store it.
  const current = await gameFile(page, SettingsFile);
  const storeSettings = (...levels) => page.evaluate((files) => {
    for (const bytes of files) {
      FS.writeFile("/game/コンフィグ.dat.new", new Uint8Array(bytes));
      FS.rename("/game/コンフィグ.dat.new", "/game/コンフィグ.dat");
    }
  }, levels.map((level) => withMusicLevel(current, level)));

  // A store the browser never answers is given up on in time, said on the
  // page, and the next store lands.
  await page.evaluate(() => { window.testHangNextStore = true; });
  before = await saveCounts(page);
  await storeSettings(2);
  check(await waitForStore(page, before, 20), "a store with no answer ended");
  const unanswered = await pageMessage(page);
  check(/could not be saved/.test(unanswered) && /no answer/.test(unanswered),
        "the page says the store had no answer: " + JSON.stringify(unanswered));
  before = await saveCounts(page);
  await storeSettings(3);
  check(await waitForStore(page, before, 15) && musicLevel(await storedFile(page, SettingsFile)) === 3 &&
        await pageMessage(page) === "", "the store after it landed: level " +
        musicLevel(await storedFile(page, SettingsFile)));

  // Two stores asked for at once: the second runs after the first, with the
  // file as it is by then.
  before = await saveCounts(page);
  await storeSettings(4, 5);
  const end = Date.now() + 15000;
  while (Date.now() < end && (await saveCounts(page)).saves < before.saves + 2) await sleep(100);
  check((await saveCounts(page)).saves === before.saves + 2 && musicLevel(await storedFile(page, SettingsFile)) === 5,
        "a store asked for while another runs follows it: level " + musicLevel(await storedFile(page, SettingsFile)));
}

async function damagedEntry(page) {
  await openSidePage(page);
  // The settings' record holds a folder, as IDBFS writes one, where the
  // file's bytes should be.
  await writeDatabase(page, "talvera", 1, ["files", "notes"], null, {
    files: { [SettingsFile]: { timestamp: { date: "2026-01-02T03:04:05.000Z" }, mode: 0o40777 } },
    notes: { "moved from /save": "2026-01-02T03:04:05.000Z" },
  });
  await page.goto(url, { waitUntil: "load" });
  check(await waitForFrame(page, 300, 60), "with a damaged entry, the page reaches the title menu");
  const said = await pageMessage(page);
  check(/settings could not be read/.test(said), "the page says the stored settings could not be read: " +
        JSON.stringify(said));
  check(await gameFile(page, SettingsFile) === null, "the game starts without the damaged settings");
  const before = await saveCounts(page);
  await musicOneStepDown(page, false);
  check(await waitForStore(page, before, 15), "the store ended");
  const stored = await storedFile(page, SettingsFile);
  check(musicLevel(stored) === DefaultMusicLevel - 1 && same(stored, await gameFile(page, SettingsFile)),
        "the store replaced the damaged entry: " + JSON.stringify(stored).slice(0, 60));
  check(await pageMessage(page) === "", "the page no longer shows the failure: " + JSON.stringify(await pageMessage(page)));
  await page.reload({ waitUntil: "load" });
  check(await waitForFrame(page, 10, 60), "the page runs again after the reload");
  check(musicLevel(await gameFile(page, SettingsFile)) === DefaultMusicLevel - 1,
        "the stored settings are there after the reload");
}

// A gamepad in the standard layout, plugged in before the page loads:
// navigator.getGamepads, which SDL reads every frame, reports it,
// window.testPadButton(button, down) presses and releases its buttons and
// window.testPadAxis(axis, value) moves a stick (-1 to 1).
function gamepadPluggedIn() {
  const buttons = Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 }));
  const pad = { id: "Talvera test pad (STANDARD GAMEPAD)", index: 0, connected: true, mapping: "standard",
                timestamp: 1, axes: [0, 0, 0, 0], buttons };
  Object.defineProperty(navigator, "getGamepads", { configurable: true, value: () => [pad] });
  window.testPadButton = (button, down) => {
    buttons[button] = { pressed: down, touched: down, value: down ? 1 : 0 };
    pad.timestamp += 1;
  };
  window.testPadAxis = (axis, value) => {
    pad.axes[axis] = value;
    pad.timestamp += 1;
  };
}

async function padPress(page, button) {
  await page.evaluate((button) => window.testPadButton(button, true), button);
  await sleep(60);
  await page.evaluate((button) => window.testPadButton(button, false), button);
  await sleep(250);
}

async function padStick(page, axis, value) {
  await page.evaluate((axis, value) => window.testPadAxis(axis, value), axis, value);
  await sleep(60);
  await page.evaluate((axis) => window.testPadAxis(axis, 0), axis);
  await sleep(250);
}

// The standard layout's buttons and axes.
const PadA = 0, PadDpadUp = 12, PadDpadDown = 13, PadLeftStickY = 1;

async function gameController(page) {
  await page.evaluateOnNewDocument(gamepadPluggedIn);
  await page.goto(url, { waitUntil: "load" });
  check(await waitForFrame(page, 400, 60), "with a gamepad plugged in, the page reaches the title menu");
  const title = await compareCanvas(page, path.join(referenceDir, "title.png"));
  check(closeEnough(title), "the title menu shows as without one: " + JSON.stringify(title));
  // Down once on the d-pad and once on the stick: the cursor on "config", as
  // two presses of the Down key leave it. It is the stick's first push since
  // the pad came, which SDL in a browser sends no event for.
  await padPress(page, PadDpadDown);
  await padStick(page, PadLeftStickY, 1);
  await waitForFrame(page, (await framesShown(page)) + 60, 30);
  const config = await compareCanvas(page, path.join(referenceDir, "title-config.png"));
  check(closeEnough(config), "the d-pad and the stick moved the cursor down to \"config\": " + JSON.stringify(config));
  // And back up to "start", once each way again.
  await padStick(page, PadLeftStickY, -1);
  await padPress(page, PadDpadUp);
  // The cursor's bar has grown to its length by then, as at frame 400.
  await waitForFrame(page, (await framesShown(page)) + 200, 30);
  const back = await compareCanvas(page, path.join(referenceDir, "title.png"));
  check(closeEnough(back), "the stick and the d-pad moved the cursor back up to \"start\": " + JSON.stringify(back));
  // A, the standard layout's first button, on "start": the story's first page, 200 frames on.
  const startFrame = await framesShown(page);
  await padPress(page, PadA);
  check(await waitForFrame(page, startFrame + 200, 30), "the game runs on after A");
  const story = await compareCanvas(page, path.join(referenceDir, "story.png"));
  check(closeEnough(story), "the gamepad's A started a game: the story's first page shows: " + JSON.stringify(story));
}

(async () => {
  fs.mkdirSync(outDir, { recursive: true });
  for (const [what, scenario] of [["a first visit", firstVisit], ["earlier saves and a refused store", earlierSaves],
                                  ["a damaged entry", damagedEntry], ["a game controller", gameController]]) {
    console.log("-- " + what);
    await withBrowser(scenario);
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
