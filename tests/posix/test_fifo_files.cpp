// A FIFO named where a file is read: the game and the runner refuse it at
// once instead of waiting for a writer that never comes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shell/replay.h"
#include "state/assets.h"
#include "state/game_state.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;

// A FIFO named where the game or the runner reads a file: nobody ever writes
// to it, and opening it to read the ordinary way waits for a writer for ever.
class FifoInPlaceOfAFile : public RunFolderTest {
 protected:
  // Under a time limit far beyond what the program needs: one that waits on
  // the FIFO fails the test instead of hanging it.
  static int RunLimited(const std::string& command) {
    const std::string limited =
        "env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout -k 5 60 " + command + " >out.txt 2>err.txt";
    const int status = std::system(limited.c_str());
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    EXPECT_NE(code, 124) << command << ": still running after 60 s, waiting on the FIFO";
    return code;
  }
};

TEST_F(FifoInPlaceOfAFile, IsRefusedAtOnceByTheGameAndTheRunner) {
  const std::string runner = std::string(TALVERA_HEADLESS) + " --dir . ";
  const std::string game = TALVERA_PROGRAM;
  // A game of two turns, recorded: the game in its (dummy) window plays it
  // and ends by itself, storing its window file as it closes.
  std::ofstream("start.keys") << "252 +enter\n253 -enter\n";
  ASSERT_EQ(RunLimited(runner + "--keys start.keys --frames 253"), 0);
  fs::copy_file(LastReplayFile, "short.replay");
  // The title's menu down to "ranking" and Enter: the ranking file is read.
  std::ofstream("ranking.keys") << "253 +down\n254 -down\n257 +enter\n258 -enter\n";
  struct Case {
    const char* what;
    std::string fifo;
    std::string command;
    int status;
    std::string says;  // on the standard error
    bool storedOver;   // the program stores the file as it ends, a regular file in place of the FIFO
  };
  const Case cases[] = {
      {"the runner's replay", "fifo.replay", runner + "--replay fifo.replay --verify", 2,
       "fifo.replay: cannot be read", false},
      {"the replay watched in the window", "fifo.replay", game + " --replay fifo.replay", 2,
       "fifo.replay: cannot be read", false},
      {"a key script", "fifo.keys", runner + "--keys fifo.keys", 2, "cannot read key script fifo.keys", false},
      {"the ranking file", assets::RankingFile, runner + "--keys ranking.keys --frames 300 --trace t.jsonl", 0, "",
       false},
      {"the settings file", assets::SettingsFile, runner + "--frames 5", 0, "", false},
      {"the window file", "window.dat", game + " --replay short.replay", 0, "", true},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(::mkfifo(c.fifo.c_str(), 0644), 0) << c.what;
    EXPECT_EQ(RunLimited(c.command), c.status) << c.what;
    const std::vector<std::uint8_t> err = ReadBytes(fs::path("err.txt"));
    EXPECT_NE(std::string(err.begin(), err.end()).find(c.says), std::string::npos) << c.what;
    EXPECT_EQ(fs::is_regular_file(Utf8Path(c.fifo)), c.storedOver) << c.what;
    fs::remove(Utf8Path(c.fifo));
  }
  // The ranking was read as missing and shown.
  const std::vector<std::uint8_t> trace = ReadBytes(fs::path("t.jsonl"));
  const std::string text(trace.begin(), trace.end());
  const size_t lastLine = text.rfind('\n', text.size() - 2);
  EXPECT_NE(text.find("\"Scene\":" + std::to_string(RankingFadeIn) + ",", lastLine), std::string::npos);
}

}  // namespace
