// Which backend StartMedia opens. The tests link the platform without its
// devices, as the runner does: asked for the window, the media say so and
// stay shut, and the headless backend still starts.
#include <gtest/gtest.h>

#include <string>

#include "tests/test_support.h"

namespace {

TEST(MediaStart, WithoutTheDevicesOnlyTheHeadlessBackendStarts) {
  ScratchFolder folder;
  SetMediaOptions(MediaOptions{});
  ASSERT_EQ(CurrentMediaOptions().backend, MediaBackend::Devices);
  testing::internal::CaptureStderr();
  EXPECT_EQ(StartMedia(), -1);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("no window or page to open"), std::string::npos) << said;
  EXPECT_EQ(PresentFrame(), -1) << "nothing was started";
  EXPECT_EQ(PumpWindowMessages(), -1);
  EXPECT_EQ(EndMedia(), 0);

  SetMediaOptions(MediaOptions{MediaBackend::Headless, false, 1});
  EXPECT_EQ(StartMedia(), 0);
  EXPECT_EQ(PresentFrame(), 0);
  EXPECT_EQ(PresentFrameCalls(), 1);
  EXPECT_EQ(EndMedia(), 0);
}

}  // namespace
