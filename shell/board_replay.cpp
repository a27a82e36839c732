#include "shell/board_replay.h"

#include <atomic>
#include <cctype>
#include <cstddef>
#include <optional>

#include "platform/network.h"
#include "shell/board_settings.h"

namespace {

// No run a board keeps is larger (the board refuses larger files).
constexpr std::size_t LargestBoardReplayBytes = 256 * 1024;

constexpr std::string_view ApiRuns = "api/runs/";
constexpr std::string_view Runs = "runs/";

int HexValue(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

// A query value as a browser writes it; nullopt for a broken escape.
std::optional<std::string> PercentDecoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i] == '+' ? ' ' : text[i];
      continue;
    }
    if (i + 2 >= text.size() || HexValue(text[i + 1]) < 0 || HexValue(text[i + 2]) < 0) return std::nullopt;
    out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
    i += 2;
  }
  return out;
}

bool IsRunId(std::string_view id) {
  if (id.size() != 64) return false;
  for (const char ch : id) {
    if (!((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f'))) return false;
  }
  return true;
}

// Where the run's id starts in a path after the board's own part: "runs/ID"
// or "api/runs/ID", then nothing, "/" or "/replay". The board's part ends
// with '/'; npos when the path names no run.
std::size_t RunIdAt(std::string_view path, std::size_t& boardEnd) {
  for (const std::string_view prefix : {ApiRuns, Runs}) {
    for (std::size_t at = path.find(prefix); at != std::string_view::npos; at = path.find(prefix, at + 1)) {
      if (at == 0 || path[at - 1] != '/') continue;
      const std::size_t id = at + prefix.size();
      if (!IsRunId(path.substr(id, 64))) continue;
      const std::string_view rest = path.substr(id + 64);
      const bool replayAllowed = prefix == ApiRuns;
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
  if (text.find('#') != std::string_view::npos) text = text.substr(0, text.find('#'));
  std::string_view address = text;
  std::string path;
  if (const std::size_t query = text.find('?'); query != std::string_view::npos) {
    // A watch link: BOARD/play/?replay=/api/runs/ID/replay, the value a path on the board's host.
    address = text.substr(0, query);
    const std::string_view fields = text.substr(query + 1);
    std::optional<std::string> value;
    for (std::size_t start = 0; start <= fields.size();) {
      const std::size_t end = std::min(fields.find('&', start), fields.size());
      const std::string_view field = fields.substr(start, end - start);
      if (field.starts_with("replay=")) value = PercentDecoded(field.substr(7));
      start = end + 1;
    }
    if (!value || !value->starts_with('/')) return refused("this address names no run of a world board");
    path = *value;
  }
  // The scheme and host, and the board's own path, are checked as --board checks them.
  const std::size_t authorityStart = address.find("://") + 3;
  const std::size_t pathStart = std::min(address.find('/', authorityStart), address.size());
  const std::string origin(address.substr(0, pathStart));
  if (path.empty()) path = std::string(address.substr(pathStart));
  std::size_t boardEnd = 0;
  const std::size_t id = RunIdAt(path, boardEnd);
  if (id == std::string::npos) return refused("this address names no run of a world board");
  const BoardAddressReading board = ReadBoardAddress(origin + path.substr(0, boardEnd));
  if (!board.error.empty()) {
    std::string why = board.error;
    if (why.starts_with("--board takes https://ADDRESS: ")) why = why.substr(31);
    return refused(why);
  }
  return BoardReplayAddress{board.address + std::string(ApiRuns) + path.substr(id, 64) + "/replay", ""};
}

ReplayFileReading FetchBoardReplay(const std::string& url) {
  platform::HttpAnswer answer;
  const bool started = platform::StartNetworkWork([&](const std::atomic<bool>& abandon) {
    platform::HttpRequest request;
    request.url = url;
    request.mostAnswerBytes = LargestBoardReplayBytes;
    answer = platform::PerformHttpRequest(request, abandon);
  });
  if (!started) return ReplayFileReading{std::nullopt, url + ": this program cannot reach a world board"};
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
  ReplayReading reading = ParseReplay(answer.body, CurrentGameVersion());
  if (!reading.replay) return failed(reading.error);
  return ReplayFileReading{std::move(reading.replay), {}};
}
