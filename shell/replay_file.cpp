/*
 * Turns a Replay into the line-by-line text that shell/replay_file.h lays out, and reads such text
 * back, refusing text that breaks its rules. ReplayText appends the lines in the fixed order.
 * ParseReplay makes a Reader whose Read calls one step per kind of line, in that same order, and
 * stops at the first step that fails. The steps share a cursor into the text (at_), the number of
 * the last line taken (line_) and the message Fail writes (error_), which Read hands back with the
 * line. Floats travel as hexadecimal so they come back bit for bit, and key lines are checked
 * against the set of keys down, which starts from the held line.
 */
#include "shell/replay_file.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "platform/random_state.h"
#include "shell/printable_bytes.h"
#include "shell/replay_carry.h"
#include "state/key_names.h"
#include "state/keys.h"

namespace {

// A held key's count and the format's version keep within this bound.
constexpr std::int32_t Far = replay_carry::Far;
// No line we write comes near this: the longest, the random line, is at most
// 6,874 bytes (624 words of up to ten digits, the position and the spaces); the
// held keys take at most 3.6 KB and a frame in which all 256 keys change under
// 2 KB. Longer lines are refused before they are split into words, which
// would take 16 bytes a word.
constexpr size_t LongestLine = 16 << 10;

// Floats as hexadecimal: exact both ways.
#if defined(__cpp_lib_to_chars)
std::string FloatText(float value) {
  char buffer[64];
  // A float in hexadecimal form is a handful of characters, far below 64, and
  // std::chars_format::hex writes it with no "0x"; result.ptr is where the text stops.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::hex);
  return std::string(buffer, result.ptr);
}

bool HexFloat(std::string_view text, float& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::hex);
  // The float counts only when from_chars used every byte of the word, so "1p+0z" is refused
  // instead of being read as "1p+0".
  return error == std::errc() && end == text.data() + text.size();
}
#else
// A standard library without floating-point to_chars (Emscripten's): the C
// library's hexadecimal form, without its "0x", is the same text for every
// float the game keeps (normal numbers and zero).
std::string FloatText(float value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%a", static_cast<double>(value));
  std::string text = buffer;
  // "%a" writes 3 as "0x1.8p+1" and -3 as "-0x1.8p+1"; removing the first "0x" leaves "1.8p+1" and
  // "-1.8p+1".
  const size_t prefix = text.find("0x");
  if (prefix != std::string::npos) text.erase(prefix, 2);
  return text;
}

bool HexFloat(std::string_view text, float& value) {
  // Refuses, before strtof sees them, a leading x, '+' or whitespace, any x at all (the prefix is
  // added below) and overlong words.
  if (text.empty() || text.find_first_of("xX+ \t\n") == 0 || text.find_first_of("xX") != std::string_view::npos ||
      text.size() > 60) {
    return false;
  }
  // The sign stays in front of the prefix: "-1.8p+1" becomes "-0x1.8p+1", and "1p-1" becomes
  // "0x1p-1".
  std::string prefixed = text[0] == '-' ? "-0x" + std::string(text.substr(1)) : "0x" + std::string(text);
  // A hex digit must come right after the x, so words such as "-+1" or "--1", which become "-0x+1"
  // and "-0x-1", are refused here.
  if (prefixed.size() < 3 || !std::isxdigit(static_cast<unsigned char>(prefixed[prefixed.find('x') + 1]))) return false;
  // errno is cleared first so that only this call's ERANGE, set for a value beyond float's range,
  // refuses the word; the end pointer must also reach the string's end.
  errno = 0;
  char* end = nullptr;
  value = std::strtof(prefixed.c_str(), &end);
  return errno == 0 && end == prefixed.c_str() + prefixed.size();
}
#endif

// A bound in a message, as people write numbers.
std::string DecimalText(float value) {
  char buffer[32];
  // %g writes 0.5 as "0.5" and 1000000 as "1e+06", for people rather than for the file.
  std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
  return buffer;
}

std::string KeyChangeText(const ReplayKeyChange& change) {
  return (change.down ? "+" : "-") + NameOfScanCode(change.scanCode);
}

// Splits at single spaces. An empty word anywhere gives back no words at all, so "a  b" or " a"
// ends as an empty list, which Line then refuses as lacking its keyword.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while (at < line.size()) {
    const size_t end = std::min(line.find(' ', at), line.size());
    if (end == at) return {};  // doubled, leading or trailing space: not our text
    words.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  // The loop cannot see a trailing space: for "a " it takes "a", moves at to 2, the line's size,
  // and stops, so the space is caught here.
  if (!line.empty() && line.back() == ' ') return {};
  return words;
}

bool Whole(std::string_view text, std::int32_t lowest, std::int32_t highest, std::int32_t& value) {
  // "07" and "-0", which std::to_string never writes, are refused; from_chars itself refuses a '+'
  // or a leading space.
  if (text.empty() || (text[0] == '0' && text.size() > 1) || text == "-0") return false;
  std::int64_t wide = 0;
  // Read into 64 bits so that the bounds, not the type, decide: with highest INT32_MAX,
  // "2147483648" parses and is then refused by the comparison.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), wide);
  if (error != std::errc() || end != text.data() + text.size() || wide < lowest || wide > highest) return false;
  value = static_cast<std::int32_t>(wide);
  return true;
}

bool Real(std::string_view text, float lowest, float highest, float& value) {
  // from_chars takes "inf" and "nan" even in hexadecimal form; isfinite refuses them before the
  // range is checked.
  return !text.empty() && HexFloat(text, value) && std::isfinite(value) && value >= lowest && value <= highest;
}

// Reads one replay from one text in a single pass, front to back; ParseReplay makes a fresh Reader
// for each call.
class Reader {
 public:
  Reader(std::string_view text, std::string_view gameVersion) : text_(text), gameVersion_(gameVersion) {}

  ReplayReading Read() {
    Replay replay;
    // || stops at the first step that returns false, so each step runs only when every line before
    // it was read; on success line_ is the number of the "end" line.
    if (!Header(replay) || !Settings(replay) || !Aids(replay) || !Random(replay) || !Carry(replay) || !Held(replay) ||
        !Frames(replay) || !Claim(replay) || !Keys(replay)) {
      return ReplayReading{std::nullopt, line_, error_};
    }
    return ReplayReading{std::move(replay), line_, {}};
  }

 private:
  // The next line without its end (LF, or CR LF); false at the end of the text.
  bool Next(std::string_view& line) {
    // Cleared first so that it speaks only of the line this call takes.
    unended_ = false;
    if (at_ >= text_.size()) return false;
    const size_t end = std::min(text_.find('\n', at_), text_.size());
    line = text_.substr(at_, end - at_);
    // A last line with no '\n' is marked, and at_ then lands one past the text's end, which the
    // test above treats as the end: for "a\nb", taking "a" leaves at_ at 2, taking "b" ends at 3,
    // the size, so at_ becomes 4 and the next call returns false.
    unended_ = end == text_.size();
    at_ = end + 1;
    ++line_;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return true;
  }

  // The words of a line (none when its spaces are not single ones between
  // words); false, with the reason, for a line longer than any we write.
  bool Split(std::string_view line, std::vector<std::string_view>& words) {
    // Checked before Words, so an overlong line is named by its length and never split.
    if (line.size() > LongestLine) {
      return Fail("a line of " + std::to_string(line.size()) + " bytes; no line of a replay is longer than " +
                  std::to_string(LongestLine));
    }
    words = Words(line);
    return true;
  }

  bool Fail(std::string why) {
    // Always returns false, so a step can end with return Fail(...); the line named is line_,
    // which callers raise first when the text has run out.
    error_ = "line " + std::to_string(line_) + ": " + std::move(why);
    if (unended_) error_ += " (the file ends in the middle of this line: truncated?)";
    return false;
  }

  // The next line, split into words, its first word `keyword`.
  bool Line(const char* keyword, std::vector<std::string_view>& words) {
    std::string_view line;
    if (!Next(line)) {
      // The text has ended, so the count is raised to name the line that should have held the
      // keyword.
      ++line_;
      return Fail(std::string("the file ends early; expected \"") + keyword + "\" (truncated?)");
    }
    if (!Split(line, words)) return false;
    for (unsigned char c : line) {
      // Checked after the length, so a long line is reported as long; a tab, a CR inside the line
      // or any byte from 0x7F up fails here before the keyword is looked at.
      if (c < 0x20 || c > 0x7E) return Fail("a byte that is not printable ASCII");
    }
    if (words.empty() || words[0] != keyword) return Fail(std::string("expected a line \"") + keyword + " ...\"");
    return true;
  }

  bool Header(Replay& replay) {
    std::vector<std::string_view> words;
    std::string_view first;
    // Read with Next, not Line, because the first line's keyword is two words and its version is
    // checked separately.
    if (!Next(first)) {
      ++line_;
      return Fail("empty file, not a replay");
    }
    // rfind from position 0 tests the prefix; 15 is the length of "talvera replay ", so substr(15)
    // is the version alone, and Whole refuses any word or space after it.
    if (first.rfind("talvera replay ", 0) != 0) return Fail("not a Talvera replay");
    std::int32_t version = 0;
    if (!Whole(first.substr(15), 1, Far, version)) return Fail("not a Talvera replay");
    if (version != ReplayFormatVersion) {
      return Fail("replay format " + std::to_string(version) + "; this game reads format " +
                  std::to_string(ReplayFormatVersion));
    }
    if (!Line("game", words)) return false;
    if (words.size() != 2) return Fail("expected \"game VERSION\"");
    // Kept before the comparison and shown through PrintableBytes, since it comes from the file;
    // the game's own version is shown as it is.
    replay.gameVersion = std::string(words[1]);
    if (words[1] != gameVersion_) {
      return Fail("made by game version " + PrintableBytes(replay.gameVersion) + "; this is version " +
                  std::string(gameVersion_));
    }
    return true;
  }

  bool Settings(Replay& replay) {
    std::vector<std::string_view> words;
    if (!Line("settings", words)) return false;
    // Whole writes each value straight into the Replay; if a later check fails, the Replay is
    // dropped, so partly written fields are never returned.
    if (words.size() != 7 || words[1] != "type" || words[3] != "speed" || words[5] != "inertia" ||
        !Whole(words[2], 1, 3, replay.controlType) || !Whole(words[4], 5, 8, replay.speed) ||
        !Whole(words[6], 8, 15, replay.inertia)) {
      return Fail("expected \"settings type 1-3 speed 5-8 inertia 8-15\"");
    }
    return true;
  }

  bool Aids(Replay& replay) {
    std::vector<std::string_view> words;
    if (!Line("aids", words)) return false;
    if (words.size() != 2 || (words[1] != "none" && words[1] != "clear-grid")) {
      return Fail("expected \"aids none\" or \"aids clear-grid\"");
    }
    replay.clearGrid = words[1] == "clear-grid";
    return true;
  }

  bool Random(Replay& replay) {
    std::string_view line;
    std::vector<std::string_view> words;
    // The position before Line lets the state be cut from the raw line rather than rebuilt from
    // words.
    const size_t start = at_;
    if (!Line("random", words)) return false;
    // After Line, at_ is one past the line's '\n', so at_ - 1 - start is the line's length without
    // it; for a last line with no '\n', at_ is the text's size plus one, and the length still
    // comes out right.
    line = text_.substr(start, at_ - 1 - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // 7 is the length of "random "; Line has already required that keyword and single spaces, so
    // the rest is the state exactly as written, handed whole to IsRandomSourceState.
    const std::string_view state = line.substr(std::min<size_t>(7, line.size()));
    if (!IsRandomSourceState(state)) return Fail("not a state of the random source");
    replay.randomState = std::string(state);
    return true;
  }

  bool Carry(Replay& replay) {
    std::vector<std::string_view> words;
    if (!Line("carry", words)) return false;
    // The keyword, then a name and a value per field: with 3 int fields and 2 float fields, 11
    // words. Names must come in the tables' order, as ReplayText writes them.
    const size_t expected = 1 + 2 * (std::size(replay_carry::Ints) + std::size(replay_carry::Floats));
    if (words.size() != expected) return Fail("expected every carried field once, by name and value");
    size_t w = 1;
    for (const replay_carry::IntRow& field : replay_carry::Ints) {
      // field.inReplay points to a member of the carry record, so the value is read straight into
      // the Replay.
      if (words[w] != field.name || !Whole(words[w + 1], field.lowest, field.highest, replay.carry.*field.inReplay)) {
        if (field.lowest == field.highest) {
          return Fail(std::string("expected ") + field.name + " " + std::to_string(field.lowest) +
                      ", the only value a game leaves there");
        }
        return Fail(std::string("expected ") + field.name + " and a whole number from " +
                    std::to_string(field.lowest) + " to " + std::to_string(field.highest));
      }
      w += 2;
    }
    for (const replay_carry::FloatRow& field : replay_carry::Floats) {
      if (words[w] != field.name ||
          !Real(words[w + 1], field.lowest, field.highest, replay.carry.*field.inReplay)) {
        return Fail(std::string("expected ") + field.name + " and a hexadecimal float from " +
                    DecimalText(field.lowest) + " to " + DecimalText(field.highest));
      }
      w += 2;
    }
    return true;
  }

  bool Held(Replay& replay) {
    std::vector<std::string_view> words;
    if (!Line("held", words)) return false;
    // The keyword plus pairs makes the count odd; "held" alone, with no keys, is accepted.
    if (words.size() % 2 != 1) return Fail("expected \"held\" and pairs of KEY COUNT");
    int last = -1;
    for (size_t w = 1; w < words.size(); w += 2) {
      ReplayHeldKey key;
      key.scanCode = ScanCodeOfName(words[w]);
      // A name counts only when NameOfScanCode gives it back unchanged, so each key has one
      // spelling in the file.
      if (key.scanCode < 0 || NameOfScanCode(key.scanCode) != words[w]) {
        return Fail("unknown key '" + PrintableBytes(words[w]) + "'");
      }
      // Codes must rise strictly; last starts at -1, below every code that passes the check above,
      // so the first key always passes this test.
      if (key.scanCode <= last) return Fail("held keys out of order or twice");
      if (!Whole(words[w + 1], 1, Far, key.count)) return Fail("a held key's count runs from 1");
      last = key.scanCode;
      replay.held.push_back(key);
    }
    return true;
  }

  bool Frames(Replay& replay) {
    std::vector<std::string_view> words;
    if (!Line("frames", words)) return false;
    if (words.size() != 3 || !Whole(words[1], 1, MostReplayFrames, replay.frames) ||
        (words[2] != "result" && words[2] != "stopped")) {
      return Fail("expected \"frames N result\" or \"frames N stopped\", N from 1 to " +
                  std::to_string(MostReplayFrames) + " (a day of play)");
    }
    replay.end = words[2] == "result" ? ReplayEnd::Result : ReplayEnd::Stopped;
    return true;
  }

  bool Claim(Replay& replay) {
    std::vector<std::string_view> words;
    if (!Line("claim", words)) return false;
    ReplayClaim& claim = replay.claim;
    if (words.size() != 7 || words[1] != "score" || words[3] != "stage" || words[5] != "retries" ||
        !Whole(words[2], INT32_MIN, INT32_MAX, claim.score) || !Whole(words[4], 0, 11, claim.stage) ||
        !Whole(words[6], 0, INT32_MAX, claim.retries)) {
      return Fail("expected \"claim score S stage 0-11 retries R\"");
    }
    return true;
  }

  bool Keys(Replay& replay) {
    std::vector<std::string_view> words;
    if (!Line("keys", words)) return false;
    if (words.size() != 1) return Fail("expected \"keys\" alone");
    // The keys down start as the held keys, so a held key's first change must be its release.
    std::set<int> down;
    for (const ReplayHeldKey& key : replay.held) down.insert(key.scanCode);
    std::int32_t lastFrame = 0;
    std::string_view line;
    // Key lines carry no keyword, so they are taken with Next and split here.
    while (Next(line)) {
      if (line == "end") {
        // at_ < size means bytes follow the "end" line's newline; line_ is raised to point at
        // them.
        if (at_ < text_.size()) {
          ++line_;
          return Fail("text after \"end\"");
        }
        // Within a frame the changes rise by scan code, so the front change is frame 1's lowest
        // code: frame 1 must press Enter and change no key whose code is below Enter's.
        if (replay.keys.empty() || replay.keys.front().frame != 1 || replay.keys.front().scanCode != KeyEnter ||
            !replay.keys.front().down) {
          line_ = firstKeyLine_;
          return Fail("the game does not start with Enter going down in frame 1");
        }
        return true;
      }
      if (firstKeyLine_ == 0) firstKeyLine_ = line_;
      std::vector<std::string_view> keyWords;
      if (!Split(line, keyWords)) return false;
      std::int32_t frame = 0;
      // A line needs at least one change, and its frame runs from 1 to the count on the frames
      // line.
      if (keyWords.size() < 2 || !Whole(keyWords[0], 1, replay.frames, frame)) {
        return Fail("expected FRAME (1 to " + std::to_string(replay.frames) + ") and +KEY or -KEY changes");
      }
      // Frames rise strictly, so each frame has at most one line, as ReplayText writes them.
      if (frame <= lastFrame) return Fail("frames out of order or twice");
      lastFrame = frame;
      int lastCode = -1;
      for (size_t w = 1; w < keyWords.size(); ++w) {
        const std::string_view change = keyWords[w];
        // A word not starting with '+' reads as a release here; the scan code stays -1 unless the
        // word is a sign followed by a name, and the check below then refuses it, as with "*space"
        // or "+".
        ReplayKeyChange key{frame, -1, !change.empty() && change[0] == '+'};
        if (change.size() >= 2 && (change[0] == '+' || change[0] == '-')) key.scanCode = ScanCodeOfName(change.substr(1));
        if (key.scanCode < 0 || NameOfScanCode(key.scanCode) != change.substr(1)) {
          return Fail("expected +KEY or -KEY, not '" + PrintableBytes(change) + "'");
        }
        // Rising codes also keep one key from changing twice in a frame.
        if (key.scanCode <= lastCode) return Fail("keys of a frame out of order or twice");
        lastCode = key.scanCode;
        // A press needs the key up and a release needs it down: with "held space 5", "3 -space"
        // passes and "3 +space" fails as already down.
        if (key.down == down.contains(key.scanCode)) {
          return Fail("key " + NameOfScanCode(key.scanCode) + (key.down ? " is already down" : " is not down"));
        }
        if (key.down) {
          down.insert(key.scanCode);
        } else {
          down.erase(key.scanCode);
        }
        replay.keys.push_back(key);
      }
    }
    // The text ran out before an "end" line; the raised count names the missing line.
    ++line_;
    return Fail("the file ends early; expected \"end\" (truncated?)");
  }

  // Views into the caller's text; the Replay built copies every string it keeps, so the result
  // does not point into the text.
  std::string_view text_;
  std::string_view gameVersion_;
  size_t at_ = 0;
  bool unended_ = false;
  int line_ = 0;
  // The number of the first key line, 0 until one is read.
  int firstKeyLine_ = 0;
  std::string error_;
};

}  // namespace

std::string ReplayText(const Replay& replay) {
  // The lines go out in the order Reader's steps take them, whole numbers through std::to_string,
  // a spelling Whole accepts.
  std::string text = "talvera replay " + std::to_string(ReplayFormatVersion) + "\n";
  text += "game " + replay.gameVersion + "\n";
  text += "settings type " + std::to_string(replay.controlType) + " speed " + std::to_string(replay.speed) +
          " inertia " + std::to_string(replay.inertia) + "\n";
  text += replay.clearGrid ? "aids clear-grid\n" : "aids none\n";
  text += "random " + replay.randomState + "\n";
  text += "carry";
  for (const replay_carry::IntRow& field : replay_carry::Ints) {
    text += std::string(" ") + field.name + " " + std::to_string(replay.carry.*field.inReplay);
  }
  for (const replay_carry::FloatRow& field : replay_carry::Floats) {
    text += std::string(" ") + field.name + " " + FloatText(replay.carry.*field.inReplay);
  }
  text += "\nheld";
  // Held keys are written in their stored order; the reader accepts them only with scan codes
  // rising.
  for (const ReplayHeldKey& key : replay.held) text += " " + NameOfScanCode(key.scanCode) + " " + std::to_string(key.count);
  text += "\nframes " + std::to_string(replay.frames) + (replay.end == ReplayEnd::Result ? " result" : " stopped");
  text += "\nclaim score " + std::to_string(replay.claim.score) + " stage " + std::to_string(replay.claim.stage) +
          " retries " + std::to_string(replay.claim.retries) + "\nkeys\n";
  // i moves only in the inner loop, which writes every change of the current frame on one line:
  // {1700 +space, 1700 -left} becomes "1700 +space -left". The changes of a frame must sit
  // together, because Keys does not take a frame twice.
  for (size_t i = 0; i < replay.keys.size();) {
    const std::int32_t frame = replay.keys[i].frame;
    text += std::to_string(frame);
    for (; i < replay.keys.size() && replay.keys[i].frame == frame; ++i) text += " " + KeyChangeText(replay.keys[i]);
    text += "\n";
  }
  text += "end\n";
  return text;
}

ReplayReading ParseReplay(std::string_view text, std::string_view gameVersion) {
  return Reader(text, gameVersion).Read();
}
