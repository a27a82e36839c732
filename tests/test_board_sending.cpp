// The game's side of the world board without a board: which addresses and
// names it takes, how it reads the board's answers, what it keeps in the
// data folder (the board, the outbox) and how it tells the player.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell/board_answers.h"
#include "shell/board_keys.h"
#include "shell/board_outbox.h"
#include "shell/board_replay.h"
#include "shell/board_settings.h"
#include "shell/store_notice.h"
#include "tests/test_support.h"

namespace {

struct AddressCase {
  std::string_view given;
  std::string_view kept;  // empty: refused
};

TEST(BoardAddress, SecureOrThisMachineOnly) {
  const AddressCase cases[] = {
      {"https://board.example.org", "https://board.example.org/"},
      {"HTTPS://Board.Example.ORG/", "https://board.example.org/"},
      {"https://board.example.org:8443/talvera", "https://board.example.org:8443/talvera/"},
      {"https://[2001:db8::1]:443/", "https://[2001:db8::1]:443/"},
      {"http://localhost:8080", "http://localhost:8080/"},
      {"http://127.0.0.1:8080/", "http://127.0.0.1:8080/"},
      {"http://[::1]:8080/", "http://[::1]:8080/"},
      // Plain http anywhere else could be read and changed on the way.
      {"http://board.example.org/", ""},
      {"http://127.0.0.2/", ""},
      {"http://localhost.example.org/", ""},
      {"http://[::2]/", ""},
      {"ftp://board.example.org/", ""},
      {"board.example.org", ""},
      {"https://", ""},
      {"https://user:secret@board.example.org/", ""},
      {"https://board.example.org:0/", ""},
      {"https://board.example.org:65536/", ""},
      {"https://board.example.org:/", ""},
      {"https://board.example.org:http/", ""},
      {"https://board.example.org/a b", ""},
      {"https://board.example.org/?x=1", ""},
      {"https://board.example.org/#top", ""},
      {"https://[::1/", ""},
  };
  for (const AddressCase& c : cases) {
    const BoardAddressReading reading = ReadBoardAddress(c.given);
    EXPECT_EQ(reading.address, c.kept) << c.given;
    EXPECT_EQ(reading.error.empty(), !c.kept.empty()) << c.given << ": " << reading.error;
  }
}

// A run to watch, by any address the board shows for it: the replay's
// address on the same board, under --board's rule for the board's part.
TEST(BoardAddress, ARunToWatchIsFetchedFromItsBoardsReplay) {
  const std::string id(64, 'a');
  const std::string replay = "https://board.example.org/api/runs/" + id + "/replay";
  struct RunAddressCase {
    std::string given;
    std::string kept;  // empty: refused
  };
  const RunAddressCase cases[] = {
      {"https://board.example.org/runs/" + id, replay},
      {"https://board.example.org/runs/" + id + "/", replay},
      {"https://board.example.org/api/runs/" + id, replay},
      {"https://board.example.org/api/runs/" + id + "/replay", replay},
      {"HTTPS://Board.Example.org/runs/" + id + "#splits", replay},
      {"https://board.example.org/play/?replay=%2Fapi%2Fruns%2F" + id + "%2Freplay", replay},
      {"https://board.example.org/play/?x=1&replay=/api/runs/" + id + "/replay", replay},
      {"https://board.example.org:8443/talvera/runs/" + id, "https://board.example.org:8443/talvera/api/runs/" + id + "/replay"},
      {"http://127.0.0.1:8080/runs/" + id, "http://127.0.0.1:8080/api/runs/" + id + "/replay"},
      // Plain http elsewhere, no run, a broken id or escape, another path after the id.
      {"http://board.example.org/runs/" + id, ""},
      {"https://board.example.org/", ""},
      {"https://board.example.org/runs/" + id.substr(1), ""},
      {"https://board.example.org/runs/" + std::string(64, 'A'), ""},
      {"https://board.example.org/runs/" + id + "/replay", ""},
      {"https://board.example.org/api/runs/" + id + "/hide", ""},
      {"https://board.example.org/play/?replay=%2Fapi%2Fruns%2F" + id + "%2", ""},
      {"https://board.example.org/play/?replay=https://elsewhere.example.org/api/runs/" + id + "/replay", ""},
      {"https://board.example.org/xruns/" + id, ""},
  };
  for (const RunAddressCase& c : cases) {
    EXPECT_TRUE(IsBoardRunAddress(c.given)) << c.given;
    const BoardReplayAddress address = BoardReplayAddressOf(c.given);
    EXPECT_EQ(address.url, c.kept) << c.given;
    EXPECT_EQ(address.error.empty(), !c.kept.empty()) << c.given << ": " << address.error;
  }
  EXPECT_FALSE(IsBoardRunAddress("replays/rank1.replay"));
  EXPECT_FALSE(IsBoardRunAddress("/home/player/https://x.replay"));
}

TEST(BoardAddress, TheNameTakesTheBoardsAlphabet) {
  const std::pair<std::string_view, bool> cases[] = {
      {"r.v.k", true},      {"a", true},          {"abcdefghi", true}, {"a b", true},   {"0!?.,_\":;/", false},
      {"!?.,_\":;/", true}, {"", false},          {"abcdefghij", false}, {" ab", false}, {"ab ", false},
      {"a  b", false},      {"Abc", false},       {"a-b", false},      {"a\tb", false},
  };
  for (const auto& [name, taken] : cases) EXPECT_EQ(IsBoardName(name), taken) << '"' << name << '"';
  EXPECT_NE(CheckBoardOptions(BoardOptions{std::nullopt, "a  b"}), "");
  EXPECT_NE(CheckBoardOptions(BoardOptions{"http://example.org/", std::nullopt}), "");
  EXPECT_EQ(CheckBoardOptions(BoardOptions{"none", "r.v.k"}), "");
}

TEST(BoardAnswers, OnlyTheTopLevelMembersAreRead) {
  const std::string_view run =
      R"({"id":"ab12","name":"r.v.k","status":"verified","claim":{"score":5,"status":"queued"},)"
      R"("runs":[{"place":9,"key":"nested"}],"place":3,"reason":"a \"quoted\" \/ \u00e9 line","hidden":false})";
  EXPECT_EQ(AnswerText(run, "status"), "verified");
  EXPECT_EQ(AnswerText(run, "id"), "ab12");
  EXPECT_EQ(AnswerNumber(run, "place"), 3);
  EXPECT_EQ(AnswerText(run, "reason"), "a \"quoted\" / ? line");
  EXPECT_EQ(AnswerText(run, "key"), std::nullopt) << "a member of a nested object";
  EXPECT_EQ(AnswerNumber(run, "score"), std::nullopt);
  EXPECT_EQ(AnswerNumber(run, "status"), std::nullopt) << "a text is no number";
  EXPECT_EQ(AnswerText(run, "place"), std::nullopt) << "a number is no text";
  EXPECT_EQ(AnswerNumber(R"({"place":null})", "place"), std::nullopt);
  for (std::string_view broken : {"", "[]", R"({"id":)", R"({"id":"ab)", R"({"x":{"id":"a"})", "<html>"}) {
    EXPECT_EQ(AnswerText(broken, "id"), std::nullopt) << broken;
  }
}

class BoardFiles : public ::testing::Test {
 protected:
  ScratchFolder folder;
};

TEST_F(BoardFiles, TheBoardIsKeptUntilForgotten) {
  EXPECT_EQ(ReadBoardSettings().address, "");
  ASSERT_TRUE(KeepBoardOptions(BoardOptions{"https://Board.example.org", std::nullopt}));
  EXPECT_EQ(ReadBoardSettings().address, "https://board.example.org/");
  ASSERT_TRUE(KeepBoardOptions(BoardOptions{std::nullopt, "r.v.k"}));
  EXPECT_EQ(ReadBoardSettings().address, "https://board.example.org/") << "a name leaves the board as it was";
  EXPECT_EQ(ReadBoardSettings().name, "r.v.k");
  ASSERT_TRUE(KeepBoardOptions(BoardOptions{"none", std::nullopt}));
  EXPECT_EQ(ReadBoardSettings().address, "");
  EXPECT_EQ(ReadBoardSettings().name, "r.v.k");
  // A file changed by hand into what the game would refuse sends nowhere.
  WriteBytes(BoardSettingsFile, std::vector<std::uint8_t>{'a', 'd', 'd', 'r', 'e', 's', 's', ' ', 'h', 't', 't', 'p',
                                                         ':', '/', '/', 'x', '.', 'o', 'r', 'g', '/', '\n'});
  EXPECT_EQ(ReadBoardSettings().address, "");
}

TEST_F(BoardFiles, TheOutboxKeepsRunsOldestFirstUntilTheyLeave) {
  EXPECT_TRUE(OutboxRuns().empty());
  const std::string first = PutInOutbox("talvera replay 1\nfirst\n", "r.v.k");
  const std::string second = PutInOutbox("talvera replay 1\nsecond\n", "");
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  std::filesystem::create_directories(Utf8Path(std::string(OutboxFolder) + "/00000009.run.new"));
  WriteBytes(std::string(OutboxFolder) + "/notes.txt", std::vector<std::uint8_t>{'x'});
  WriteBytes(std::string(OutboxFolder) + "/00000005.run", std::vector<std::uint8_t>{'x'});

  std::vector<OutboxRun> runs = OutboxRuns();
  ASSERT_EQ(runs.size(), 2u) << "a file that is no run is left alone";
  EXPECT_EQ(runs[0].replay, "talvera replay 1\nfirst\n");
  EXPECT_EQ(runs[0].name, "r.v.k");
  EXPECT_EQ(runs[1].replay, "talvera replay 1\nsecond\n");
  EXPECT_EQ(runs[1].name, "") << "it waits for its name";

  ASSERT_TRUE(NameOutboxRun(second, "a b"));
  ASSERT_TRUE(RemoveFromOutbox(first));
  runs = OutboxRuns();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].name, "a b");
  EXPECT_EQ(runs[0].replay, "talvera replay 1\nsecond\n") << "the replay stays byte for byte";
  // A new run goes after every run there, whatever left before it.
  const std::string third = PutInOutbox("talvera replay 1\nthird\n", "x");
  runs = OutboxRuns();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[1].file, third);
}

TEST_F(BoardFiles, AKeyIsKeptForItsBoardAndName) {
  EXPECT_EQ(BoardKeyOf("https://a.example/", "r.v.k"), "");
  ASSERT_TRUE(KeepBoardKey("https://a.example/", "r.v.k", "0123abcd"));
  ASSERT_TRUE(KeepBoardKey("https://b.example/", "r.v.k", "4567ef"));
  ASSERT_TRUE(KeepBoardKey("https://a.example/", "a b", "89ab"));
  EXPECT_FALSE(KeepBoardKey("https://a.example/", "x", "12\r\nX-Header: 1")) << "no key of a board's";
  EXPECT_EQ(BoardKeyOf("https://a.example/", "r.v.k"), "0123abcd");
  EXPECT_EQ(BoardKeyOf("https://b.example/", "r.v.k"), "4567ef");
  EXPECT_EQ(BoardKeyOf("https://a.example/", "a b"), "89ab");
  EXPECT_EQ(BoardKeyOf("https://a.example/", "x"), "");
  ASSERT_TRUE(KeepBoardKey("https://a.example/", "r.v.k", "ffff"));
  EXPECT_EQ(BoardKeyOf("https://a.example/", "r.v.k"), "ffff") << "a new key replaces the old";
  EXPECT_EQ(BoardKeyOf("https://b.example/", "r.v.k"), "4567ef");
}

TEST(BoardNotice, TheLineFitsTheScreenInTheSmallFontsLetters) {
  auto game = std::make_unique<GameState>();
  ShowNotice(*game, "sent: number 12 on the world board");
  EXPECT_EQ(std::string_view(game->Notice.text.data()), "sent: number 12 on the world board");
  EXPECT_EQ(game->Notice.turnsLeft, StoreNoticeTurns);
  ShowNotice(*game, "Refused: A \"Name\"; x");
  EXPECT_EQ(std::string_view(game->Notice.text.data()), "refused: a  name , x");
  const std::string longText(200, 'a');
  ShowNotice(*game, longText);
  const std::string_view shown(game->Notice.text.data());
  EXPECT_LE(8 + 10 * static_cast<int>(shown.size()), ScreenWidth - 8);
  EXPECT_TRUE(shown.ends_with("..")) << shown;
}

}  // namespace
