// The world board's own page in Debian's Chromium, headless:
//   node board_page_test.js URL REPLAY OTHER_REPLAY OUT_DIR
// An empty board says so; the page's form sends REPLAY under a name holding
// characters HTML gives meaning to and leads to the run's page, which looks
// again until the run is verified; the board then lists it with the name as
// it was written, and OTHER_REPLAY (another game) is refused that name from a
// browser without its key. No console errors all along. On a phone (390 x 844, by
// touch) the board's pages fit the screen: the front page, which links the
// game's page, a name's runs and a run's page scroll nothing sideways, the
// tables' last columns are on the screen and the file picker stays in its
// box. Writes OUT_DIR/board.png, OUT_DIR/run.png, OUT_DIR/board-phone.png,
// OUT_DIR/name-phone.png and OUT_DIR/run-phone.png.
"use strict";
const path = require("path");
const { openPage, sleep } = require("./page_driver");

const [url, replay, otherReplay, outDir] = process.argv.slice(2);
const failures = [];
function check(ok, what) {
  console.log((ok ? "ok   " : "FAIL ") + what);
  if (!ok) failures.push(what);
}

const Portrait = { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };

// What of the page lies beyond the screen's right edge: the page's own width,
// each table's last shown column and each field of the form, against their
// boxes.
async function sideways(page) {
  return page.evaluate(() => {
    const out = [];
    const width = document.documentElement.clientWidth;
    if (document.documentElement.scrollWidth > width) {
      out.push("the page is " + document.documentElement.scrollWidth + " px wide");
    }
    document.querySelectorAll("tr").forEach((row, i) => {
      const cells = Array.from(row.cells).filter((cell) => cell.getClientRects().length > 0);
      const last = cells[cells.length - 1];
      if (last && last.getBoundingClientRect().right > width + 0.5) {
        out.push("row " + i + "'s last column ends at " + last.getBoundingClientRect().right);
      }
    });
    document.querySelectorAll("form input, form button").forEach((field) => {
      const box = field.closest("form").getBoundingClientRect();
      const r = field.getBoundingClientRect();
      if (r.right > box.right + 0.5 || r.left < box.left - 0.5) {
        out.push((field.name || field.textContent) + " runs out of its box (" + r.left + " to " + r.right + ", the box " +
                 box.left + " to " + box.right + ")");
      }
    });
    return out;
  });
}

async function phone(browser, name) {
  const page = await browser.newPage();
  const errors = [];
  page.on("console", (message) => {
    if (message.type() === "error") errors.push(message.text());
  });
  page.on("pageerror", (error) => errors.push(String(error)));
  await page.setViewport(Portrait);
  await page.goto(url, { waitUntil: "load" });
  const play = await page.$$eval("a[href='/play/']", (links) => links.map((link) => link.textContent));
  check(play.length > 0, "the front page links the game's page at /play/");
  let off = await sideways(page);
  const columns = await page.$$eval("tbody tr:first-child td", (cells) => cells.filter((cell) =>
    cell.getClientRects().length > 0).map((cell) => cell.textContent));
  check(off.length === 0 && columns.length >= 4 && columns.includes(name) && columns.includes("watch"),
        "on a phone the board fits the screen with its name, score and watch columns: " + JSON.stringify(columns) +
        (off.length ? "; " + off.join("; ") : ""));
  await page.screenshot({ path: path.join(outDir, "board-phone.png"), fullPage: true });

  await page.goto(url + "names/" + encodeURIComponent(name), { waitUntil: "load" });
  off = await sideways(page);
  check(off.length === 0, "on a phone a name's runs fit the screen" + (off.length ? ": " + off.join("; ") : ""));
  await page.screenshot({ path: path.join(outDir, "name-phone.png"), fullPage: true });

  const run = await page.$eval("tbody a[href^='/runs/']", (link) => link.getAttribute("href"));
  await page.goto(new URL(run, url).href, { waitUntil: "load" });
  off = await sideways(page);
  check(off.length === 0, "on a phone a run's page fits the screen" + (off.length ? ": " + off.join("; ") : ""));
  await page.screenshot({ path: path.join(outDir, "run-phone.png"), fullPage: true });
  check(errors.length === 0, "no console errors on the phone: " + JSON.stringify(errors));
  await page.close();
}

(async () => {
  const { browser, page, close } = await openPage();
  const errors = [];
  page.on("console", (message) => {
    if (message.type() === "error") errors.push(message.text());
  });
  page.on("pageerror", (error) => errors.push(String(error)));
  try {
    await page.setViewport({ width: 900, height: 700 });
    await page.goto(url, { waitUntil: "load" });
    const empty = await page.$eval("body", (body) => body.innerText);
    check(empty.includes("No run is on the board yet"), "an empty board says so");

    const name = 'r"v/k';
    await page.type("input[name=name]", name);
    const file = await page.$("input[name=replay]");
    await file.uploadFile(replay);
    await Promise.all([page.waitForNavigation({ waitUntil: "load" }), page.click("button[type=submit]")]);
    check(/\/runs\/[0-9a-f]{64}$/.test(page.url()), "the form leads to the run's page: " + page.url());
    const key = await page.evaluate((n) => localStorage.getItem("talvera-board-key:" + n), name);
    check(typeof key === "string" && key.length === 64, "the browser keeps the name's key");

    let status = "";
    for (let i = 0; i < 60 && !status.includes("verified"); ++i) {
      await sleep(500);
      status = await page.$eval("dd", (dd) => dd.textContent).catch(() => "");
    }
    check(status.includes("verified"), "the run's page shows it verified: " + status);
    await page.screenshot({ path: path.join(outDir, "run.png") });

    await page.goto(url, { waitUntil: "load" });
    const rows = await page.$$eval("tbody tr", (trs) => trs.map((tr) => [...tr.cells].map((td) => td.textContent)));
    check(rows.length === 1 && rows[0][0] === "1" && rows[0][1] === name,
          "the board lists the run with its name as written: " + JSON.stringify(rows));
    await page.screenshot({ path: path.join(outDir, "board.png"), fullPage: true });

    check(errors.length === 0, "no console errors: " + JSON.stringify(errors));

    // A name taken needs its key: another game sent under it from a browser
    // without the key, the board says so (and the browser logs the refused
    // request, as it does).
    await page.evaluate(() => localStorage.clear());
    await page.type("input[name=name]", name);
    await (await page.$("input[name=replay]")).uploadFile(otherReplay);
    await page.click("button[type=submit]");
    await sleep(1000);
    const said = await page.$eval("#message", (p) => p.textContent);
    check(said.includes("key"), "a taken name without its key is refused on the page: " + said);

    await phone(browser, name);
  } finally {
    await close();
  }
  if (failures.length > 0) {
    console.log(`board page test: ${failures.length} failed`);
    process.exit(1);
  }
  console.log("board page test passed");
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
