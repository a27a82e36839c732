#include "board/pages.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "board/request_text.h"
#include "board/run_check.h"

namespace board {

namespace {

// Itself only: no inline script or style, no frames, no other origin.
constexpr const char* Policy =
    "default-src 'none'; style-src 'self'; script-src 'self'; connect-src 'self'; img-src 'self'; "
    "form-action 'self'; base-uri 'none'; frame-ancestors 'none'";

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
  .stages, .date { display: none; }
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
  return std::string("<td class=\"") + column + "\">" + HtmlEscaped(text) + "</td>";
}

std::string NameLink(const std::string& name) {
  return "<a href=\"/names/" + HtmlEscaped(PercentEncoded(name)) + "\">" + HtmlEscaped(name) + "</a>";
}

// Opens the run's replay in the game's page, which plays it as the game
// does; an empty cell for a file the game cannot read.
std::string WatchCell(const RunRecord& run, bool watchable) {
  if (!watchable) return "";
  if (run.frames == 0) return "<td class=\"watch\"></td>";
  return "<td class=\"watch\"><a class=\"watch\" href=\"/play/?replay=%2Fapi%2Fruns%2F" + run.id + "%2Freplay\">watch</a></td>";
}

ApiResponse Html(int status, const std::string& title, const std::string& body, bool script = false,
                 bool waiting = false) {
  ApiResponse response;
  response.status = status;
  response.contentType = "text/html; charset=utf-8";
  response.body = "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                  "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">";
  if (waiting) response.body += "<meta http-equiv=\"refresh\" content=\"2\">";
  response.body += "<title>" + HtmlEscaped(title) + "</title><link rel=\"stylesheet\" href=\"/board.css\">";
  if (script) response.body += "<script src=\"/board.js\" defer></script>";
  response.body += "</head><body><h1><a href=\"/\">TALVERA</a> world board</h1>\n" + body + "\n</body></html>\n";
  response.headers = {{"Content-Security-Policy", Policy}, {"X-Frame-Options", "DENY"},
                      {"Referrer-Policy", "no-referrer"}};
  return response;
}

ApiResponse NotFound(const std::string& what) {
  return Html(404, "Not found", "<p>" + HtmlEscaped(what) + "</p><p><a href=\"/\">The board</a></p>");
}

ApiResponse Static(const char* contentType, const char* text) {
  ApiResponse response;
  response.contentType = contentType;
  response.body = text;
  response.headers = {{"Cache-Control", "public, max-age=3600"}};
  return response;
}

ApiResponse TablePage(Store& store, const std::string& query, bool watchable) {
  constexpr std::int64_t Rows = 100;
  const auto afterText = QueryValue(query, "after");
  const auto after = afterText ? BoardKeyOf(*afterText) : std::nullopt;
  const BoardPage page = after ? store.BoardAfter(*after, Rows)
                               : store.Board(Number(query, "offset", 0, 0, MostBoardOffset).value_or(0), Rows);
  // The game's page, where a game played to its result can be sent from.
  std::string body = watchable ? "<p class=\"play\"><a href=\"/play/\">Play Talvera</a> in this browser: a game "
                                 "played to its result can be put on the board from there.</p>\n"
                               : "";
  body +=
      "<form id=\"send\"><h2>Put a run on the board</h2>"
      "<p>Choose a replay from the game's <code>replays</code> folder. The board plays it again and ranks it "
      "only if the game reaches the score the file claims.</p>"
      "<label>Name <input name=\"name\" maxlength=\"9\" required autocomplete=\"nickname\"></label>"
      "<label>Replay <input name=\"replay\" type=\"file\" accept=\".replay\" required></label>"
      "<button type=\"submit\">Send</button><p id=\"message\" role=\"status\"></p></form>\n";
  if (page.runs.empty()) {
    body += "<p>No run is on the board yet.</p>";
  } else {
    body += "<table><thead><tr><th class=\"place\">place</th><th class=\"name\">name</th><th class=\"score\">score</th>"
            "<th class=\"stages\">stages</th><th class=\"retries\">retries</th><th class=\"date\">date</th>" +
            std::string(watchable ? "<th class=\"watch\"></th>" : "") + "</tr></thead><tbody>\n";
    std::int64_t place = page.firstPlace;
    for (const RunRecord& run : page.runs) {
      body += "<tr>" + Cell(std::to_string(place++), "place") + "<td class=\"name\">" + NameLink(run.name) + "</td>" +
              "<td class=\"score\"><a href=\"/runs/" + run.id + "\">" + std::to_string(run.score) + "</a></td>" +
              Cell(std::to_string(run.stage), "stages") + Cell(std::to_string(run.retries), "retries") +
              Cell(Date(run.submitted).substr(0, 10), "date") + WatchCell(run, watchable) + "</tr>\n";
    }
    body += "</tbody></table>";
    if (page.firstPlace > 1) {
      body += "<a href=\"/?offset=" + std::to_string(std::max<std::int64_t>(0, page.firstPlace - 1 - Rows)) +
              "\">better</a> ";
    }
    // The next page from where this one ends, found as quickly however deep.
    if (place <= page.total) {
      const RunRecord& last = page.runs.back();
      body += "<a href=\"/?after=" + BoardKeyText(BoardKey{last.score, last.retries, last.submitted, last.id}) +
              "\">more</a>";
    }
  }
  return Html(200, "Talvera world board", body, true);
}

std::string ClaimText(const ReplayClaim& claim) {
  return std::to_string(claim.score) + " points, " + std::to_string(claim.stage) + " stages, " +
         std::to_string(claim.retries) + " retries";
}

ApiResponse RunPage(Store& store, const std::string& id, bool watchable) {
  const auto run = IsRunId(id) ? store.Run(id) : std::nullopt;
  if (!run) return NotFound("There is no such run.");
  const std::string status(StatusText(run->status));
  // A file refused before play claimed no name and was not kept.
  const bool kept = !run->name.empty();
  std::string body = kept ? "<h2>A run of " + NameLink(run->name) + "</h2><dl>" : "<h2>A file that is no run</h2><dl>";
  body += "<dt>status</dt><dd class=\"status-" + status + "\">" + status +
          (run->status == RunStatus::Queued ? ": waiting to be played again" : "") + "</dd>";
  if (!run->reason.empty()) body += "<dt>why</dt><dd>" + HtmlEscaped(run->reason) + "</dd>";
  if (run->status == RunStatus::Verified) {
    body += "<dt>score</dt><dd>" + std::to_string(run->score) + "</dd><dt>stages</dt><dd>" +
            std::to_string(run->stage) + "</dd><dt>retries</dt><dd>" + std::to_string(run->retries) + "</dd>";
  } else {
    // What the game reached when it was played again, and the file's claim
    // named as one: never shown as the run's score.
    if (run->played) body += "<dt>reached</dt><dd>" + ClaimText(ReplayClaim{run->score, run->stage, run->retries}) + "</dd>";
    if (run->frames > 0) body += "<dt>claimed, unproven</dt><dd>" + ClaimText(run->claim) + "</dd>";
  }
  if (run->frames > 0) body += "<dt>frames</dt><dd>" + std::to_string(run->frames) + "</dd>";
  body += "<dt>sent</dt><dd>" + Date(run->submitted) + "</dd>" +
          (run->hidden ? "<dt>hidden</dt><dd>by the board's keeper</dd>" : "") + "</dl>";
  if (kept) {
    body += "<p><a href=\"/api/runs/" + run->id + "/replay\" download=\"" + run->id.substr(0, 12) +
            ".replay\">The replay</a>";
    // Only a replay the game can read can be watched.
    if (watchable && run->frames > 0) {
      body += " · <a class=\"watch\" href=\"/play/?replay=%2Fapi%2Fruns%2F" + run->id + "%2Freplay\">watch it</a>";
    }
    body += "</p>";
  }
  return Html(200, kept ? "A run of " + run->name : "A file that is no run", body, false,
              run->status == RunStatus::Queued);
}

ApiResponse NamePage(Store& store, const std::string& name, bool watchable) {
  std::vector<RunRecord> runs = IsStoredBoardName(name) ? store.RunsOfName(name) : std::vector<RunRecord>{};
  std::erase_if(runs, [](const RunRecord& run) { return run.hidden; });
  if (runs.empty()) return NotFound("No run has this name.");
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
  const size_t question = request.target.find('?');
  const std::string path = request.target.substr(0, question);
  const std::string query = question == std::string::npos ? "" : request.target.substr(question + 1);
  if (request.method != "GET") return NotFound("The pages are read with GET.");
  if (path == "/") return TablePage(store, query, watchable);
  if (path == "/board.css") return Static("text/css; charset=utf-8", Style);
  if (path == "/board.js") return Static("text/javascript; charset=utf-8", Script);
  if (path == "/favicon.ico") {
    // No icon: said plainly, so that the browser does not log a failure.
    ApiResponse none = Static("image/x-icon", "");
    none.status = 204;
    return none;
  }
  constexpr std::string_view Runs = "/runs/";
  constexpr std::string_view Names = "/names/";
  if (path.starts_with(Runs)) return RunPage(store, path.substr(Runs.size()), watchable);
  if (path.starts_with(Names)) {
    const auto name = PercentDecoded(std::string_view(path).substr(Names.size()), false);
    return name ? NamePage(store, *name, watchable) : NotFound("No run has this name.");
  }
  return NotFound("There is no such page.");
}

}  // namespace board
