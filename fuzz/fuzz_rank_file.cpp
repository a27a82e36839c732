// The ranking file through the text-mode codec, then the table used the way
// the game uses it: sorted with a new entry, and drawn with and without a
// name being entered.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "records/data_file.h"
#include "records/rank_file.h"
#include "scenes/name_input.h"
#include "scenes/ranking_screen.h"
#include "scenes/title.h"
#include "state/assets.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  EnterScratchFolder();
  StartHeadlessMedia();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The codec on its own, both ways: decoding what it encodes gives it back.
  const auto decoded = DecodeTextMode(std::span<const std::uint8_t>(data, size), RankTableBytes);
  if (DecodeTextMode(EncodeTextMode(decoded), decoded.size()) != decoded) std::abort();

  StartInputAfresh();
  WriteWhole(assets::RankingFile, data, size);
  static GameState game;
  game = GameState{};
  ReadRankFile(game);
  game.Score = 1;
  game.StageNumber = 3;
  SortRankTable(game.RankTable, nullptr);
  game.Scene = Ranking;
  DrawRanking(game);
  game.Scene = TitleMenu;
  DrawTitle(game);
  game.PendingRankIndex = 0;
  std::memcpy(game.NameBuffer.data(), "a        ", 10);
  game.Scene = NameInput;
  DrawNameInput(game);
  return 0;
}
