// A name's key on the world board is the player's alone: the file that keeps
// it is readable by its owner only, from the first key on and whatever a
// file left before it allowed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "records/data_file.h"
#include "shell/board_keys.h"
#include "tests/test_support.h"

namespace {

mode_t ModeOf(const char* path) {
  struct stat info {};
  EXPECT_EQ(::stat(path, &info), 0) << path;
  return info.st_mode & 0777;
}

TEST(BoardKeyFile, OnlyItsOwnerMayReadIt) {
  ScratchFolder folder;
  ASSERT_TRUE(KeepBoardKey("https://a.example/", "r.v.k", "0123abcd"));
  EXPECT_EQ(ModeOf(BoardKeysFile), 0600u);
  // A file the player opened to everyone, and a new file a crash left behind.
  ASSERT_EQ(::chmod(BoardKeysFile, 0644), 0);
  WriteBytes(std::string(BoardKeysFile) + ".new", std::vector<std::uint8_t>{'x'});
  ASSERT_EQ(::chmod((std::string(BoardKeysFile) + ".new").c_str(), 0666), 0);
  ASSERT_TRUE(KeepBoardKey("https://a.example/", "a b", "4567"));
  EXPECT_EQ(ModeOf(BoardKeysFile), 0600u);
  EXPECT_EQ(BoardKeyOf("https://a.example/", "r.v.k"), "0123abcd");
}

}  // namespace
