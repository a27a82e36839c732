/*
 * Turns the text given to --replay into the address of a replay a world board keeps, and fetches
 * it. BoardReplayAddressOf drops any fragment and takes the path either from the address itself or
 * from a watch link's "replay" query value. It then finds the run id with RunIdAt, checks the
 * board's part with ReadBoardAddress and rebuilds BOARD/api/runs/ID/replay. FetchBoardReplay
 * performs one request on the network's thread and waits for it. It turns failures and statuses
 * into one line naming the address, then reads the body with ParseReplay.
 */
#include "shell/board_replay.h"

#include <atomic>
#include <cctype>
#include <cstddef>
#include <optional>

#include "platform/network.h"
#include "shell/address_text.h"
#include "shell/board_settings.h"

namespace {

// No run a board keeps is larger (the board refuses larger files).
constexpr std::size_t LargestBoardReplayBytes = 256 * 1024;

constexpr std::string_view ApiRuns = "api/runs/";
constexpr std::string_view Runs = "runs/";

// Where the run's id starts in a path after the board's own part: "runs/ID"
// or "api/runs/ID", then nothing, "/" or "/replay". The board's part ends
// with '/'; npos when the path names no run.
std::size_t RunIdAt(std::string_view path, std::size_t& boardEnd) {
  // "api/runs/" is tried first: in "/api/runs/ID/replay" the "runs/" prefix would also match, but
  // without "/replay" allowed, and the board's part would wrongly keep "api/".
  for (const std::string_view prefix : {ApiRuns, Runs}) {
    // Every occurrence is tried, since the board's own path may contain the prefix before the real
    // one.
    for (std::size_t at = path.find(prefix); at != std::string_view::npos; at = path.find(prefix, at + 1)) {
      // The prefix must start a path segment, so "xruns/ID" is not taken.
      if (at == 0 || path[at - 1] != '/') continue;
      const std::size_t id = at + prefix.size();
      if (!IsRunId(path.substr(id, 64))) continue;
      const std::string_view rest = path.substr(id + 64);
      const bool replayAllowed = prefix == ApiRuns;
      // For "/b/api/runs/ID/replay", boardEnd is the index of "api", leaving "/b/" as the board's
      // own path.
      if (rest.empty() || rest == "/" || (replayAllowed && (rest == "/replay" || rest == "/replay/"))) {
        boardEnd = at;
        return id;
      }
    }
  }
  return std::string_view::npos;
}

}  // namespace

bool IsBoardRunAddress(std::string_view text) {
  std::string lower;
  for (const char ch : text.substr(0, 8)) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return lower.starts_with("http://") || lower.starts_with("https://");
}

BoardReplayAddress BoardReplayAddressOf(std::string_view text) {
  const auto refused = [](const std::string& why) { return BoardReplayAddress{"", "--replay: " + why}; };
  // The fragment goes first, so a '?' inside it is not taken for a query.
  if (text.find('#') != std::string_view::npos) text = text.substr(0, text.find('#'));
  std::string_view address = text;
  std::string path;
  if (const std::size_t query = text.find('?'); query != std::string_view::npos) {
    // A watch link: BOARD/play/?replay=/api/runs/ID/replay, the value a path on the board's host.
    address = text.substr(0, query);
    const std::optional<std::string> value = QueryValue(text.substr(query + 1), "replay");
    // The value must be a path on the link's own host, not a full address; the host always comes
    // from the link.
    if (!value || !value->starts_with('/')) return refused("this address names no run of a world board");
    path = *value;
  }
  // The scheme and host, and the board's own path, are checked as --board checks them.
  const std::size_t authorityStart = address.find("://") + 3;
  const std::size_t pathStart = std::min(address.find('/', authorityStart), address.size());
  const std::string origin(address.substr(0, pathStart));
  // For a watch link the path already came from the query, so the link's own path (such as
  // "/play/") is not used.
  if (path.empty()) path = std::string(address.substr(pathStart));
  std::size_t boardEnd = 0;
  const std::size_t id = RunIdAt(path, boardEnd);
  if (id == std::string::npos) return refused("this address names no run of a world board");
  // The board's address is the origin plus the path up to the prefix, so a board served under a
  // sub-path keeps that path.
  const BoardAddressReading board = ReadBoardAddress(origin + path.substr(0, boardEnd));
  if (!board.error.empty()) return refused(board.error);
  // Whatever form was given, the result is always the api form ending in "/replay".
  return BoardReplayAddress{board.address + std::string(ApiRuns) + path.substr(id, 64) + "/replay", ""};
}

ReplayFileReading FetchBoardReplay(const std::string& url) {
  platform::HttpAnswer answer;
  const bool started = platform::StartNetworkWork([&](const std::atomic<bool>& abandon) {
    platform::HttpRequest request;
    request.url = url;
    // An answer longer than any replay a board keeps is not read in full.
    request.mostAnswerBytes = LargestBoardReplayBytes;
    answer = platform::PerformHttpRequest(request, abandon);
  });
  if (!started) return ReplayFileReading{std::nullopt, url + ": this program cannot reach a world board"};
  // Passing false waits for the request to finish instead of giving it up, so `answer` is complete
  // from here on.
  platform::EndNetworkWork(false);
  const auto failed = [&](const std::string& why) { return ReplayFileReading{std::nullopt, url + ": " + why}; };
  switch (answer.failure) {
    case platform::HttpFailure::None:
      break;
    case platform::HttpFailure::Offline:
      return failed("the world board cannot be reached (offline?)");
    case platform::HttpFailure::Certificate:
      return failed("the world board's certificate could not be verified");
    case platform::HttpFailure::TooLarge:
      return failed("far larger than any replay");
    default:
      return failed("the world board could not be asked (" + answer.detail + ")");
  }
  if (answer.status == 404) return failed("the world board has no such run");
  if (answer.status != 200) return failed("the world board answered " + std::to_string(answer.status));
  // The replay is read against the running game's version.
  ReplayReading reading = ParseReplay(answer.body, CurrentGameVersion());
  if (!reading.replay) return failed(reading.error);
  return ReplayFileReading{std::move(reading.replay), {}};
}
