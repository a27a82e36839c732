// The page installed and offline, in Debian's Chromium, headless, driven over
// the DevTools protocol:
//   node offline_test.js BUILD_DIR REFERENCE_DIR OUT_DIR
// Serves BUILD_DIR (the web build) itself, in a folder of the site (/play/,
// as the world board serves it), so that it can cut the network and put a
// newer version of the game in place. REFERENCE_DIR holds the native runner's
// title.png and story.png (see browser_test.js).
// Checks, in one browser profile:
// - the page names its web app manifest (the game's name, its icons, black,
//   landscape) and its service worker takes the folder;
// - after one visit the worker's cache, named after the game's version, holds
//   every file of the page, each fetched from the server only once; the
//   worker answers only for the page's own files, and a second visit is
//   served from the cache;
// - with the network cut off (the browser offline and the server stopped) a
//   reload reaches the title menu as the native runner draws it, and a game
//   starts: the story's first page, a file of the first visit's later ones;
// - a newer version on the server is told on the page, and once the old
//   page has been closed it replaces the old cache whole: one cache, the
//   new one, and the page runs from it.
"use strict";
const fs = require("fs");
const http = require("http");
const path = require("path");
const { openPage, stats, waitForFrame, press, sleep, compareCanvas, closeEnough } = require("./page_driver");

const [buildDir, referenceDir, outDir] = process.argv.slice(2);
const failures = [];
function check(ok, what) {
  console.log((ok ? "ok   " : "FAIL ") + what);
  if (!ok) failures.push(what);
}

const Folder = "/play/";
const Types = { ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".wasm": "application/wasm",
                ".json": "application/json", ".webmanifest": "application/manifest+json", ".png": "image/png",
                ".jpg": "image/jpeg", ".ogg": "audio/ogg" };

// The build as its service worker knows it.
const workerText = fs.readFileSync(path.join(buildDir, "service_worker.js"), "utf8");
const build = JSON.parse(workerText.match(/\nvar Build = (.*);\n/)[1]);
const version = fs.readFileSync(path.join(buildDir, "cmake/generated/shell/version.h"), "utf8")
  .match(/#define TALVERA_VERSION "([^"]+)"/)[1];
const pageFiles = Object.keys(build.files);

// A static server of the build under Folder, and of a blank page outside it.
// It notes every request (method and path, decoded) and takes any POST;
// `newerVersion` makes its service worker say another version of the game,
// `otherBytes` a file of it another build's.
class Server {
  constructor() {
    this.requests = [];
    this.newerVersion = null;
    this.otherBytes = {};  // name under the folder -> what the server sends instead
    this.sockets = new Set();
    this.server = http.createServer((request, response) => this.answer(request, response));
    this.server.on("connection", (socket) => {
      this.sockets.add(socket);
      socket.on("close", () => this.sockets.delete(socket));
    });
  }
  answer(request, response) {
    const name = decodeURIComponent(new URL(request.url, "http://here").pathname);
    this.requests.push(request.method + " " + name);
    if (request.method === "POST") {
      response.writeHead(200, { "Content-Type": "text/plain" });
      return response.end("taken");
    }
    if (name === "/blank.html") {
      response.writeHead(200, { "Content-Type": "text/html" });
      return response.end("<!doctype html><title>blank</title><link rel=icon href=\"data:,\">");
    }
    const relative = name.startsWith(Folder) ? name.slice(Folder.length) || "index.html" : null;
    const file = relative === null ? null : path.resolve(buildDir, relative);
    if (request.method !== "GET" || file === null || !file.startsWith(path.resolve(buildDir) + path.sep) ||
        !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404);
      return response.end();
    }
    let body = this.otherBytes[relative] || fs.readFileSync(file);
    if (relative === "service_worker.js" && this.newerVersion) {
      body = Buffer.from(body.toString("utf8").replace('"version": "' + build.version + '"',
                                                       '"version": "' + this.newerVersion + '"'));
    }
    // Kept by the browser, but asked for again at each use, as a server that
    // may change its files says.
    response.writeHead(200, { "Content-Type": Types[path.extname(file)] || "application/octet-stream",
                              "Content-Length": body.length, "Last-Modified": fs.statSync(file).mtime.toUTCString(),
                              "Cache-Control": "no-cache" });
    response.end(body);
  }
  listen(port) {
    return new Promise((resolve) => this.server.listen(port || 0, "127.0.0.1", () => resolve(this.server.address().port)));
  }
  stop() {
    for (const socket of this.sockets) socket.destroy();
    return new Promise((resolve) => this.server.close(resolve));
  }
  // The requests for files of the page since `from`, by name under the folder.
  pageRequests(from) {
    return this.requests.slice(from).filter((r) => r.startsWith("GET " + Folder))
      .map((r) => r.slice(("GET " + Folder).length) || "index.html")
      .filter((name) => pageFiles.includes(name));
  }
}

async function cacheNames(page) {
  return page.evaluate(() => caches.keys());
}

// The page's files a cache holds, by their names under the folder (the
// folder itself is the page, index.html).
async function cachedFiles(page, cacheName) {
  return page.evaluate(async (cacheName, folder) => {
    const cache = await caches.open(cacheName);
    return (await cache.keys()).map((request) =>
      decodeURIComponent(new URL(request.url).pathname).slice(folder.length) || "index.html");
  }, cacheName, Folder);
}

// Waits until `what` holds; false once `seconds` pass in which `progress`
// (when given) answered nothing new: a service worker filling its cache on
// a busy machine is slow, not stuck.
async function waitFor(what, seconds, progress) {
  let end = Date.now() + seconds * 1000;
  let last;
  while (Date.now() < end) {
    if (await what()) return true;
    if (progress) {
      const now = JSON.stringify(await progress());
      if (now !== last) {
        last = now;
        end = Date.now() + seconds * 1000;
      }
    }
    await sleep(250);
  }
  return false;
}

// What a service worker's install or activation changes as it goes: each
// cache's name and how many files it holds.
async function cacheProgress(page) {
  return page.evaluate(async () => {
    const names = await caches.keys();
    return Promise.all(names.map(async (name) => name + ":" + (await (await caches.open(name)).keys()).length));
  });
}

async function pageMessage(page) {
  return page.evaluate(() => document.getElementById("message").textContent);
}

(async () => {
  fs.mkdirSync(outDir, { recursive: true });
  const server = new Server();
  const port = await server.listen();
  const origin = "http://127.0.0.1:" + port;
  const url = origin + Folder;
  const cacheName = "talvera-" + version + "-" + build.id + " " + Folder;
  const { page, close } = await openPage(outDir);
  const errors = [];
  let refusalsExpected = 0;  // the worker's refusals the test brings about, which the console reports
  page.on("console", (message) => {
    if (message.type() !== "error") return;
    if (refusalsExpected > 0 && / 409 \(Another version of the game\)/.test(message.text())) refusalsExpected--;
    else errors.push(message.text());
  });
  page.on("pageerror", (error) => errors.push(error.message));
  try {
    // ---- The first visit.
    await page.goto(url, { waitUntil: "load" });
    check(await waitForFrame(page, 300, 60), "the page in " + Folder + " reaches the title menu");
    check(await waitFor(async () => (await stats(page)).lateFilesDone, 120), "every file of the page arrived");
    check(await waitFor(async () => {
      const names = await cacheNames(page);
      return names.length === 1 && names[0] === cacheName && (await cachedFiles(page, cacheName)).length === pageFiles.length;
    }, 60, () => cacheProgress(page)), "after one visit one cache, \"" + cacheName + "\", holds every file of the page (" + pageFiles.length + ")");
    const kept = await cachedFiles(page, cacheName);
    const missing = pageFiles.filter((name) => !kept.includes(name));
    check(missing.length === 0, "none is missing" + (missing.length ? ": " + missing.slice(0, 5).join(", ") : ""));
    const counts = {};
    server.pageRequests(0).forEach((name) => { counts[name] = (counts[name] || 0) + 1; });
    const twice = Object.keys(counts).filter((name) => counts[name] > 1 && name !== "service_worker.js");
    check(twice.length === 0, "each was fetched from the server once" + (twice.length ? ", not " + twice.join(", ") : ""));
    check(await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).scope) === url,
          "the service worker takes the page's folder, " + Folder);

    // What a browser reads to install the page (after the count above: the
    // test's own fetches are not the page's).
    const manifest = await page.evaluate(async () => {
      const link = document.querySelector('link[rel="manifest"]');
      const response = link && await fetch(link.href);
      return response && response.ok ? { text: await response.text(), base: link.href } : null;
    });
    let app = null;
    try {
      app = JSON.parse(manifest.text);
    } catch (error) { /* said below */ }
    check(app !== null && app.name === "Talvera" && app.background_color === "#000000" &&
          app.theme_color === "#000000" && /^landscape/.test(app.orientation) &&
          ["fullscreen", "standalone"].includes(app.display),
          "the page names a web app manifest: Talvera, black, landscape, " + (app && app.display));
    const icons = app ? await page.evaluate(async (icons, base) => Promise.all(icons.map(async (icon) => {
      const image = new Image();
      image.src = new URL(icon.src, base).href;
      await image.decode().catch(() => {});
      return icon.sizes + " " + image.naturalWidth + "x" + image.naturalHeight;
    })), app.icons || [], manifest.base) : [];
    check(["192x192 192x192", "512x512 512x512"].every((size) => icons.includes(size)),
          "its icons of 192 and 512 pixels are the sizes they say: " + icons.join(", "));

    // ---- The second visit: served from the cache; what is not the page's
    // own goes to the server as it is.
    let from = server.requests.length;
    await page.reload({ waitUntil: "load" });
    check(await waitForFrame(page, 300, 60), "the second visit reaches the title menu");
    check(await page.evaluate(() => navigator.serviceWorker.controller !== null), "the second visit runs under the worker");
    const fetched = server.pageRequests(from).filter((name) => name !== "service_worker.js");
    check(fetched.length === 0, "the second visit fetched none of the page's files from the server" +
          (fetched.length ? ": " + fetched.join(", ") : ""));
    from = server.requests.length;
    const others = await page.evaluate(async (origin) => [
      (await fetch("talvera-headless.js")).status,
      (await fetch("files.json", { method: "POST", body: "x" })).status,
      (await fetch("files.json?x=1")).status,
      (await fetch(origin + "/blank.html")).status,
    ], origin);
    const asked = server.requests.slice(from);
    check(same(others, [200, 200, 200, 200]) &&
          same(asked, ["GET " + Folder + "talvera-headless.js", "POST " + Folder + "files.json",
                       "GET " + Folder + "files.json", "GET /blank.html"]),
          "the worker leaves to the server what is not a GET of the page's own file: " + JSON.stringify(others) +
          " " + JSON.stringify(asked));
    check(!(await cachedFiles(page, cacheName)).includes("talvera-headless.js"), "and keeps none of it");

    // A file gone from the cache while the server has moved on to another
    // build of it: the page is not given the other build's file, and it is
    // not kept; the server back at this build, it is both.
    const track = pageFiles.find((name) => name.endsWith(".ogg"));
    const trackUrl = url + encodeURI(track);
    await page.evaluate(async (cacheName, trackUrl) => (await caches.open(cacheName)).delete(trackUrl), cacheName, trackUrl);
    server.otherBytes[track] = Buffer.from("another build's track");
    refusalsExpected++;
    const mixed = await page.evaluate(async (track) => {
      const response = await fetch(encodeURI(track));
      return { status: response.status, bytes: (await response.arrayBuffer()).byteLength };
    }, track);
    check(mixed.status !== 200 && !(await cachedFiles(page, cacheName)).includes(track),
          "a file of another build is neither served nor kept: " + JSON.stringify(mixed));
    delete server.otherBytes[track];
    const whole = await page.evaluate(async (track) => {
      const response = await fetch(encodeURI(track));
      return { status: response.status, bytes: (await response.arrayBuffer()).byteLength };
    }, track);
    check(whole.status === 200 && whole.bytes === fs.statSync(path.join(buildDir, track)).size &&
          await waitFor(async () => (await cachedFiles(page, cacheName)).includes(track), 30,
                  () => cacheProgress(page)),
          "the file of this build is served and kept again: " + JSON.stringify(whole));

    // ---- Offline: the browser cut off and the server gone.
    const failed = [];
    page.on("requestfailed", (request) => failed.push(request.url()));
    await server.stop();
    await page.setOfflineMode(true);
    await page.reload({ waitUntil: "load" });
    check(await waitForFrame(page, 400, 60), "offline, the reloaded page reaches the title menu");
    const title = await compareCanvas(page, path.join(referenceDir, "title.png"));
    check(closeEnough(title), "offline, the title menu looks like the native runner's: " + JSON.stringify(title));
    const started = (await stats(page)).framesShown;
    await press(page, "Enter");
    check(await waitForFrame(page, started + 200, 30), "offline, the game runs on after Enter");
    const story = await compareCanvas(page, path.join(referenceDir, "story.png"));
    check(closeEnough(story), "offline, a game starts: the story's first page shows: " + JSON.stringify(story));
    check(await waitFor(async () => (await stats(page)).lateFilesDone, 30), "offline, every file of the page arrives");
    check(failed.length === 0, "offline, no request failed" + (failed.length ? ": " + failed.slice(0, 5).join(", ") : ""));
    await page.screenshot({ path: path.join(outDir, "offline.png") });

    // ---- A newer version: the server back with it. The page still open
    // runs on the old one and says the new one has come.
    await page.setOfflineMode(false);
    server.newerVersion = build.version + "-next";
    await server.listen(port);
    const newerCache = "talvera-" + server.newerVersion + "-" + build.id + " " + Folder;
    await page.goto(origin + "/blank.html");
    await page.goto(url, { waitUntil: "load" });
    check(await waitForFrame(page, 300, 60), "with a newer version on the server, the page reaches the title menu");
    check(await waitFor(async () => /new version of Talvera has arrived/.test(await pageMessage(page)), 30,
                        () => cacheProgress(page)),
          "the page says a new version has arrived: " + JSON.stringify(await pageMessage(page)));
    check(same((await cacheNames(page)).sort(), [cacheName, newerCache].sort()),
          "while the old page is open both versions are kept: " + JSON.stringify(await cacheNames(page)));
    // The old page closed: the new version takes over and removes the old cache.
    await page.goto(origin + "/blank.html");
    check(await waitFor(async () => same(await cacheNames(page), [newerCache]), 30, () => cacheProgress(page)),
          "once it is closed, the new version's cache replaces the old one: " + JSON.stringify(await cacheNames(page)));
    await page.goto(url, { waitUntil: "load" });
    check(await waitForFrame(page, 300, 60), "the new version reaches the title menu");
    check(await page.evaluate(() => navigator.serviceWorker.controller !== null) &&
          same(await cacheNames(page), [newerCache]) && await pageMessage(page) === "",
          "the page runs under the new version, with its cache alone");
    check(errors.length === 0, "no console errors" + (errors.length ? ": " + errors.join(" | ") : ""));
  } finally {
    await close();
    await server.stop();
  }
  if (failures.length) {
    console.log(failures.length + " check(s) failed");
    process.exit(1);
  }
  console.log("offline test passed");
})().catch((error) => {
  console.error(error);
  process.exit(1);
});

function same(a, b) {
  return JSON.stringify(a) === JSON.stringify(b);
}
