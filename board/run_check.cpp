/*
 * Turns rejections into text, checks stored names, and names runs by the lower-case hex SHA-256 of
 * bytes. Admit reads a submitted replay and keeps it only when every check passes; otherwise it
 * records the first reason it fails. CanonicalReplay rewrites a replay with its random state in
 * canonical text, so that hashing that text gives one id per game.
 */
#include "board/run_check.h"

#include <openssl/evp.h>

#include <array>

#include "platform/random_state.h"
#include "shell/replay.h"
#include "shell/replay_file.h"
#include "text/glyph_maps.h"

namespace board {

std::string_view RejectionText(Rejection rejection) {
  switch (rejection) {
    case Rejection::None: return "";
    case Rejection::Damaged: return "the replay is damaged";
    case Rejection::OtherVersion: return "the replay is of another version of the game";
    case Rejection::Aided: return "the game was played with an aid";
    case Rejection::Stopped: return "the game did not end: the replay stops in the middle";
    case Rejection::TooLong: return "the game is longer than the board plays";
    case Rejection::ClaimNotReached: return "played again, the game does not reach the score the replay claims";
    case Rejection::CheckFailed: return "the replay could not be played again";
    case Rejection::Copy: return "the same game was sent earlier under another name; a game is ranked once";
  }
  return "";
}

bool IsStoredBoardName(std::string_view name) {
  // A name of one to MostNameLength characters with no trailing blank; leading and inner blanks
  // pass.
  if (name.empty() || name.size() > MostNameLength || name.back() == ' ') return false;
  for (char ch : name) {
    if (ch != ' ' && LargeGlyphMap.find(ch) == std::string_view::npos) return false;
  }
  return true;
}

std::string RunId(std::string_view replayBytes) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  // EVP_Digest returns 1 on success; on failure the id is empty.
  if (EVP_Digest(replayBytes.data(), replayBytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1) {
    return "";
  }
  return LowerHex(digest.data(), length);
}

std::string CanonicalReplay(const Replay& replay) {
  Replay canonical = replay;
  canonical.randomState = CanonicalRandomSourceState(replay.randomState);
  return ReplayText(canonical);
}

std::string LowerHex(const unsigned char* bytes, std::size_t count) {
  static constexpr char Digits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(count * 2);
  for (std::size_t i = 0; i < count; ++i) {
    // High half first: the byte 0xA7 gives "a7".
    hex += Digits[bytes[i] >> 4];
    hex += Digits[bytes[i] & 15];
  }
  return hex;
}

namespace {

// The second line of a replay names the version that wrote it.
bool OfAnotherVersion(std::string_view text) {
  // A file with no newline has no second line and so is never counted as another version.
  const size_t first = text.find('\n');
  if (first == std::string_view::npos) return false;
  std::string_view second = text.substr(first + 1);
  second = second.substr(0, second.find('\n'));
  if (!second.empty() && second.back() == '\r') second.remove_suffix(1);
  // Only a second line starting "game " that differs from the current version counts; any other
  // unreadable file is Damaged.
  return second.starts_with("game ") && second != "game " + CurrentGameVersion();
}

}  // namespace

Admission Admit(std::string_view replayBytes) {
  Admission admission;
  // Checked before parsing, so an oversized file is never read.
  if (replayBytes.size() > MostReplayBytes) {
    admission.rejection = Rejection::Damaged;
    admission.detail = "larger than a replay can be";
    return admission;
  }
  ReplayReading reading = ParseReplay(replayBytes, CurrentGameVersion());
  if (!reading.replay) {
    admission.rejection = OfAnotherVersion(replayBytes) ? Rejection::OtherVersion : Rejection::Damaged;
    admission.detail = reading.error;  // names the line
    return admission;
  }
  const Replay& replay = *reading.replay;
  // Checked in this order, so a replay that is both aided and stopped is reported as Aided; the
  // replay is kept only when none applies.
  if (replay.clearGrid) {
    admission.rejection = Rejection::Aided;
  } else if (replay.end != ReplayEnd::Result) {
    admission.rejection = Rejection::Stopped;
  } else if (replay.frames > MostBoardFrames) {
    admission.rejection = Rejection::TooLong;
  } else {
    admission.replay = std::move(reading.replay);
  }
  return admission;
}

}  // namespace board
