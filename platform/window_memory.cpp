#include "platform/internal/window_memory.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/file_bytes.h"
#include "platform/media.h"

namespace platform {
namespace {

// Far beyond any desktop; keeps the sums below from overflowing.
constexpr int FarthestCoordinate = 1 << 20;
// The file is a few dozen bytes; anything much longer is not ours.
constexpr long LongestFile = 1024;
constexpr int LongestDisplayName = 256;

// Reads one line's worth of fields: `count` integers after `key`, then
// (when `rest` is given) everything up to the end of the line. Every line ends
// as the first one does, LF or CRLF.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text), crlf_(text.substr(0, text.find('\n')).ends_with('\r')) {}

  bool Line(std::string_view key, int* values, int count, std::string* rest = nullptr) {
    const size_t end = text_.find('\n');
    if (end == std::string_view::npos) return false;
    std::string_view line = text_.substr(0, end);
    text_.remove_prefix(end + 1);
    if (crlf_) {
      if (line.empty() || line.back() != '\r') return false;
      line.remove_suffix(1);
    }
    if (line.substr(0, key.size()) != key) return false;
    line.remove_prefix(key.size());
    for (int i = 0; i < count; ++i) {
      if (line.empty() || line.front() != ' ') return false;
      line.remove_prefix(1);
      const auto [next, error] = std::from_chars(line.data(), line.data() + line.size(), values[i]);
      if (error != std::errc() || next == line.data()) return false;
      if (values[i] < -FarthestCoordinate || values[i] > FarthestCoordinate) return false;
      line.remove_prefix(static_cast<size_t>(next - line.data()));
    }
    if (rest == nullptr) return line.empty();
    if (line.empty()) {
      rest->clear();
      return true;
    }
    // Never a line end within the name: the writer turns them into spaces.
    if (line.front() != ' ' || line.size() - 1 > LongestDisplayName || line.find('\r') != line.npos) return false;
    *rest = std::string(line.substr(1));
    return true;
  }

  bool AtEnd() const { return text_.empty(); }

 private:
  std::string_view text_;
  bool crlf_;
};

bool Inside(const Area& inner, const Area& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

bool Holds(const Area& outer, const Area& inner) {
  return inner.width <= outer.width && inner.height <= outer.height;
}

// How far apart two spans of one axis are (0 when they meet), and how much of
// them is shared (0 when they do not).
std::int64_t Gap(int start, int length, int otherStart, int otherLength) {
  return std::max({std::int64_t{0}, std::int64_t{otherStart} - (start + length),
                   std::int64_t{start} - (otherStart + otherLength)});
}
std::int64_t Shared(int start, int length, int otherStart, int otherLength) {
  return std::max(std::int64_t{0}, std::int64_t{std::min(start + length, otherStart + otherLength)} -
                                       std::max(start, otherStart));
}

std::int64_t Overlap(const Area& a, const Area& b) {
  return Shared(a.x, a.width, b.x, b.width) * Shared(a.y, a.height, b.y, b.height);
}

// Squared, which orders the same as the distance itself.
std::int64_t SquaredDistance(const Area& a, const Area& b) {
  const std::int64_t dx = Gap(a.x, a.width, b.x, b.width), dy = Gap(a.y, a.height, b.y, b.height);
  return dx * dx + dy * dy;
}

// Moved the least that brings the window wholly into `area`, which holds it.
Area BroughtInto(const Area& window, const Area& area) {
  return {std::clamp(window.x, area.x, area.x + area.width - window.width),
          std::clamp(window.y, area.y, area.y + area.height - window.height), window.width, window.height};
}

}  // namespace

std::string FormatWindowPlace(const WindowPlace& place) {
  const auto area = [](const Area& a) {
    return std::to_string(a.x) + ' ' + std::to_string(a.y) + ' ' + std::to_string(a.width) + ' ' +
           std::to_string(a.height);
  };
  std::string name = place.display.name;
  for (char& c : name) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return "display " + area(place.display.bounds) + (name.empty() ? "" : " " + name) + "\nwindow " +
         area(place.window) + "\nfullscreen " + (place.fullscreen ? "1" : "0") + "\n";
}

std::optional<WindowPlace> ParseWindowPlace(std::string_view text) {
  LineReader reader(text);
  WindowPlace place;
  int display[4], window[4], fullscreen = 0;
  if (!reader.Line("display", display, 4, &place.display.name) || !reader.Line("window", window, 4) ||
      !reader.Line("fullscreen", &fullscreen, 1) || !reader.AtEnd() || (fullscreen != 0 && fullscreen != 1)) {
    return std::nullopt;
  }
  place.display.bounds = {display[0], display[1], display[2], display[3]};
  place.window = {window[0], window[1], window[2], window[3]};
  place.fullscreen = fullscreen == 1;
  return place;
}

OpeningPlace ChooseOpeningPlace(const std::optional<WindowPlace>& stored, std::span<const PresentDisplay> displays) {
  OpeningPlace opening;
  if (!stored) return opening;
  opening.fullscreen = stored->fullscreen;
  const Area& window = stored->window;
  if (window.width < ScreenWidth / 2 || window.height < ScreenHeight / 2) return opening;
  const PresentDisplay* nearest = nullptr;
  for (const PresentDisplay& display : displays) {
    if (Inside(window, display.bounds)) {
      opening.window = window;
      return opening;
    }
    if (!Holds(display.usable, window)) continue;
    // The display the window was mostly on; when it is on none of them, the
    // closest (the first of equals: SDL lists the primary display first).
    const bool nearer =
        nearest == nullptr ||
        std::pair(-Overlap(window, display.bounds), SquaredDistance(window, display.bounds)) <
            std::pair(-Overlap(window, nearest->bounds), SquaredDistance(window, nearest->bounds));
    if (nearer) nearest = &display;
  }
  if (nearest != nullptr) opening.window = BroughtInto(window, nearest->usable);
  return opening;
}

std::optional<WindowPlace> LoadWindowPlace(const char* path) {
  const auto bytes = ReadFileBytes(path, LongestFile);
  if (!bytes) return std::nullopt;
  return ParseWindowPlace(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

bool SaveWindowPlace(const char* path, const WindowPlace& place) {
  const std::string text = FormatWindowPlace(place);
  return ReplaceFileBytes(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace platform
