#include "shell/board_sending.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/network.h"
#include "scenes/ranking_screen.h"
#include "shell/address_text.h"
#include "shell/board_answers.h"
#include "shell/board_keys.h"
#include "shell/board_outbox.h"
#include "shell/board_settings.h"
#include "shell/replay_file.h"
#include "shell/store_notice.h"

namespace {

using std::chrono::milliseconds;

// As the page: a queued run is asked after every two seconds, and a board
// that could not be reached is tried again after thirty.
constexpr milliseconds PollEvery{2000};
constexpr milliseconds RetryEvery{30000};
constexpr milliseconds AbandonLookEvery{250};
// A run still queued after this many asks is no longer followed.
constexpr int MostPolls = 150;

constexpr const char* OfflineText = "not sent: the world board is offline, the run waits";

// What the turns and the network's thread share; everything else of the
// sending belongs to one of them alone.
struct Shared {
  std::mutex lock;
  std::condition_variable wake;
  bool newRuns = false;
  std::optional<BoardSendingEnd> ending;
  std::deque<std::string> notices;
};
Shared shared;

// The turns' own: whether sending runs, the board, and the kept game that
// waits for the ranking's name.
bool sending = false;
BoardSettings settings;
std::string waitingForName;

void Tell(const std::string& text) {
  std::fprintf(stderr, "talvera: %s\n", text.c_str());
  const std::lock_guard<std::mutex> hold(shared.lock);
  shared.notices.push_back(text);
}

void WakeSender() {
  {
    const std::lock_guard<std::mutex> hold(shared.lock);
    shared.newRuns = true;
  }
  shared.wake.notify_one();
}

std::string FailureText(const platform::HttpAnswer& answer) {
  switch (answer.failure) {
    case platform::HttpFailure::Offline:
      return OfflineText;
    case platform::HttpFailure::Certificate:
      return "not sent: the world board's certificate is not valid, the run waits";
    case platform::HttpFailure::TooLarge:
      return "not sent: the world board's answer is too long, the run waits";
    default:
      return "not sent: the world board could not be reached, the run waits";
  }
}

// A run sent and taken, followed until the board played it again.
struct Followed {
  std::string id;
  std::string name;
  int polls = 0;
};

// The network's thread: the board's address is read once, at the start.
class Sender {
 public:
  explicit Sender(std::string address) : address_(std::move(address)) {}

  void Run(const std::atomic<bool>& abandon) {
    for (;;) {
      const bool reached = SendOutbox(abandon) && FollowAll(abandon);
      std::unique_lock<std::mutex> hold(shared.lock);
      if (shared.ending == BoardSendingEnd::Now || abandon) return;
      if (shared.ending == BoardSendingEnd::WhenIdle && !shared.newRuns && (!reached || following_.empty())) return;
      const bool timed = !reached || !following_.empty();
      const auto until = std::chrono::steady_clock::now() + (reached ? PollEvery : RetryEvery);
      // An end when idle still asks after the runs followed at their pace.
      const auto woken = [&] {
        return shared.newRuns || shared.ending == BoardSendingEnd::Now || (!timed && shared.ending.has_value());
      };
      // Looked at every so often as well: a program that ends without
      // ending the sending (an exit on a failure) abandons it.
      while (!woken() && !abandon && (!timed || std::chrono::steady_clock::now() < until)) {
        shared.wake.wait_for(hold, AbandonLookEvery);
      }
      shared.newRuns = false;
    }
  }

 private:
  platform::HttpAnswer Ask(const std::string& path, const std::atomic<bool>& abandon) {
    platform::HttpRequest request;
    request.url = address_ + path;
    return platform::PerformHttpRequest(request, abandon);
  }

  // Every named run of the outbox, oldest first; false when the board could
  // not be reached (or was busy) and the rest wait.
  bool SendOutbox(const std::atomic<bool>& abandon) {
    {
      const std::lock_guard<std::mutex> hold(shared.lock);
      shared.newRuns = false;
    }
    for (const OutboxRun& run : OutboxRuns()) {
      if (abandon) return false;
      if (!run.name.empty() && !Send(run, abandon)) return false;
    }
    return true;
  }

  bool Send(const OutboxRun& run, const std::atomic<bool>& abandon) {
    platform::HttpRequest request;
    request.method = "POST";
    request.url = address_ + "api/runs?name=" + PercentEncoded(run.name);
    request.headers.push_back("Content-Type: text/plain; charset=utf-8");
    if (const std::string key = BoardKeyOf(address_, run.name); !key.empty()) {
      request.headers.push_back("Authorization: Bearer " + key);
    }
    request.body = run.replay;
    const platform::HttpAnswer answer = platform::PerformHttpRequest(request, abandon);
    if (answer.failure != platform::HttpFailure::None) {
      if (answer.failure != platform::HttpFailure::Abandoned) {
        Tell(FailureText(answer));
        if (!answer.detail.empty()) std::fprintf(stderr, "talvera: (%s)\n", answer.detail.c_str());
      }
      return false;
    }
    if (answer.status == 429 || answer.status >= 500) {
      Tell("not sent: the world board is busy, the run waits");
      return false;
    }
    if (answer.status == 202) {
      // The key first: a run taken whose key were lost would leave its name
      // to no one.
      if (const auto key = AnswerText(answer.body, "key")) KeepBoardKey(address_, run.name, *key);
      RemoveFromOutbox(run.file);
      const auto id = AnswerText(answer.body, "id");
      const auto status = AnswerText(answer.body, "status");
      if (status == "rejected") {
        Tell("refused by the world board: " + AnswerText(answer.body, "reason").value_or("no reason given"));
      } else if (id) {
        Tell("sent: the world board is checking it");
        following_.push_back(Followed{*id, run.name, 0});
      }
      return true;
    }
    // Refused for good: as it is, the run would be refused again.
    RemoveFromOutbox(run.file);
    if (answer.status == 401 || answer.status == 403) {
      Tell("not sent: the name " + run.name + " is taken on the world board");
    } else {
      Tell("not sent: refused: " +
           AnswerText(answer.body, "error").value_or("the board answered " + std::to_string(answer.status)));
    }
    return true;
  }

  // Asks after every run followed, once; false when the board could not be
  // reached.
  bool FollowAll(const std::atomic<bool>& abandon) {
    for (auto it = following_.begin(); it != following_.end();) {
      if (abandon) return false;
      const platform::HttpAnswer answer = Ask("api/runs/" + it->id, abandon);
      if (answer.failure != platform::HttpFailure::None || answer.status != 200) return false;
      const auto status = AnswerText(answer.body, "status");
      if (status == "queued" && ++it->polls < MostPolls) {
        ++it;
        continue;
      }
      if (status == "verified") {
        const platform::HttpAnswer named = Ask("api/names/" + PercentEncoded(it->name), abandon);
        const auto place = named.status == 200 ? AnswerNumber(named.body, "place") : std::nullopt;
        Tell(place ? "sent: number " + std::to_string(*place) + " on the world board"
                   : std::string("sent: verified on the world board"));
      } else if (status == "rejected") {
        Tell("refused by the world board: " + AnswerText(answer.body, "reason").value_or("no reason given"));
      } else {
        Tell("sent: the world board has not checked it yet");
      }
      it = following_.erase(it);
    }
    return true;
  }

  std::string address_;
  std::vector<Followed> following_;
};

// The kept game's name for the board: the ranking's new entry, as the page
// takes it (its blanks at the end trimmed), else the board name.
std::string NameFor(const GameState& game) {
  const int place = game.Replay.rankPlace;
  if (place >= 0 && place < 5) {
    const RankEntry& entry = game.RankTable[static_cast<size_t>(place)];
    std::string name(entry.name, strnlen(entry.name, sizeof entry.name));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (IsBoardName(name)) return name;
  }
  return settings.name;
}

void PutName(const std::string& file, const std::string& name) {
  if (name.empty()) {
    Tell("not sent: no name for the world board, the run waits");
    return;
  }
  if (NameOutboxRun(file, name)) WakeSender();
}

}  // namespace

bool StartBoardSending() {
  settings = ReadBoardSettings();
  if (settings.address.empty()) return false;
  // A game kept before the ranking's name came (the program ended on the
  // result) goes under the board name.
  if (!settings.name.empty()) {
    for (const OutboxRun& run : OutboxRuns()) {
      if (run.name.empty()) NameOutboxRun(run.file, settings.name);
    }
  }
  {
    const std::lock_guard<std::mutex> hold(shared.lock);
    shared.ending.reset();
    shared.newRuns = false;
  }
  const bool started = platform::StartNetworkWork(
      [address = settings.address](const std::atomic<bool>& abandon) { Sender(address).Run(abandon); });
  if (!started) {
    Tell("not sent: this build of the game has no network");
    return false;
  }
  sending = true;
  return true;
}

void EndBoardSending(BoardSendingEnd how) {
  if (!sending) return;
  {
    const std::lock_guard<std::mutex> hold(shared.lock);
    shared.ending = how;
  }
  shared.wake.notify_one();
  platform::EndNetworkWork(how == BoardSendingEnd::Now);
  sending = false;
}

void BoardGameKept(GameState& game) {
  if (!sending) return;
  const std::optional<Replay>& kept = game.Replay.finished;
  if (!kept || kept->end != ReplayEnd::Result) return;
  // A game before it that never got its ranking name goes under the board name.
  if (!waitingForName.empty()) PutName(std::exchange(waitingForName, ""), settings.name);
  const bool nameToCome = ScoreEntersRanking(game);
  const std::string file = PutInOutbox(ReplayText(*kept), nameToCome ? "" : settings.name);
  if (file.empty()) return;
  if (nameToCome) {
    waitingForName = file;
  } else if (settings.name.empty()) {
    Tell("not sent: no name for the world board, the run waits");
  } else {
    WakeSender();
  }
}

void BoardRankingStored(GameState& game) {
  if (!sending || waitingForName.empty()) return;
  PutName(std::exchange(waitingForName, ""), NameFor(game));
}

void BoardNoticeTurn(GameState& game) {
  std::optional<std::string> newest;
  {
    const std::lock_guard<std::mutex> hold(shared.lock);
    if (!shared.notices.empty()) newest = shared.notices.back();
    shared.notices.clear();
  }
  if (newest) ShowNotice(game, *newest);
}
