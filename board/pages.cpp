/*
 * Builds the board's HTML pages, plus the stylesheet and script they share. HandlePage splits the
 * request target at '?' into a path and a query, refuses anything but GET, and sends the path to
 * TablePage, StagePage, RunPage or NamePage, or to the fixed /board.css and /board.js texts. Each
 * page reads from the Store, builds its body as strings with helpers such as Cell, NameLink,
 * BoardTable and PeriodLinks, and hands it to Html, which adds the shared head and security
 * headers. The `watchable` flag passes from HandlePage down to every page and decides whether
 * links into the game's /play/ page appear.
 */
#include "board/pages.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include "board/api.h"
#include "board/request_text.h"
#include "board/run_check.h"
#include "board/worker.h"
#include "play/stages.h"

namespace board {

namespace {

// Itself only: no inline script or style, no frames, no other origin.
constexpr const char* Policy =
    "default-src 'none'; style-src 'self'; script-src 'self'; connect-src 'self'; img-src 'self'; "
    "form-action 'self'; base-uri 'none'; frame-ancestors 'none'";

// Served at /board.css, because Policy allows only styles from the board's own origin and none
// inline. The class names hidden in the media queries (stages, date, time, retries) are the column
// names Cell and the table headers give, so narrow screens drop those columns.
constexpr const char* Style = R"css(
:root { color-scheme: dark; }
body { margin: 0 auto; max-width: 52rem; padding: 1.5rem; background: #000; color: #e8f0ff;
       font: 16px/1.5 "DejaVu Sans Mono", monospace; }
h1 { font-size: 1.6rem; letter-spacing: 0.3em; color: #9fd0ff; margin: 0 0 1rem; }
h2 { font-size: 1.1rem; color: #9fd0ff; }
a { color: #ffd36b; }
table { border-collapse: collapse; width: 100%; }
th, td { padding: 0.25rem 0.6rem; text-align: right; border-bottom: 1px solid #1d2a44; }
th { color: #9fd0ff; font-weight: normal; }
td.name, th.name, .name { text-align: left; white-space: pre; }
tr:nth-child(-n+4) td { color: #fff6c8; }
form { margin: 1.5rem 0; padding: 1rem; border: 1px solid #1d2a44; }
label { display: inline-block; margin-right: 1rem; }
input, button { font: inherit; background: #0b1324; color: #e8f0ff; border: 1px solid #33507f; padding: 0.2rem 0.5rem; }
button { cursor: pointer; }
.status-verified { color: #8ff0a4; }
.status-rejected { color: #ff8f8f; }
.status-queued { color: #ffd36b; }
#message { min-height: 1.5em; }
.boards { display: grid; grid-template-columns: minmax(0, 1fr) 14rem; gap: 1.5rem; align-items: start; }
.beside-board ol { padding-left: 1.5rem; margin: 0; }
.beside-board li { white-space: nowrap; }
.periods strong, .boards-of-stage strong { color: #fff6c8; font-weight: normal; }
dl { display: grid; grid-template-columns: max-content auto; gap: 0.2rem 1.2rem; }
dt { color: #9fd0ff; }
dd { margin: 0; white-space: pre-wrap; }
/* A phone: the page in the screen's width, never wider. The tables keep
   the columns a player looks for (place, name, score, retries, watch) and
   leave the rest to a run's own page; the form's fields go one under the
   other, as wide as the form and tall enough for a finger. */
@media (max-width: 40rem) {
  body { padding: 1rem 0.75rem; font-size: 14px; }
  h1 { font-size: 1.3rem; letter-spacing: 0.2em; }
  th, td { padding: 0.3rem 0.35rem; }
  .stages, .date, .time { display: none; }
  .boards { grid-template-columns: minmax(0, 1fr); }
  form { padding: 0.75rem; }
  label { display: block; margin: 0 0 0.75rem; }
  label input { display: block; box-sizing: border-box; width: 100%; margin-top: 0.25rem; }
  input, button { min-height: 2.75rem; }
}
@media (max-width: 23rem) {
  .retries { display: none; }
}
)css";

// Sends the chosen replay file to the API with the name, and the name's key
// once the browser keeps one; shows the answer's error, or goes to the run.
constexpr const char* Script = R"js(
"use strict";
const Alphabet = "abcdefghijklmnopqrstuvwxyz!?.,_\":;/0123456789 ";
const form = document.getElementById("send");
const message = document.getElementById("message");
form.addEventListener("submit", async (event) => {
  event.preventDefault();
  const name = form.elements.name.value;
  const file = form.elements.replay.files[0];
  if (name.length < 1 || name.length > 9 || [...name].some((ch) => !Alphabet.includes(ch)) || name.startsWith(" ") ||
      name.endsWith(" ") || name.includes("  ")) {
    message.textContent = "A name is 1 to 9 of: a-z 0-9 ! ? . , _ \" : ; / and single blanks inside.";
    return;
  }
  if (!file) {
    message.textContent = "Choose a replay file from the game's replays folder.";
    return;
  }
  const headers = {};
  const key = localStorage.getItem("talvera-board-key:" + name);
  if (key) headers.Authorization = "Bearer " + key;
  message.textContent = "Sending…";
  try {
    const response = await fetch("/api/runs?name=" + encodeURIComponent(name), { method: "POST", headers, body: file });
    const answer = await response.json();
    if (!response.ok) {
      message.textContent = answer.error || ("The board answered " + response.status + ".");
      return;
    }
    if (answer.key) localStorage.setItem("talvera-board-key:" + name, answer.key);
    location.assign("/runs/" + answer.id);
  } catch (error) {
    message.textContent = "The board could not be reached; try again.";
  }
});
)js";

// A table's cell; `column` names its column for the style, which leaves some
// out on a narrow screen.
std::string Cell(const std::string& text, const char* column) {
  // The text is escaped but `column` goes in as is; every caller here passes a string literal for
  // it.
  return std::string("<td class=\"") + column + "\">" + HtmlEscaped(text) + "</td>";
}

// Two encodings for two readers: percent-encoding makes the name a valid URL path step, and HTML
// escaping keeps it inside the attribute. NamePage undoes the first with PercentDecoded.
std::string NameLink(const std::string& name) {
  return "<a href=\"/names/" + HtmlEscaped(PercentEncoded(name)) + "\">" + HtmlEscaped(name) + "</a>";
}

// Opens the run's replay in the game's page, which plays it as the game
// does; an empty cell for a file the game cannot read.
std::string WatchCell(const RunRecord& run, bool watchable) {
  // With no watch column at all the row gets no cell, matching the tables that then leave out the
  // header cell; a watchable board with an unreadable file (zero frames) still gets an empty cell
  // so the columns stay aligned.
  if (!watchable) return "";
  if (run.frames == 0) return "<td class=\"watch\"></td>";
  // The replay's API path /api/runs/ID/replay travels percent-encoded as the `replay` query
  // parameter of the game's page; the id goes in unescaped.
  return "<td class=\"watch\"><a class=\"watch\" href=\"/play/?replay=%2Fapi%2Fruns%2F" + run.id + "%2Freplay\">watch</a></td>";
}

// Wraps a body in the document every board page shares. `script` adds the deferred /board.js; only
// TablePage asks for it, for its form. `waiting` makes the browser reload every two seconds;
// RunPage sets it while a run is queued, so the page reloads until the run has been played.
ApiResponse Html(int status, const std::string& title, const std::string& body, bool script = false,
                 bool waiting = false) {
  ApiResponse response;
  response.status = status;
  response.contentType = "text/html; charset=utf-8";
  response.body = "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                  "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">";
  if (waiting) response.body += "<meta http-equiv=\"refresh\" content=\"2\">";
  // The title is escaped because RunPage and NamePage put a player's name in it.
  response.body += "<title>" + HtmlEscaped(title) + "</title><link rel=\"stylesheet\" href=\"/board.css\">";
  if (script) response.body += "<script src=\"/board.js\" defer></script>";
  response.body += "</head><body><h1><a href=\"/\">TALVERA</a> world board</h1>\n" + body + "\n</body></html>\n";
  // Policy forbids inline script, which is why the form's code is served as /board.js rather than
  // written into the page.
  response.headers = {{"Content-Security-Policy", Policy}, {"X-Frame-Options", "DENY"},
                      {"Referrer-Policy", "no-referrer"}};
  return response;
}

ApiResponse NotFound(const std::string& what) {
  // The message is escaped, so callers may pass any text.
  return Html(404, "Not found", "<p>" + HtmlEscaped(what) + "</p><p><a href=\"/\">The board</a></p>");
}

// The texts are constants built into the program, so a browser may keep them for an hour.
ApiResponse Static(const char* contentType, const char* text) {
  ApiResponse response;
  response.contentType = contentType;
  response.body = text;
  response.headers = {{"Cache-Control", "public, max-age=3600"}};
  return response;
}

// A stage's body, as the game's panel names it.
std::string StageName(int stage) {
  // Falls back to "stage N" when the stage has no row or its row has no panel name.
  const StageRow* row = StageRowOf(stage);
  return row != nullptr && row->panel[0] != nullptr ? row->panel[0] : "stage " + std::to_string(stage);
}

// Turns as the game counts them (60 a second), as a clock: "1:02.35".
std::string Clock(std::int64_t frames) {
  // Worked example: 3741 frames give 374100 / 60 = 6235 hundredths; 6235 / 6000 = 1 minute, 6235 /
  // 100 % 60 = 2 seconds, 6235 % 100 = 35, so "1:02.35". Integer division drops any part of a
  // hundredth.
  const std::int64_t hundredths = frames * 100 / 60;
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld.%02lld", static_cast<long long>(hundredths / 6000),
                static_cast<long long>(hundredths / 100 % 60), static_cast<long long>(hundredths % 100));
  return text;
}

const char* PeriodWord(Period period) {
  // The words are the values of the `period=` query parameter; anything that is neither Day nor
  // Week reads as "all".
  return period == Period::Day ? "day" : period == Period::Week ? "week" : "all";
}

// A board's rows as a table, with links to the pages before and after it
// (`path` and `by` say which board).
std::string BoardTable(const BoardPage& page, const BoardRequest& request, bool watchable, const std::string& path,
                       const std::string& by) {
  const BoardKind kind = request.board.kind;
  // The value column is named after what the board ranks: score for the game, points or a time for
  // a stage.
  const char* valueHeading = kind == BoardKind::Game ? "score" : kind == BoardKind::StagePoints ? "points" : "time";
  std::string table = "<table><thead><tr><th class=\"place\">place</th><th class=\"name\">name</th><th class=\"score\">" +
                      std::string(valueHeading) + "</th>" +
                      (kind == BoardKind::Game ? "<th class=\"stages\">stages</th>" : "") +
                      "<th class=\"retries\">retries</th><th class=\"date\">date</th>" +
                      (watchable ? "<th class=\"watch\"></th>" : "") + "</tr></thead><tbody>\n";
  // Counts up by one per row, so after the loop `place` is one past the last place shown.
  std::int64_t place = page.firstPlace;
  for (const BoardRow& row : page.rows) {
    const RunRecord& run = row.run;
    // On a stage time board the row's value holds the time negated; negating it again gives the
    // frames Clock formats.
    const std::string value = kind == BoardKind::StageTime ? Clock(-row.value) : std::to_string(row.value);
    table += "<tr>" + Cell(std::to_string(place++), "place") + "<td class=\"name\">" + NameLink(run.name) + "</td>" +
             "<td class=\"score\"><a href=\"/runs/" + run.id + "\">" + value + "</a></td>" +
             (kind == BoardKind::Game ? Cell(std::to_string(run.stage), "stages") : "") +
             Cell(std::to_string(row.retries), "retries") + Cell(Date(run.submitted).substr(0, 10), "date") +
             WatchCell(run, watchable) + "</tr>\n";
  }
  table += "</tbody></table>";
  // The `by` and `period` parameters travel with the paging links so they stay on the same board;
  // `by` already ends in an escaped "&amp;" when it is not empty.
  const std::string keep = by + "period=" + PeriodWord(request.board.period);
  if (page.firstPlace > 1) {
    // Steps back one page and stops at zero: with firstPlace 101 and a limit of 100 the offset is
    // max(0, 101 - 1 - 100) = 0; with firstPlace 51 it is max(0, -50) = 0, the top of the board.
    table += "<a href=\"" + path + "?" + keep + "&amp;offset=" +
             std::to_string(std::max<std::int64_t>(0, page.firstPlace - 1 - request.limit)) + "\">better</a> ";
  }
  // The next page from where this one ends, found as quickly however deep.
  if (place <= page.total) {
    // Both callers build the table only when rows is not empty, so back() has a row; its key says
    // where the next page starts.
    table += "<a href=\"" + path + "?" + keep + "&amp;after=" + BoardKeyText(page.rows.back().Key()) + "\">more</a>";
  }
  return table;
}

// Links to the same board for all time, this week and today.
std::string PeriodLinks(const std::string& path, const std::string& by, Period shown) {
  std::string links = "<p class=\"periods\">";
  for (const auto& [period, word] :
       {std::pair{Period::All, "all time"}, std::pair{Period::Week, "this week"}, std::pair{Period::Day, "today"}}) {
    // All time comes first, so every link after it is led by a separator.
    if (period != Period::All) links += " · ";
    links += period == shown ? "<strong>" + std::string(word) + "</strong>"
                             : "<a href=\"" + path + "?" + by + "period=" + PeriodWord(period) + "\">" + word + "</a>";
  }
  return links + "</p>";
}

std::string StageLinks() {
  std::string links = "<p class=\"stage-links\">The stages: ";
  // One link per stage, 1 to StageCount, each named as the game's panel names it.
  for (int stage = 1; stage <= StageCount; ++stage) {
    if (stage > 1) links += " · ";
    links += "<a href=\"/stages/" + std::to_string(stage) + "\">" + HtmlEscaped(StageName(stage)) + "</a>";
  }
  return links + "</p>";
}

ApiResponse TablePage(Store& store, const std::string& query, bool watchable) {
  // A query BoardRequestOf cannot read becomes a 404 page, not an error answer.
  const auto request = BoardRequestOf(query, BoardKind::Game, 0, NowMilliseconds(), 100);
  if (!request) return NotFound("There is no such page of the board.");
  const BoardPage page = ReadBoard(store, *request);
  // The game's page, where a game played to its result can be sent from.
  std::string body = watchable ? "<p class=\"play\"><a href=\"/play/\">Play Talvera</a> in this browser: a game "
                                 "played to its result can be put on the board from there.</p>\n"
                               : "";
  // The form's id "send" and its inputs "name" and "replay" are the names Script looks up;
  // maxlength 9 matches the script's own limit on a name.
  body +=
      "<form id=\"send\"><h2>Put a run on the board</h2>"
      "<p>Choose a replay from the game's <code>replays</code> folder. The board plays it again and ranks it "
      "only if the game reaches the score the file claims.</p>"
      "<label>Name <input name=\"name\" maxlength=\"9\" required autocomplete=\"nickname\"></label>"
      "<label>Replay <input name=\"replay\" type=\"file\" accept=\".replay\" required></label>"
      "<button type=\"submit\">Send</button><p id=\"message\" role=\"status\"></p></form>\n";
  body += StageLinks() + PeriodLinks("/", "", request->board.period);
  body += "<div class=\"boards\"><section class=\"main-board\">";
  const Period period = request->board.period;
  // The empty-board message names the period shown, so an empty day is not mistaken for an empty
  // board.
  const std::string none = period == Period::All    ? "<p>No run is on the board yet.</p>"
                           : period == Period::Week ? "<p>No run is on the board this week yet.</p>"
                                                    : "<p>No run is on the board today yet.</p>";
  body += page.rows.empty() ? none : BoardTable(page, *request, watchable, "/", "");
  body += "</section>";
  // Beside it, the best of today (or, beside today's, of all time).
  BoardRequest beside;
  // The side list is today's best, or all time's when the main table already shows today; it uses
  // the main request's `at`, so both mean the same day.
  beside.board = WhichBoard{BoardKind::Game, 0, request->board.period == Period::Day ? Period::All : Period::Day,
                           request->board.at};
  // The side list has at most ten rows.
  beside.limit = 10;
  const BoardPage best = ReadBoard(store, beside);
  body += std::string("<aside class=\"beside-board\"><h2>") +
          (beside.board.period == Period::Day ? "Today's best" : "All time's best") + "</h2>";
  if (best.rows.empty()) {
    body += "<p>No run yet.</p>";
  } else {
    body += "<ol>";
    for (const BoardRow& row : best.rows) {
      body += "<li><span class=\"name\">" + NameLink(row.run.name) + "</span> <a href=\"/runs/" + row.run.id +
              "\">" + std::to_string(row.value) + "</a></li>";
    }
    body += "</ol>";
  }
  body += "</aside></div>";
  return Html(200, "Talvera world board", body, true);
}

ApiResponse StagePage(Store& store, const std::string& number, const std::string& query, bool watchable) {
  const auto board = StageBoardOf(number, query);
  // StageBoardOf gives the stage and which of its boards; when it fails no request is built and
  // the answer is a 404.
  const auto request = board ? BoardRequestOf(query, board->second, board->first, NowMilliseconds(), 100)
                             : std::nullopt;
  if (!request) return NotFound("There is no such board.");
  const int stage = board->first;
  const bool byTime = board->second == BoardKind::StageTime;
  const std::string path = "/stages/" + std::to_string(stage);
  // Already escaped for the attribute and ending in "&amp;", so PeriodLinks and BoardTable can
  // append "period=" straight after it; empty for the points board.
  const std::string by = byTime ? "by=time&amp;" : "";
  const BoardPage page = ReadBoard(store, *request);
  std::string body = "<h2>Stage " + std::to_string(stage) + ": " + HtmlEscaped(StageName(stage)) + "</h2>" +
                     "<p class=\"boards-of-stage\">" +
                     (byTime ? "<a href=\"" + path + "\">points</a> · <strong>fastest clear</strong>"
                             : "<strong>points</strong> · <a href=\"" + path + "?by=time\">fastest clear</a>") +
                     "</p>" + PeriodLinks(path, by, request->board.period);
  // StageLinks comes last so a player can move on to another stage.
  body += page.rows.empty() ? "<p>No run is on this board yet.</p>" : BoardTable(page, *request, watchable, path, by);
  body += StageLinks();
  return Html(200, "Talvera world board: " + StageName(stage), body);
}

std::string ClaimText(const ReplayClaim& claim) {
  return std::to_string(claim.score) + " points, " + std::to_string(claim.stage) + " stages, " +
         std::to_string(claim.retries) + " retries";
}

// The run's stages beside those of the whole board's best run.
std::string SplitsTable(Store& store, const RunRecord& run) {
  const std::vector<StageSplit> mine = store.SplitsOf(run.id);
  if (mine.empty()) return "<p>Its stages are not known yet: the board plays it again for them.</p>";
  // The comparison columns appear only when the board has a top run and it is not this run itself.
  const BoardPage top = store.Board(WhichBoard{}, 0, 1);
  const bool beside = !top.rows.empty() && top.rows[0].run.id != run.id;
  const std::vector<StageSplit> best = beside ? store.SplitsOf(top.rows[0].run.id) : std::vector<StageSplit>{};
  // A side with no split for a stage gets three empty cells so the columns stay aligned; an
  // uncleared stage shows a dash where its time would be.
  const auto cells = [](const StageSplit* split) {
    if (split == nullptr) return std::string("<td></td><td class=\"time\"></td><td class=\"retries\"></td>");
    return "<td>" + std::to_string(split->points) + "</td><td class=\"time\">" +
           (split->cleared ? Clock(split->frames) : std::string("–")) + "</td><td class=\"retries\">" +
           std::to_string(split->retries) + "</td>";
  };
  std::string table = "<h2>Its stages</h2><table class=\"splits\"><thead><tr><th class=\"name\">stage</th>"
                      "<th>points</th><th class=\"time\">time</th><th class=\"retries\">retries</th>";
  if (beside) {
    table += "<th>best run: <a href=\"/runs/" + top.rows[0].run.id + "\">points</a></th><th class=\"time\">time</th>"
             "<th class=\"retries\">retries</th>";
  }
  table += "</tr></thead><tbody>\n";
  for (int stage = 1; stage <= StageCount; ++stage) {
    const auto find = [stage](const std::vector<StageSplit>& splits) -> const StageSplit* {
      for (const StageSplit& split : splits) {
        if (split.stage == stage) return &split;
      }
      return nullptr;
    };
    const StageSplit* own = find(mine);
    const StageSplit* theirs = find(best);
    // A stage neither run has a split for gets no row.
    if (own == nullptr && theirs == nullptr) continue;
    table += "<tr><td class=\"name\"><a href=\"/stages/" + std::to_string(stage) + "\">" +
             HtmlEscaped(StageName(stage)) + "</a></td>" + cells(own) + (beside ? cells(theirs) : "") + "</tr>\n";
  }
  return table + "</tbody></table>";
}

ApiResponse RunPage(Store& store, const std::string& id, bool watchable) {
  // An id that is not a run id never reaches the store and gives the same 404 as an unknown run.
  const auto run = IsRunId(id) ? store.Run(id) : std::nullopt;
  if (!run) return NotFound("There is no such run.");
  const std::string status(StatusText(run->status));
  // A file refused before play claimed no name and was not kept.
  const bool kept = !run->name.empty();
  std::string body = kept ? "<h2>A run of " + NameLink(run->name) + "</h2><dl>" : "<h2>A file that is no run</h2><dl>";
  // The status text also names the CSS class, so verified, rejected and queued each get their
  // colour.
  body += "<dt>status</dt><dd class=\"status-" + status + "\">" + status +
          (run->status == RunStatus::Queued ? ": waiting to be played again" : "") + "</dd>";
  // The reason is escaped because it is free text stored with the run.
  if (!run->reason.empty()) body += "<dt>why</dt><dd>" + HtmlEscaped(run->reason) + "</dd>";
  if (run->status == RunStatus::Verified) {
    body += "<dt>score</dt><dd>" + std::to_string(run->score) + "</dd><dt>stages</dt><dd>" +
            std::to_string(run->stage) + "</dd><dt>retries</dt><dd>" + std::to_string(run->retries) + "</dd>";
  } else {
    // What the game reached when it was played again, and the file's claim
    // named as one: never shown as the run's score.
    if (run->played) body += "<dt>reached</dt><dd>" + ClaimText(ReplayClaim{run->score, run->stage, run->retries}) + "</dd>";
    // Zero frames marks a file the game could not read; its claim is not shown.
    if (run->frames > 0) body += "<dt>claimed, unproven</dt><dd>" + ClaimText(run->claim) + "</dd>";
  }
  if (run->frames > 0) body += "<dt>frames</dt><dd>" + std::to_string(run->frames) + "</dd>";
  body += "<dt>sent</dt><dd>" + Date(run->submitted) + "</dd>" +
          (run->hidden ? "<dt>hidden</dt><dd>by the board's keeper</dd>" : "") + "</dl>";
  // Splits are shown only for a verified run.
  if (run->status == RunStatus::Verified) body += SplitsTable(store, *run);
  if (kept) {
    // The download's file name is the first 12 characters of the run's id plus ".replay".
    body += "<p><a href=\"/api/runs/" + run->id + "/replay\" download=\"" + run->id.substr(0, 12) +
            ".replay\">The replay</a>";
    // Only a replay the game can read can be watched.
    if (watchable && run->frames > 0) {
      // Watching needs a readable replay, the same rule WatchCell follows.
      body += " · <a class=\"watch\" href=\"/play/?replay=%2Fapi%2Fruns%2F" + run->id + "%2Freplay\">watch it</a>";
    }
    body += "</p>";
  }
  // A queued run's page sets `waiting`, so it reloads until the run has been played.
  return Html(200, kept ? "A run of " + run->name : "A file that is no run", body, false,
              run->status == RunStatus::Queued);
}

ApiResponse NamePage(Store& store, const std::string& name, bool watchable) {
  // A name that could not be stored skips the store altogether.
  std::vector<RunRecord> runs = IsStoredBoardName(name) ? store.RunsOfName(name) : std::vector<RunRecord>{};
  // Hidden runs are dropped, so a name whose runs are all hidden gets the same 404 as an unknown
  // one.
  std::erase_if(runs, [](const RunRecord& run) { return run.hidden; });
  if (runs.empty()) return NotFound("No run has this name.");
  // Empty when the name has no place, which the text below says in words.
  const auto place = store.PlaceOf(name);
  std::string body = "<h2>The runs of <span class=\"name\">" + HtmlEscaped(name) + "</span></h2><p class=\"place\">" +
                     (place ? "Place " + std::to_string(*place) + " on the board." : "Not on the board yet.") +
                     "</p><table><thead><tr><th class=\"score\">score</th><th class=\"stages\">stages</th>"
                     "<th class=\"retries\">retries</th><th class=\"status\">status</th><th class=\"date\">date</th>" +
                     (watchable ? "<th class=\"watch\"></th>" : "") + "</tr></thead><tbody>\n";
  for (const RunRecord& run : runs) {
    const std::string status(StatusText(run.status));
    // A score only where the game was played to it; a claim is no score.
    const bool reached = run.status == RunStatus::Verified || run.played;
    // Shows a dash in place of a claimed number, so an unplayed claim never looks like a score.
    const auto shown = [reached](std::int32_t value) { return reached ? std::to_string(value) : std::string("–"); };
    body += "<tr><td class=\"score\"><a href=\"/runs/" + run.id + "\">" + shown(run.score) + "</a></td>" +
            Cell(shown(run.stage), "stages") + Cell(shown(run.retries), "retries") + "<td class=\"status status-" +
            status + "\">" + status + "</td>" + Cell(Date(run.submitted).substr(0, 10), "date") +
            WatchCell(run, watchable) + "</tr>\n";
  }
  body += "</tbody></table>";
  return Html(200, "The runs of " + name, body);
}

}  // namespace

// Escapes the five characters that matter in text and in quoted attribute values alike: "a<b"
// becomes "a&lt;b"; every other byte is copied unchanged.
std::string HtmlEscaped(const std::string& text) {
  std::string out;
  for (char ch : text) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += ch;
    }
  }
  return out;
}

ApiResponse HandlePage(Store& store, const ApiRequest& request, bool watchable) {
  // Without a '?' find gives npos, so the path is the whole target and the query is empty;
  // "/stages/3?by=time" gives "/stages/3" and "by=time".
  const size_t question = request.target.find('?');
  const std::string path = request.target.substr(0, question);
  const std::string query = question == std::string::npos ? "" : request.target.substr(question + 1);
  // Any method but GET gets the ordinary 404 page.
  if (request.method != "GET") return NotFound("The pages are read with GET.");
  if (path == "/") return TablePage(store, query, watchable);
  if (path == "/board.css") return Static("text/css; charset=utf-8", Style);
  if (path == "/board.js") return Static("text/javascript; charset=utf-8", Script);
  if (path == "/favicon.ico") {
    // No icon: said plainly, so that the browser does not log a failure.
    ApiResponse none = Static("image/x-icon", "");
    // 204 with an empty body answers the browser's icon request without an error.
    none.status = 204;
    return none;
  }
  constexpr std::string_view Runs = "/runs/";
  constexpr std::string_view Names = "/names/";
  constexpr std::string_view Stages = "/stages/";
  // Run ids and stage numbers are taken raw; each page checks them itself before using them.
  if (path.starts_with(Runs)) return RunPage(store, path.substr(Runs.size()), watchable);
  if (path.starts_with(Stages)) return StagePage(store, path.substr(Stages.size()), query, watchable);
  if (path.starts_with(Names)) {
    // Only names are percent-decoded, because NameLink percent-encodes them; a name that does not
    // decode gets the same 404 as an unknown name.
    const auto name = PercentDecoded(std::string_view(path).substr(Names.size()), false);
    return name ? NamePage(store, *name, watchable) : NotFound("No run has this name.");
  }
  return NotFound("There is no such page.");
}

}  // namespace board
