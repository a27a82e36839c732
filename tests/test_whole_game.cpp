// Whole games through the headless runner, checked through their traces:
// a stage lost, retried and quit; and a game from the title through every
// stage and story to the name entry, found again after a restart.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace {

// One trace line, read back: integer fields by name, and the raw text.
struct Turn {
  std::map<std::string, long> fields;
  std::string text;
  long operator[](const std::string& key) const {
    auto found = fields.find(key);
    return found == fields.end() ? -999999 : found->second;
  }
};

std::vector<Turn> ReadTrace(const std::string& path) {
  std::vector<Turn> turns;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    Turn turn;
    turn.text = line;
    for (const char* key : {"frame", "Scene", "StageNumber", "Score", "RetryCount", "EndCounter", "BallState",
                            "FadeAlphaA", "FadeAlphaB", "NewEntryFlag", "StageMusicPlaying", "waits"}) {
      const std::string pattern = std::string("\"") + key + "\":";
      const size_t at = line.find(pattern);
      if (at != std::string::npos) turn.fields[key] = std::strtol(line.c_str() + at + pattern.size(), nullptr, 10);
    }
    turns.push_back(turn);
  }
  return turns;
}

class WholeGame : public RunFolderTest {
 protected:
  // The first turn at or after `from` that satisfies `when`, or -1.
  template <typename When>
  static long Find(const std::vector<Turn>& turns, long from, When when) {
    for (const Turn& turn : turns) {
      if (turn["frame"] >= from && when(turn)) return turn["frame"];
    }
    return -1;
  }
};

TEST_F(WholeGame, AStageIsLostRetriedAndQuit) {
  // Start, let the opening run, launch; hold R over the first loss, launch
  // again and hold Q until the second loss.
  std::ofstream("stage.keys") << "252 +enter\n253 -enter\n1700 +space\n1701 -space\n"
                                 "2100 +r\n2200 -r\n2210 +space\n2211 -space\n2212 +q\n";
  ASSERT_EQ(Run("--seed 1 --frames 3000 --keys stage.keys --trace t.jsonl"), 0);
  const auto turns = ReadTrace("t.jsonl");
  const auto at = [&turns](long frame) { return turns[static_cast<size_t>(frame - 1)]; };

  EXPECT_EQ(Find(turns, 1, [](const Turn& t) { return t["Scene"] == Play; }), 252 + 1404);  // the opening, untouched
  const long launch = Find(turns, 1, [](const Turn& t) { return t["BallState"] == 2; });
  EXPECT_NE(at(launch).text.find("\"operation\":\"play\",\"path\":\"音楽/Pluto_16bit_121215_1750.ogg\""),
            std::string::npos);

  const long lost = Find(turns, launch, [](const Turn& t) { return t["EndCounter"] >= 1; });
  ASSERT_GT(lost, 0);
  // R counts from the 30th frame below the screen; time stands meanwhile.
  const long retried = Find(turns, lost, [](const Turn& t) { return t["RetryCount"] == 1; });
  EXPECT_EQ(retried, lost + 29);
  EXPECT_EQ(at(retried)["EndCounter"], 0);
  EXPECT_EQ(at(retried)["BallState"], 0);
  EXPECT_EQ(at(retried)["StageMusicPlaying"], 1);  // the track plays on through the retry

  const long relaunch = Find(turns, retried, [](const Turn& t) { return t["BallState"] == 2; });
  EXPECT_EQ(at(relaunch).text.find(".ogg"), std::string::npos);  // not started again
  const long lostAgain = Find(turns, relaunch, [](const Turn& t) { return t["EndCounter"] >= 1; });
  const long quit = Find(turns, lostAgain, [](const Turn& t) { return t["Scene"] == RankingFadeIn; });
  EXPECT_EQ(quit, lostAgain + 29);
  EXPECT_EQ(at(quit)["RetryCount"], 1);
  EXPECT_NE(at(quit).text.find("\"operation\":\"stop\",\"path\":\"音楽/Pluto_16bit_121215_1750.ogg\""),
            std::string::npos);
  EXPECT_EQ(at(quit)["FadeAlphaA"], 0);
  const long result = Find(turns, quit, [](const Turn& t) { return t["Scene"] == Ranking; });
  EXPECT_EQ(result, quit + 212);
  EXPECT_NE(at(result).text.find("\"path\":\"音楽/result3.ogg\""), std::string::npos);
}

TEST_F(WholeGame, FromTheTitleToTheRankingAndBackAfterARestart) {
  ASSERT_TRUE(StoreNameEntrySaves());

  // First pass: where does the ranking appear?
  std::ofstream("start.keys") << "252 +enter\n253 -enter\n";
  ASSERT_EQ(Run("--seed 4 --frames 9000 --clear-grid --keys start.keys --trace first.jsonl"), 0);
  const long shown = Find(ReadTrace("first.jsonl"), 1, [](const Turn& t) { return t["Scene"] == Ranking; });
  ASSERT_GT(shown, 0);

  // Second pass: confirm the table, accept the name "a", leave the ranking.
  std::ofstream keys("game.keys");
  keys << "252 +enter\n253 -enter\n";
  for (long frame : {shown + 5, shown + 10, shown + 15}) keys << frame << " +enter\n" << frame + 1 << " -enter\n";
  keys.close();
  ASSERT_EQ(Run("--seed 4 --frames " + std::to_string(shown + 20) +
                " --clear-grid --keys game.keys --trace t.jsonl"),
            0);
  const auto turns = ReadTrace("t.jsonl");
  const auto at = [&turns](long frame) { return turns[static_cast<size_t>(frame - 1)]; };

  // Every scene change, in order.
  std::vector<long> scenes;
  for (const Turn& turn : turns) {
    if (scenes.empty() || scenes.back() != turn["Scene"]) scenes.push_back(turn["Scene"]);
  }
  const std::vector<long> expected = {TitleFadeIn, TitleMenu, Story, Play, Story, Play, Story,
                                      RankingFadeIn, Ranking, NameInput, Ranking, TitleFadeIn};
  EXPECT_EQ(scenes, expected);

  const long interlude = Find(turns, 1, [](const Turn& t) { return t["StageNumber"] == 9; });
  EXPECT_EQ(at(interlude)["Scene"], Story);
  EXPECT_NE(at(interlude).text.find("\"sequence\":2"), std::string::npos);  // the Earth interlude
  const long ending = Find(turns, 1, [](const Turn& t) { return t["StageNumber"] == 12; });
  EXPECT_EQ(at(ending)["Scene"], Story);
  const long result = Find(turns, ending, [](const Turn& t) { return t["Scene"] == RankingFadeIn; });
  EXPECT_EQ(at(result)["FadeAlphaA"], 8);  // the length of the story's last line
  EXPECT_EQ(at(result)["FadeAlphaB"], 0);
  EXPECT_EQ(at(shown)["StageNumber"], 12);
  EXPECT_EQ(at(shown)["Score"], 11 * 350);
  EXPECT_EQ(at(shown)["NewEntryFlag"], 1);
  EXPECT_NE(at(shown).text.find("\"operation\":\"play\",\"path\":\"音楽/result2_config.ogg\""), std::string::npos);
  const long left = Find(turns, shown, [](const Turn& t) { return t["Scene"] == TitleFadeIn; });
  EXPECT_NE(at(left).text.find("\"operation\":\"stop\",\"path\":\"音楽/result2_config.ogg\""), std::string::npos);
  EXPECT_GT(Find(turns, 1, [](const Turn& t) { return t["waits"] == 1; }), 0);  // each clear waits for a key

  // A new run of the program finds the entry through "ranking".
  std::ofstream("ranking.keys") << "252 +down\n253 -down\n254 +enter\n255 -enter\n";
  ASSERT_EQ(Run("--seed 9 --frames 500 --keys ranking.keys --state state.json"), 0);
  std::ifstream in("state.json");
  const std::string state((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(state.find("{\"x\":60,\"y\":140,\"name\":\"a        \",\"score\":3850,\"stage\":11}"), std::string::npos)
      << state.substr(state.find("RankTable"), 400);
  EXPECT_NE(state.find("\"name\":\"old0\",\"score\":500,\"stage\":1}"), std::string::npos);
}

}  // namespace
