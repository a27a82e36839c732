// What the window adds to the game: game controllers as keys, the key table
// handed to the game, where the picture goes in a window of any size, and the
// icon.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/internal/controller.h"
#include "platform/internal/window_icon.h"
#include "platform/internal/window_memory.h"
#include "platform/internal/window_scaling.h"
#include "platform/utf8_files.h"
#include "state/keys.h"
#include "tests/test_support.h"

namespace {

using platform::InputState;
using platform::PictureFilter;

// This is the game's code for caps lock, used below to show that pressing it does not count as
// input for the wait.
constexpr int CapsLock = 0x3A;

// The table is filled with 7 before InputState::Read writes to it. Any entry Read fails to write
// then stays 7, which is neither 0 nor 1 and inflates HeldCount.
std::array<std::uint8_t, 256> Read(InputState& input) {
  std::array<std::uint8_t, 256> state{};
  state.fill(7);  // every entry must be written
  input.Read(state.data());
  return state;
}

// Summing the entries gives the number of keys held when each entry is 0 or 1. A stray 7 left by
// Read pushes the count past what the case expects.
int HeldCount(const std::array<std::uint8_t, 256>& state) {
  int count = 0;
  for (std::uint8_t held : state) count += held;
  return count;
}

// Each pad button maps to two slots of game codes, with 0 filling an unused slot. A holds both
// Enter and Space. B, Back, the left shoulder, -1 and PadButtonCount hold nothing, so indices
// outside the button range are tolerated.
TEST(Controller, ButtonsHoldTheKeysOfTheKeyboard) {
  struct Case {
    int button;
    std::array<int, 2> codes;
    const char* name;
  };
  const Case cases[] = {
      {platform::PadDpadUp, {KeyUp, 0}, "d-pad up"},          {platform::PadDpadDown, {KeyDown, 0}, "d-pad down"},
      {platform::PadDpadLeft, {KeyLeft, 0}, "d-pad left"},    {platform::PadDpadRight, {KeyRight, 0}, "d-pad right"},
      {platform::PadA, {KeyEnter, KeySpace}, "A"},               {platform::PadStart, {KeyEnter, 0}, "Start"},
      {platform::PadX, {KeyR, 0}, "X"},                    {platform::PadY, {KeyQ, 0}, "Y"},
      {platform::PadB, {0, 0}, "B"},                       {platform::PadBack, {0, 0}, "Back"},
      {platform::PadLeftShoulder, {0, 0}, "left shoulder"}, {-1, {0, 0}, "negative"},
      {platform::PadButtonCount, {0, 0}, "out of range"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::ScanCodesOfPadButton(c.button), c.codes) << c.name;
    // The same through the table the game reads, and nothing else held.
    InputState input;
    input.PadButtonChanged(1, c.button, true);
    const auto state = Read(input);
    int expected = 0;
    for (int code : c.codes) {
      // Zero slots are skipped, so expected counts only real codes: 2 for A and 0 for B.
      if (code == 0) continue;
      EXPECT_EQ(state[static_cast<size_t>(code)], 1) << c.name;
      ++expected;
    }
    // Comparing the total rules out extra keys. For A, exactly Enter and Space may be 1 and every
    // other entry must be 0.
    EXPECT_EQ(HeldCount(state), expected) << c.name;
  }
}

// StickDirection(previous, value) gives -1, 0 or 1. From rest, a push needs magnitude 16384, so
// 16000 stays 0. Once held, a direction survives down to 10923 and is lost at 10922, so a stick
// resting between those two thresholds keeps its state. Crossing the centre past 16384 flips the
// direction in one step, so 1 with -20000 gives -1.
TEST(Controller, LeftStickIsTheCursorKeysWithHysteresis) {
  struct Case {
    int previous, value, expected;
  };
  const Case cases[] = {
      {0, 0, 0},          {0, 16000, 0},       {0, 16384, 1},       {0, 32767, 1},     {0, -16384, -1},
      {0, -32768, -1},    {1, 12000, 1},       {1, 10923, 1},       {1, 10922, 0},     {-1, -12000, -1},
      {-1, -10000, 0},    {1, -20000, -1},     {-1, 20000, 1},      {1, -5000, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::StickDirection(c.previous, c.value), c.expected) << c.previous << " " << c.value;
  }
  struct Direction {
    int axis, direction, code;
  };
  // Only the left stick's axes give codes: negative X is Left, positive X is Right, negative Y is
  // Up and positive Y is Down. Direction 0 and the right stick's axes give 0.
  const Direction directions[] = {{platform::PadLeftX, -1, KeyLeft}, {platform::PadLeftX, 1, KeyRight},
                                  {platform::PadLeftY, -1, KeyUp},   {platform::PadLeftY, 1, KeyDown},
                                  {platform::PadLeftX, 0, 0},     {platform::PadRightX, 1, 0},
                                  {platform::PadRightY, -1, 0}};
  for (const Direction& d : directions) EXPECT_EQ(platform::ScanCodeOfStick(d.axis, d.direction), d.code);
}

TEST(Controller, StickHeldAndLetGo) {
  InputState input;
  // Controller 3 pushes down and left at once, and each axis holds its own key.
  input.PadAxisMoved(3, platform::PadLeftX, -30000);
  input.PadAxisMoved(3, platform::PadLeftY, 30000);
  auto state = Read(input);
  EXPECT_EQ(state[KeyLeft], 1);
  EXPECT_EQ(state[KeyDown], 1);
  EXPECT_EQ(HeldCount(state), 2);
  EXPECT_TRUE(input.AnythingHeld());
  // -12000 is short of the 16384 needed from rest but beyond the 10923 needed to stay held, so
  // Left remains.
  input.PadAxisMoved(3, platform::PadLeftX, -12000);  // inside the hysteresis: still held
  EXPECT_EQ(Read(input)[KeyLeft], 1);
  input.PadAxisMoved(3, platform::PadLeftX, 0);
  input.PadAxisMoved(3, platform::PadLeftY, 0);
  EXPECT_EQ(HeldCount(Read(input)), 0);
  EXPECT_FALSE(input.AnythingHeld());
  // The right stick and the triggers move nothing.
  input.PadAxisMoved(3, platform::PadRightX, 32767);
  // Axis 4 is passed as a plain number; even at full push it holds no key.
  input.PadAxisMoved(3, 4, 32767);
  EXPECT_EQ(HeldCount(Read(input)), 0);
}

// Hold counting is per source. A key is let go only when the keyboard, every button and every
// stick that held it have released it.
TEST(InputState, AKeyStaysHeldWhileAnythingElseHoldsIt) {
  // Enter from the keyboard, A and Start; Right from the key, the d-pad and
  // the stick of a second controller: each is let go only when all are.
  InputState input;
  input.KeyDown(KeyEnter);
  input.PadButtonChanged(1, platform::PadA, true);
  input.PadButtonChanged(1, platform::PadStart, true);
  // The keyboard's Enter going up does not release Enter while A and Start still hold it.
  input.KeyUp(KeyEnter);
  EXPECT_EQ(Read(input)[KeyEnter], 1);
  input.PadButtonChanged(1, platform::PadA, false);
  auto state = Read(input);
  EXPECT_EQ(state[KeyEnter], 1);
  // Releasing A lets Space go, since only A held it, while Start keeps Enter down.
  EXPECT_EQ(state[KeySpace], 0);
  input.PadButtonChanged(1, platform::PadStart, false);
  EXPECT_EQ(Read(input)[KeyEnter], 0);

  input.KeyDown(KeyRight);
  input.PadButtonChanged(1, platform::PadDpadRight, true);
  // A second controller, id 2, adds a third holder of Right through its stick.
  input.PadAxisMoved(2, platform::PadLeftX, 32767);
  input.KeyUp(KeyRight);
  input.PadButtonChanged(1, platform::PadDpadRight, false);
  EXPECT_EQ(Read(input)[KeyRight], 1);
  // PadRemoved drops every hold controller 2 had. This makes Right the last holder gone, and
  // AnythingHeld falls to false.
  input.PadRemoved(2);  // unplugged: what it held is let go
  EXPECT_EQ(Read(input)[KeyRight], 0);
  EXPECT_FALSE(input.AnythingHeld());
}

// A press and release that both happen between two Reads are latched. The key shows as 1 in the
// next Read, so a quick tap is not lost. This holds for a key, a button and a stick flick alike.
TEST(InputState, ATapBetweenTwoReadsShowsForOneRead) {
  InputState input;
  input.KeyDown(KeySpace);
  input.KeyUp(KeySpace);
  input.PadButtonChanged(1, platform::PadY, true);
  input.PadButtonChanged(1, platform::PadY, false);
  input.PadAxisMoved(1, platform::PadLeftY, -32767);
  input.PadAxisMoved(1, platform::PadLeftY, 0);
  auto state = Read(input);
  EXPECT_EQ(state[KeySpace], 1);
  EXPECT_EQ(state[KeyQ], 1);
  EXPECT_EQ(state[KeyUp], 1);
  EXPECT_EQ(HeldCount(state), 3);
  // The latch is cleared by the Read that showed it, so the following Read sees nothing held.
  EXPECT_EQ(HeldCount(Read(input)), 0);
}

TEST(InputState, FocusLossLetsEverythingGo) {
  InputState input;
  input.KeyDown(KeyLeft);
  input.PadButtonChanged(1, platform::PadX, true);
  input.PadAxisMoved(1, platform::PadLeftY, 32767);
  // ReleaseAll drops keys, buttons and stick holds together, leaving nothing held.
  input.ReleaseAll();
  EXPECT_EQ(HeldCount(Read(input)), 0);
  EXPECT_FALSE(input.AnythingHeld());
  // Back in focus, the controller works as before.
  input.PadAxisMoved(1, platform::PadLeftY, 32767);
  EXPECT_EQ(Read(input)[KeyDown], 1);
}

// Pressed (TakePressed) and held (AnythingHeld) are tracked apart. B holds no key yet AnythingHeld
// is true, so held covers buttons down and not only keys. KeyDown(0) and NotePress count as
// pressed but hold nothing. A stick nudge of 8000 stays under the 16384 threshold and counts as
// neither, and a release never counts.
TEST(InputState, WhatCountsForTheWaitAtAStageClear) {
  struct Case {
    const char* what;
    void (*press)(InputState&);
    bool pressed;
    bool held;
  };
  const Case cases[] = {
      {"a key", [](InputState& i) { i.KeyDown(KeyR); }, true, true},
      {"a key without a code", [](InputState& i) { i.KeyDown(0); }, true, false},
      {"caps lock", [](InputState& i) { i.KeyDown(CapsLock); }, false, false},
      {"A", [](InputState& i) { i.PadButtonChanged(1, platform::PadA, true); }, true, true},
      {"B, which holds no key", [](InputState& i) { i.PadButtonChanged(1, platform::PadB, true); }, true, true},
      {"the stick pushed", [](InputState& i) { i.PadAxisMoved(1, platform::PadLeftX, 30000); }, true, true},
      {"the stick nudged", [](InputState& i) { i.PadAxisMoved(1, platform::PadLeftX, 8000); }, false, false},
      {"a button let go", [](InputState& i) { i.PadButtonChanged(1, platform::PadA, false); }, false, false},
      {"a mouse click", [](InputState& i) { i.NotePress(); }, true, false},
  };
  for (const Case& c : cases) {
    InputState input;
    c.press(input);
    EXPECT_EQ(input.AnythingHeld(), c.held) << c.what;
    EXPECT_EQ(input.TakePressed(), c.pressed) << c.what;
    // TakePressed clears the flag it returns, so a second call right after is false.
    EXPECT_FALSE(input.TakePressed()) << c.what << ": taken once";
  }
}

// PlacePicture centres the largest 4:3 area that fits the output. At 1920 x 1080 the height limits
// it: 1080 * 4 / 3 = 1440 wide, with x = (1920 - 1440) / 2 = 240. Its filter depends on the scale.
// An exact whole multiple of 640 x 480 gets Nearest. A size between multiples gets
// NearestThenLinear, with wholeMultiple rounded up (1440 / 640 = 2.25 gives 3). Anything below 640
// x 480 gets Linear with multiple 1.
TEST(WindowScaling, ThePictureFillsTheLargest43AreaWithTheSharpestFilter) {
  struct Case {
    int outputWidth, outputHeight;
    int x, y, width, height;
    PictureFilter filter;
    int multiple;
  };
  // Odd sizes round down to keep 4:3. 641 x 480 gives 640 x 480. 1000 x 481 gives 641 x 481 at x =
  // 179, since (1000 - 641) / 2 = 179.5. A zero-size output still gets a 1 x 1 picture.
  const Case cases[] = {
      {640, 480, 0, 0, 640, 480, PictureFilter::Nearest, 1},
      {1280, 960, 0, 0, 1280, 960, PictureFilter::Nearest, 2},       // high-DPI window of 640 x 480 points
      {1920, 1080, 240, 0, 1440, 1080, PictureFilter::NearestThenLinear, 3},
      {2560, 1440, 320, 0, 1920, 1440, PictureFilter::Nearest, 3},   // bars left and right
      {3840, 2160, 480, 0, 2880, 2160, PictureFilter::NearestThenLinear, 5},
      {1280, 1024, 0, 32, 1280, 960, PictureFilter::Nearest, 2},     // bars above and below
      {800, 600, 0, 0, 800, 600, PictureFilter::NearestThenLinear, 2},
      {641, 480, 0, 0, 640, 480, PictureFilter::Nearest, 1},
      {1000, 481, 179, 0, 641, 481, PictureFilter::NearestThenLinear, 2},
      {320, 240, 0, 0, 320, 240, PictureFilter::Linear, 1},
      {400, 600, 0, 150, 400, 300, PictureFilter::Linear, 1},
      {0, 0, 0, 0, 1, 1, PictureFilter::Linear, 1},
  };
  for (const Case& c : cases) {
    const platform::PicturePlacement place = platform::PlacePicture(c.outputWidth, c.outputHeight);
    const auto where = ::testing::Message() << c.outputWidth << " x " << c.outputHeight;
    EXPECT_EQ(place.x, c.x) << where;
    EXPECT_EQ(place.y, c.y) << where;
    EXPECT_EQ(place.width, c.width) << where;
    EXPECT_EQ(place.height, c.height) << where;
    EXPECT_EQ(place.filter, c.filter) << where;
    EXPECT_EQ(place.wholeMultiple, c.multiple) << where;
  }
}

}  // namespace

namespace platform {
// Failures name the place, not its bytes.
void PrintTo(const Area& area, std::ostream* out) {
  *out << area.width << 'x' << area.height << (area.x < 0 ? "" : "+") << area.x << (area.y < 0 ? "" : "+") << area.y;
}
// The file text is printed with its line ends shown as " / ", so a failing comparison shows on one
// line.
void PrintTo(const WindowPlace& place, std::ostream* out) {
  for (char c : FormatWindowPlace(place)) *out << (c == '\n' ? std::string_view(" / ") : std::string_view(&c, 1));
}
}  // namespace platform

namespace {

using platform::Area;
using platform::DisplayArea;
using platform::PresentDisplay;
using platform::WindowPlace;

// The format is three lines in fixed order. The display line holds x, y, width and height, then
// the name. The window line holds x, y, width and height. The fullscreen line holds 0 or 1.
// ParseWindowPlace accepts only that exact shape: a wrong line count, order or keyword, a missing
// final line end, a flag other than 0 or 1, a wrong count of numbers, non-digits, double spaces, a
// plus sign, or a value past int or past 2000000 each give nullopt.
TEST(WindowMemory, TheFileReadsBackWhatWasWrittenAndNothingElse) {
  const WindowPlace place{{"HDMI-1 (Dell U2415)", {-1920, 0, 1920, 1200}}, {-1700, 140, 960, 720}, true};
  const std::string text = platform::FormatWindowPlace(place);
  // The name comes last on its line, so spaces and parentheses in it need no quoting.
  EXPECT_EQ(text, "display -1920 0 1920 1200 HDMI-1 (Dell U2415)\nwindow -1700 140 960 720\nfullscreen 1\n");
  EXPECT_EQ(platform::ParseWindowPlace(text), place);
  const WindowPlace unnamed{{"", {0, 0, 800, 600}}, {80, 60, 640, 480}, false};
  // An empty display name survives the round trip as well.
  EXPECT_EQ(platform::ParseWindowPlace(platform::FormatWindowPlace(unnamed)), unnamed);

  const char* const bad[] = {
      "",
      "display 0 0 800 600 X\nwindow 80 60 640 480\n",                      // a line missing
      "display 0 0 800 600 X\nwindow 80 60 640 480\nfullscreen 0",          // cut short
      "display 0 0 800 600 X\nwindow 80 60 640 480\nfullscreen 2\n",
      "display 0 0 800 600 X\nwindow 80 60 640\nfullscreen 0\n",
      "display 0 0 800 600 X\nwindow 80 60 640 480 9\nfullscreen 0\n",
      "display 0 0 800 600 X\nwindow 80 sixty 640 480\nfullscreen 0\n",
      "display 0 0 800 600 X\nwindow 80  60 640 480\nfullscreen 0\n",
      "display 0 0 800 600 X\nwindow +80 60 640 480\nfullscreen 0\n",
      "display 0 0 800 600 X\nwindow 80 60 99999999999 480\nfullscreen 0\n",  // past int
      "display 0 0 800 600 X\nwindow 80 60 2000000 480\nfullscreen 0\n",     // past any desktop
      "display 0 0 800 600 X\nwindow 80 60 640 480\r\nfullscreen 0\n",
      "window 80 60 640 480\ndisplay 0 0 800 600 X\nfullscreen 0\n",          // out of order
      "display 0 0 800 600 X\nwindow 80 60 640 480\nfullscreen 0\nwindow 0 0 640 480\n",
      "displayed 0 0 800 600\nwindow 80 60 640 480\nfullscreen 0\n",
      // Line ends: CRLF throughout or LF throughout, nothing else.
      "display 0 0 800 600 X\r\nwindow 80 60 640 480\nfullscreen 0\r\n",
      "display 0 0 800 600 X\nwindow 80 60 640 480\r\nfullscreen 0\r\n",
      "display 0 0 800 600 X\r\nwindow 80 60 640 480\r\nfullscreen 0\n",
      "display 0 0 800 600 X\rwindow 80 60 640 480\rfullscreen 0\r",
      "display 0 0 800 600 X\r\r\nwindow 80 60 640 480\r\nfullscreen 0\r\n",
      "display 0 0 800 600 X\rY\nwindow 80 60 640 480\nfullscreen 0\n",
  };
  // Line ends must be all LF or all CRLF. A lone CR, a doubled CR, or a mix of the two styles
  // makes the whole text fail.
  for (const char* wrong : bad) EXPECT_EQ(platform::ParseWindowPlace(wrong), std::nullopt) << wrong;
}

TEST(WindowMemory, AFileWithWindowsLineEndsReadsAsTheOneWritten) {
  const WindowPlace places[] = {{{"HDMI-1 (Dell U2415)", {-1920, 0, 1920, 1200}}, {-1700, 140, 960, 720}, true},
                                {{"", {0, 0, 800, 600}}, {80, 60, 640, 480}, false}};
  for (const WindowPlace& place : places) {
    std::string text;
    // Turning every LF into CRLF must still parse to the same place.
    for (char c : platform::FormatWindowPlace(place)) text += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(platform::ParseWindowPlace(text), place) << text;
  }
  // Through the file as well, the name without its CR.
  ScratchFolder folder;
  const std::string crlf = "display 0 0 1024 768 screen\r\nwindow 40 50 800 600\r\nfullscreen 0\r\n";
  // Read through LoadWindowPlace, a CRLF file gives the name "screen" without its trailing CR.
  WriteBytes(platform::WindowFileName, std::vector<std::uint8_t>(crlf.begin(), crlf.end()));
  EXPECT_EQ(platform::LoadWindowPlace(platform::WindowFileName),
            (WindowPlace{{"screen", {0, 0, 1024, 768}}, {40, 50, 800, 600}, false}));
}

// ChooseOpeningPlace keeps a window that lies wholly inside some present display's bounds, even
// over the task bar. A window partly off is slid, at its own size, the least distance into the
// usable area of the display it overlaps most. A window on a missing display goes to the nearest
// present one. A window fitting no usable area, or under 320 x 240, opens at the default. The
// fullscreen flag passes through in every case.
TEST(WindowMemory, TheWindowKeepsItsSizeAndComesWhollyOntoTheNearestDisplay) {
  // The first display has a task bar along its bottom; the second stands to
  // its left, at negative x and a little lower.
  const DisplayArea first{"DP-1", {0, 0, 2560, 1440}}, left{"HDMI-1", {-1920, 200, 1920, 1080}};
  // Each PresentDisplay pairs full bounds with a usable area; the first loses 40 pixels at the
  // bottom, so a 600-tall window lands no lower than y = 1400 - 600 = 800.
  const std::vector<PresentDisplay> desk = {{first.bounds, {0, 0, 2560, 1400}}, {left.bounds, left.bounds}};
  const DisplayArea gone{"DP-2", {2560, 0, 1920, 1080}};
  // 1 << 20 is 1048576.
  constexpr int Far = 1 << 20;  // the farthest the file may name
  struct Case {
    const char* what;
    DisplayArea on;
    Area window;
    bool fullscreen;
    // Moves traced: x 2200 + 800 passes 2560, so x becomes 2560 - 800 = 1760. A window from -600
    // to 200 overlaps the left display by 600 and the first by 200, so it goes left to x = 0 - 800
    // = -800. The 2561-wide case is one pixel wider than the widest display.
    std::optional<Area> opens;  // nothing: 640 x 480, centred
  };
  const Case cases[] = {
      // Wholly on a display: where it was.
      {"as it was", first, {100, 120, 1280, 960}, false, Area{100, 120, 1280, 960}},
      {"fullscreen", first, {100, 120, 1280, 960}, true, Area{100, 120, 1280, 960}},
      {"on the display at negative x", left, {-1900, 210, 800, 600}, false, Area{-1900, 210, 800, 600}},
      {"filling its display", left, {-1920, 200, 1920, 1080}, false, Area{-1920, 200, 1920, 1080}},
      {"over the task bar", first, {100, 1000, 800, 440}, false, Area{100, 1000, 800, 440}},
      {"its display's name and bounds changed", {"DP-1", {0, 0, 1920, 1080}}, {100, 120, 800, 600}, true,
       Area{100, 120, 800, 600}},
      // Partly off: the same size, moved the least that brings it wholly on.
      {"half off the right edge", first, {2200, 120, 800, 600}, false, Area{1760, 120, 800, 600}},
      {"half off the right edge, fullscreen", first, {2200, 120, 800, 600}, true, Area{1760, 120, 800, 600}},
      {"half off the left edge, at negative x", left, {-2300, 400, 800, 600}, false, Area{-1920, 400, 800, 600}},
      {"half off the top", left, {-1000, -100, 800, 600}, false, Area{-1000, 200, 800, 600}},
      {"half off the bottom, above the task bar", first, {300, 1100, 800, 600}, false, Area{300, 800, 800, 600}},
      {"off a corner", first, {-300, -200, 800, 600}, false, Area{0, 0, 800, 600}},
      {"grown past the bottom right", first, {1800, 900, 1000, 700}, false, Area{1560, 700, 1000, 700}},
      {"across both, mostly on the left one", left, {-600, 300, 800, 600}, false, Area{-800, 300, 800, 600}},
      {"across both, mostly on the first", first, {-200, 300, 800, 600}, false, Area{0, 300, 800, 600}},
      {"grown past its display, onto one that holds it", left, {-1920, 200, 2000, 1100}, false,
       Area{0, 200, 2000, 1100}},
      // Its display gone: onto the closest one there.
      {"a display gone, right of the first", gone, {2600, 40, 800, 600}, false, Area{1760, 40, 800, 600}},
      {"a display gone, below left", {"DP-3", {-3840, 1280, 1920, 1080}}, {-2800, 1400, 800, 600}, false,
       Area{-1920, 680, 800, 600}},
      {"as far as the file goes", gone, {-Far, -Far, 800, 600}, true, Area{-1920, 200, 800, 600}},
      {"as far as the file goes, the other way", gone, {Far, Far, 800, 600}, false, Area{1760, 800, 800, 600}},
      // The default; the smallest window still kept.
      {"larger than every display", first, {0, 0, 2600, 1200}, false, {}},
      {"larger than every display, fullscreen", first, {0, 0, 2600, 1200}, true, {}},
      {"partly off, taller than any usable area", first, {0, 100, 1000, 1420}, false, {}},
      {"a display gone, too large for those there", gone, {2600, 0, 2561, 600}, false, {}},
      {"smaller than half the picture", first, {100, 120, 319, 480}, false, {}},
      {"half the picture", first, {100, 120, 320, 240}, false, Area{100, 120, 320, 240}},
      {"no size at all", first, {100, 120, 0, -5}, false, {}},
  };
  for (const Case& c : cases) {
    const WindowPlace stored{c.on, c.window, c.fullscreen};
    const platform::OpeningPlace opening = platform::ChooseOpeningPlace(stored, desk);
    EXPECT_EQ(opening.window, c.opens) << c.what;
    EXPECT_EQ(opening.fullscreen, c.fullscreen) << c.what;
  }
  // With nothing stored, the default opens in a window, not fullscreen.
  const platform::OpeningPlace none = platform::ChooseOpeningPlace(std::nullopt, desk);
  EXPECT_EQ(none.window, std::nullopt);
  EXPECT_FALSE(none.fullscreen);
  // No display at all: the default, still fullscreen when it was.
  const platform::OpeningPlace nowhere =
      platform::ChooseOpeningPlace(WindowPlace{first, {100, 120, 800, 600}, true}, std::span<const PresentDisplay>());
  EXPECT_EQ(nowhere.window, std::nullopt);
  EXPECT_TRUE(nowhere.fullscreen);
}

TEST(WindowMemory, StoredCrashSafelyBesideTheDataFiles) {
  ScratchFolder folder;
  // A missing file loads as nullopt.
  EXPECT_EQ(platform::LoadWindowPlace(platform::WindowFileName), std::nullopt);
  const WindowPlace place{{"Screen 0", {0, 0, 800, 600}}, {10, 20, 700, 525}, false};
  ASSERT_TRUE(platform::SaveWindowPlace(platform::WindowFileName, place));
  EXPECT_EQ(platform::LoadWindowPlace(platform::WindowFileName), place);
  // Written whole through a file beside it, which is gone afterwards.
  EXPECT_FALSE(std::filesystem::exists(std::string(platform::WindowFileName) + ".new"));
  // A file that is not ours, however long, is not taken.
  WriteBytes(platform::WindowFileName, std::vector<std::uint8_t>(5000, 'x'));
  // A file of 5000 'x' bytes is rejected as a whole and loads as nullopt.
  EXPECT_EQ(platform::LoadWindowPlace(platform::WindowFileName), std::nullopt);
}

// The window's file goes with the data files, into a folder with a Japanese
// name as well (on Windows, through the UTF-16 calls).
TEST(WindowMemory, KeptInAFolderWithAJapaneseName) {
  ScratchFolder scratch;
  // PathInFolder joins UTF-8 strings, and PathFromUtf8 turns the result into a filesystem path.
  // The std::filesystem checks below therefore look at the same file that SaveWindowPlace wrote.
  const std::string folder =
      platform::PathInFolder(platform::Utf8FromPath(scratch.path()), "タルヴェラ の データ");
  ASSERT_TRUE(std::filesystem::create_directory(platform::PathFromUtf8(folder)));
  const std::string file = platform::PathInFolder(folder, platform::WindowFileName);
  WindowPlace place;
  // This display name has backslashes and dots, which must come back unchanged.
  place.display = {"\\\\.\\DISPLAY1", {0, 0, 1920, 1080}};
  place.window = {100, 80, 1280, 960};
  ASSERT_TRUE(platform::SaveWindowPlace(file.c_str(), place));
  EXPECT_EQ(platform::LoadWindowPlace(file.c_str()), place);
  EXPECT_TRUE(std::filesystem::is_regular_file(platform::PathFromUtf8(folder) / platform::WindowFileName));
}

// DrawWindowIcon(size) returns size * size 32-bit pixels, row by row, with alpha in the top byte.
// All four corners are transparent, while the centre and a point a tenth of the way down the
// middle column are opaque. Two calls give identical pixels.
TEST(WindowIcon, ARoundedTileClearOutsideAndOpaqueInside) {
  for (int size : {16, 48, 64}) {
    const auto icon = platform::DrawWindowIcon(size);
    ASSERT_EQ(icon.size(), static_cast<size_t>(size * size));
    const auto alpha = [&](int x, int y) { return icon[static_cast<size_t>(y * size + x)] >> 24; };
    for (int corner : {0, size - 1}) {
      EXPECT_EQ(alpha(corner, 0), 0u) << size;
      EXPECT_EQ(alpha(corner, size - 1), 0u) << size;
    }
    EXPECT_EQ(alpha(size / 2, size / 2), 255u) << size;
    EXPECT_EQ(alpha(size / 2, size / 10), 255u) << size;
    EXPECT_EQ(platform::DrawWindowIcon(size), icon) << size << ": the same picture every time";
  }
}

}  // namespace
