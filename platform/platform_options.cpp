// The media's options, set before StartMedia and read by every part of the
// platform; a file of its own so that reading them needs nothing else.
#include "platform/platform_options.h"

namespace {

MediaOptions options;

}  // namespace

void SetMediaOptions(const MediaOptions& newOptions) { options = newOptions; }
const MediaOptions& CurrentMediaOptions() { return options; }
