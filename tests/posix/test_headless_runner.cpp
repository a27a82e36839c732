// The headless runner: key scripts, its command line, and repeatable traces.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "shell/printable_bytes.h"
#include "tests/test_support.h"
#include "tools/headless/key_script.h"
#include "state/keys.h"

namespace {

using namespace std::string_view_literals;

// One script mixes a comment line, leading spaces, a trailing comment, a blank line, a tab with a
// CRLF ending, and hex and decimal scan codes. A frame of 5 after 301 is accepted as well, so the
// parser does not require frames in order.
TEST(KeyScript, ParsesEventsCommentsAndScanCodes) {
  const KeyScript script = ParseKeyScript(
      "# open the menu\n"
      "10 +down\n"
      "  12 -down   # released two turns later\n"
      "\n"
      "300 +0x1c\n"
      "301\t-enter\r\n"
      "5 +57\n");
  ASSERT_EQ(script.error, "");
  ASSERT_EQ(script.events.size(), 5u);
  EXPECT_EQ(script.events[0].frame, 10);
  EXPECT_EQ(script.events[0].scanCode, KeyDown);
  EXPECT_TRUE(script.events[0].down);
  EXPECT_FALSE(script.events[1].down);
  EXPECT_EQ(script.events[2].scanCode, KeyEnter);
  // A hex code, a decimal code and a key name are expected to give the same scan codes as their
  // named keys.
  EXPECT_EQ(script.events[3].scanCode, KeyEnter);
  EXPECT_EQ(script.events[4].scanCode, KeySpace);
}

TEST(KeyScript, RejectsMalformedLinesNamingTheLine) {
  const struct {
    std::string_view text;
    const char* error;
  } cases[] = {
      {"10 down\n", "line 1: expected +KEY or -KEY"},
      {"1 +up\nx +up\n", "line 2: frame must be a whole number from 1"},
      {"0 +up\n", "line 1: frame must be a whole number from 1"},
      {"4 +escape\n", "line 1: unknown key 'escape'"},
      {"4 +0x100\n", "line 1: unknown key '0x100'"},
      {"4\n", "line 1: expected FRAME +KEY or FRAME -KEY"},
      {"99999999999 +up\n", "line 1: frame must be a whole number from 1"},
      // The key's bytes as the message shows them: nothing a terminal acts on,
      // no zero byte to cut the line, and no more than the first few.
      {"4 +\x1b]0;x\x07\x1b[2J\0tail\\\n"sv, "line 1: unknown key '\\x1b]0;x\\x07\\x1b[2J\\x00tail\\\\'"},
      {"4 +\xc3\xa9t\xc3\xa9\n", "line 1: unknown key '\\xc3\\xa9t\\xc3\\xa9'"},
      {"4 +0123456789012345678901234567890123456789X\n",
       "line 1: unknown key '0123456789012345678901234567890123456789...'"},
  };
  for (const auto& c : cases) {
    const KeyScript script = ParseKeyScript(c.text);
    // PrintableBytes keeps a failing case's raw control bytes out of the test log.
    EXPECT_EQ(script.error, c.error) << PrintableBytes(c.text);
    EXPECT_TRUE(script.events.empty());
  }
}

// The arguments are pasted unquoted into a shell command, so any path with spaces must carry its
// own quotes. Output goes to out.txt and err.txt in the current folder. The result is -1 when the
// runner did not exit normally, for example when a signal killed it.
int RunRunner(const std::string& arguments) {
  const std::string command = std::string(TALVERA_HEADLESS) + " " + arguments + " >out.txt 2>err.txt";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string FileText(const std::string& path) {
  // Reading in binary keeps CR bytes. A missing file reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(Runner, BadArgumentsGiveOneLineAndExitCodeTwo) {
  ScratchFolder folder;
  std::ofstream("bad.keys") << "1 +nothing\n";
  const char* cases[] = {"--frames x", "--seed -1", "--frames", "--shot 10", "--bogus 1",
                         "--keys missing.keys", "--keys bad.keys", "--dir /nonexistent/folder",
                         "--rules-only --shot 10:x.png"};
  for (const char* arguments : cases) {
    EXPECT_EQ(RunRunner(arguments), 2) << arguments;
    const std::string error = FileText("err.txt");
    // rfind from position 0 only matches at the start, so this checks a prefix.
    EXPECT_EQ(error.rfind("talvera-headless: ", 0), 0u) << error;
    // Exactly one newline means the error is a single line.
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
  }
  // What reaches the terminal of a key line holding an escape sequence and a zero byte.
  std::ofstream("hostile.keys", std::ios::binary) << "7 +\x1b[31mred\0cut\n"sv;
  EXPECT_EQ(RunRunner("--keys hostile.keys"), 2);
  // The runner's message puts the key file's name before the parser's line message, with the bytes
  // escaped the same way.
  EXPECT_EQ(FileText("err.txt"), "talvera-headless: hostile.keys: line 1: unknown key '\\x1b[31mred\\x00cut'\n");
}

TEST(Runner, TracesAreRepeatableAndFollowTheKeys) {
  ScratchFolder folder;
  // The generated game folder is used when present; otherwise the scratch folder is used.
  const std::string runFolder =
      std::filesystem::exists(TALVERA_GAME_DIR) ? TALVERA_GAME_DIR : folder.path().string();
  std::ofstream("menu.keys") << "3 +enter\n4 -enter\n";
  // The folder is quoted because RunRunner hands the whole string to the shell.
  const std::string common = "--dir '" + runFolder + "' --seed 7 --frames 260 --keys menu.keys ";
  ASSERT_EQ(RunRunner(common + "--trace a.jsonl --state a.json --shot 260:last.png"), 0) << FileText("err.txt");
  ASSERT_EQ(RunRunner(common + "--trace b.jsonl"), 0);
  const std::string trace = FileText("a.jsonl");
  // The same seed and keys must give byte-identical traces, even though only the first run also
  // writes state and a picture.
  EXPECT_EQ(trace, FileText("b.jsonl"));
  // 260 frames give 260 newline-ended trace lines, one per frame.
  EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 260);
  // Scene reads 0 at frame 250 and 1 at frame 251, so the trace records the scene change between
  // them.
  EXPECT_NE(trace.find("{\"frame\":251,\"Scene\":1,"), std::string::npos);
  EXPECT_NE(trace.find("{\"frame\":250,\"Scene\":0,"), std::string::npos);
  EXPECT_TRUE(std::filesystem::file_size("last.png") > 0);

  const std::string state = FileText("a.json");
  EXPECT_NE(state.find("\"KeyCounters\":["), std::string::npos);
  EXPECT_NE(state.find("{\"x\":54,\"y\":150,\"label\":\"bgm\",\"level\":7}"), std::string::npos);
  EXPECT_NE(state.find("\"name\":\"r.v.k\",\"score\":30000,\"stage\":9"), std::string::npos);
  // The whole state: the ranking row awaiting a name too (none on the title).
  EXPECT_NE(state.find("\"PendingRankIndex\":-1"), std::string::npos);
}

}  // namespace
