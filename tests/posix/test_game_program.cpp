// The game program itself, started as a player starts it: where it finds its
// files (the working folder, a build's run folder beside it, an installed
// game's folder), the line it says and the nothing it writes when it finds
// none, and the outcome a watched replay ends with. The game runs in SDL's
// dummy window and plays a replay of a few turns, so that it ends by itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "state/assets.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;

std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The names in a folder, and under each folder in it: what a run left there.
std::set<std::string> Listing(const fs::path& folder) {
  std::set<std::string> names;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(folder, error); it != fs::recursive_directory_iterator();
       it.increment(error)) {
    names.insert(it->path().lexically_relative(folder).string());
  }
  return names;
}

// The names of a listing but those of `folder`, under it, and on the way to it.
std::set<std::string> OutsideOf(std::set<std::string> names, const fs::path& folder) {
  std::erase_if(names, [&folder](const std::string& name) {
    const std::string path = folder.string();
    return name == path || name.starts_with(path + "/") || path.starts_with(name + "/");
  });
  return names;
}

void LinkAssets(const fs::path& to, size_t count = std::size(assets::Folders)) {
  fs::create_directories(to);
  for (size_t i = 0; i < count; ++i) {
    LinkGameFolder(fs::path(TALVERA_GAME_DIR) / assets::Folders[i], to / assets::Folders[i]);
  }
}

// A scratch folder with a replay of a few turns (the game started from the
// title and the program ended), made by the headless runner.
class GameProgram : public ::testing::Test {
 protected:
  ScratchFolder folder;
  fs::path root;

  void SetUp() override {
    for (const char* assetFolder : assets::Folders) {
      if (!fs::exists(fs::path(TALVERA_GAME_DIR) / assetFolder)) GTEST_SKIP() << "run folder not generated";
    }
    root = folder.path();
    LinkAssets(root / "maker");
    std::ofstream(root / "start.keys") << "252 +enter\n253 -enter\n";
    const std::string make = std::string(TALVERA_HEADLESS) + " --dir '" + (root / "maker").string() +
                             "' --keys '" + (root / "start.keys").string() + "' --frames 260";
    ASSERT_EQ(ExitStatus(std::system(make.c_str())), 0);
    fs::copy_file(root / "maker/replays/last.replay", root / "short.replay");
  }

  // The game at `program` (a copy, so that what lies beside it is the test's)
  // started in `working` with `arguments`: its exit status, with its standard
  // output in out.txt and its standard error in err.txt of the scratch folder.
  int RunGame(const fs::path& program, const fs::path& working, const std::string& arguments,
              const std::string& environment = "") {
    // A bound far beyond what the few turns take: a game that never ends
    // fails the test instead of hanging it.
    const std::string command = "cd '" + working.string() + "' && env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " +
                                environment + " timeout -k 5 120 '" + program.string() + "' " + arguments + " >'" +
                                (root / "out.txt").string() + "' 2>'" + (root / "err.txt").string() + "'";
    return ExitStatus(std::system(command.c_str()));
  }

  fs::path CopyProgram(const fs::path& to) {
    fs::create_directories(to.parent_path());
    fs::copy_file(TALVERA_PROGRAM, to);
    return to;
  }
};

TEST_F(GameProgram, FindsItsFilesOrSaysWhereItLookedAndWritesNothing) {
  const struct Case {
    const char* what;
    const char* program;  // where the copy of the game goes
    bool buildTree;       // a CMakeCache.txt in the parent of the program's folder
    const char* assets;   // where the asset folders are, or nullptr
    size_t assetCount;    // how many of the five
    const char* saves;    // where the window file must appear; nullptr: the game cannot start
    std::vector<std::string> looked;  // the folders the line of a game that cannot start names
  } cases[] = {
      {"the working folder", "build/bin/talvera", true, "work", 5, "work", {}},
      {"a build's run folder beside the program", "build/bin/talvera", true, "build/game", 5, "build/game", {}},
      {"an installed game started without its launcher", "usr/" TALVERA_INSTALLED_PROGRAM, false,
       "usr/" TALVERA_INSTALLED_ASSETS, 5, "home/talvera", {}},
      {"a build without its run folder", "build/bin/talvera", true, nullptr, 0, nullptr, {"work", "build/game"}},
      {"an installed game without its assets", "usr/" TALVERA_INSTALLED_PROGRAM, false, nullptr, 0, nullptr,
       {"work", "usr/" TALVERA_INSTALLED_ASSETS}},
      {"four of the five asset folders", "build/bin/talvera", true, "work", 4, nullptr, {"work", "build/game"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path place = root / "case";
    fs::remove_all(place);
    fs::create_directories(place / "work");
    const fs::path program = CopyProgram(place / c.program);
    if (c.buildTree) std::ofstream(program.parent_path().parent_path() / "CMakeCache.txt");
    if (c.assets != nullptr) LinkAssets(place / c.assets, c.assetCount);
    const std::set<std::string> before = Listing(place);

    const int status = RunGame(program, place / "work", "--replay '" + (root / "short.replay").string() + "'",
                               "HOME='" + (place / "nohome").string() + "' XDG_DATA_HOME='" +
                                   (place / "home").string() + "'");
    const std::string out = FileText(root / "out.txt");
    const std::string err = FileText(root / "err.txt");
    if (c.saves == nullptr) {
      EXPECT_EQ(status, 2);
      EXPECT_EQ(out, "");
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
      EXPECT_EQ(err.rfind("talvera: ", 0), 0u) << err;
      for (const std::string& looked : c.looked) {
        EXPECT_NE(err.find((place / looked).lexically_normal().string()), std::string::npos) << looked << ": " << err;
      }
      EXPECT_EQ(Listing(place), before);  // nothing written anywhere
      continue;
    }
    EXPECT_EQ(status, 0) << err;
    EXPECT_NE(out.find("score 0 stage 0 retries 0 matches\n"), std::string::npos) << out;
    EXPECT_TRUE(fs::is_regular_file(place / c.saves / "window.dat")) << err;
    // Only the saves' folder gained anything (the window file, and the folder
    // itself where it was made).
    EXPECT_EQ(OutsideOf(Listing(place), c.saves), OutsideOf(before, c.saves));
  }
}

TEST_F(GameProgram, AWatchedReplayEndsWithItsOutcome) {
  LinkAssets(root / "run");
  // The same game with another score claimed than it reaches.
  std::string claimed = FileText(root / "short.replay");
  const size_t claim = claimed.find("claim score 0 ");
  ASSERT_NE(claim, std::string::npos);
  claimed.replace(claim, 14, "claim score 70 ");
  std::ofstream(root / "claimed.replay", std::ios::binary) << claimed;
  const struct {
    const char* replay;
    const char* says;
  } cases[] = {
      {"short.replay", "claim score 0 stage 0 retries 0\nscore 0 stage 0 retries 0 matches\n"},
      {"claimed.replay", "claim score 70 stage 0 retries 0\nscore 0 stage 0 retries 0 does not match\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RunGame(TALVERA_PROGRAM, root / "run", std::string("--replay '") + (root / c.replay).string() + "'"), 0)
        << c.replay;
    EXPECT_EQ(FileText(root / "out.txt"), c.says) << c.replay;
  }
}

}  // namespace
