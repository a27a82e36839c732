#include "shell/store_notice.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_bytes.h"
#include "shell/replay.h"
#include "state/assets.h"
#include "text/text.h"

namespace {

// What failed, by the end of the path it was stored to. The small font has
// no capitals and no Japanese, so the files are named by what they hold.
struct NoticeText {
  std::string_view ending;
  const char* text;
};
constexpr NoticeText NoticeTexts[] = {
    {assets::RankingFile, "could not save the ranking: the old file is kept"},
    {assets::SettingsFile, "could not save the settings: the old file is kept"},
    {".replay", "could not save a replay: the old file is kept"},
    {ReplayFolder, "could not save a replay: no replays folder"},
};
constexpr const char* AnyFileText = "could not save a file: the old one is kept";

// The first of the table that failed: the ranking before the rest.
const char* TextFor(const std::vector<std::string>& paths) {
  for (const NoticeText& notice : NoticeTexts) {
    for (const std::string& path : paths) {
      if (std::string_view(path).ends_with(notice.ending)) return notice.text;
    }
  }
  return AnyFileText;
}

constexpr int Margin = 8;
constexpr int BandHeight = 20;

void DrawNotice(GameState& game, std::string_view text) {
  // A dark band under the words, so that they read on any picture.
  const ScreenRect band{0, ScreenHeight - BandHeight, 2 * Margin + SmallTextAdvance * static_cast<int>(text.size()),
                        BandHeight};
  ClearBackBuffer(&band);
  DrawOverlayText(game, Margin, ScreenHeight - BandHeight + 4, text);
}

// The small font has no capitals and no ';': words from elsewhere (a
// reason the board gives) are written with the letters it has.
char Drawable(char ch) {
  if (ch >= 'A' && ch <= 'Z') return static_cast<char>(ch - 'A' + 'a');
  if (ch == ';') return ',';
  if (ch == ' ' || SmallGlyphOfChar(ch) != UnknownGlyph) return ch;
  return ' ';
}

}  // namespace

void ShowNotice(GameState& game, std::string_view text) {
  NoticeRecord& notice = game.Notice;
  notice = NoticeRecord{};
  // As many letters as the band holds across the screen, and the zero.
  const size_t room = std::min(notice.text.size() - 1,
                               static_cast<size_t>((ScreenWidth - 2 * Margin) / SmallTextAdvance));
  const bool cut = text.size() > room;
  const size_t kept = cut ? room - 2 : text.size();
  for (size_t i = 0; i < kept; ++i) notice.text[i] = Drawable(text[i]);
  if (cut) notice.text[kept] = notice.text[kept + 1] = '.';
  notice.turnsLeft = StoreNoticeTurns;
}

void StoreNoticeTurn(GameState& game) {
  const std::vector<std::string> failed = platform::TakeFailedStores();
  if (!failed.empty()) ShowNotice(game, TextFor(failed));
  NoticeRecord& notice = game.Notice;
  if (notice.turnsLeft <= 0 || notice.text[0] == '\0') return;
  DrawNotice(game, std::string_view(notice.text.data()));
  notice.turnsLeft -= 1;
}

void ForgetFailedStores() { platform::TakeFailedStores(); }
