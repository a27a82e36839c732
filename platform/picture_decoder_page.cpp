// A page has one thread: pictures wait in load order and are decoded in the
// spare time of each frame (the page backend calls DecodeOneWaitingPicture),
// or by whoever draws one first. A picture whose file is still on its way
// waits aside until it has arrived.
#include <algorithm>
#include <deque>
#include <vector>

#include "platform/internal/images.h"
#include "platform/internal/late_files.h"
#include "platform/internal/picture_decoder.h"

namespace platform {
namespace {

class FrameDecoder {
 public:
  void Add(std::shared_ptr<Picture> picture) {
    if (picture->pending) {
      onTheirWay_.push_back(std::move(picture));
    } else {
      waiting_.push_back(std::move(picture));
    }
  }
  void Stop() {
    waiting_.clear();
    onTheirWay_.clear();
  }
  bool DecodeOne() {
    if (waiting_.empty()) {
      const auto arrived = std::find_if(onTheirWay_.begin(), onTheirWay_.end(),
                                        [](const auto& picture) { return !ArrivesLater(picture->path.c_str()); });
      if (arrived == onTheirWay_.end()) return false;
      waiting_.push_back(std::move(*arrived));
      onTheirWay_.erase(arrived);
    }
    std::shared_ptr<Picture> next = std::move(waiting_.front());
    waiting_.pop_front();
    next->EnsureDecoded();
    return true;
  }

 private:
  std::deque<std::shared_ptr<Picture>> waiting_;
  std::vector<std::shared_ptr<Picture>> onTheirWay_;
};

FrameDecoder decoder;

}  // namespace

void DecodeLater(std::shared_ptr<Picture> picture) { decoder.Add(std::move(picture)); }

void StopDecoding() { decoder.Stop(); }

bool DecodeOneWaitingPicture() { return decoder.DecodeOne(); }

}  // namespace platform
