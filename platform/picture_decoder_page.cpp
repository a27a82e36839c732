// A page has one thread: pictures wait in load order and are decoded in the
// spare time of each frame (the page backend calls DecodeOneWaitingPicture),
// or by whoever draws one first. A picture whose file is still on its way
// waits aside until it has arrived.
#include <algorithm>
#include <deque>
#include <vector>

#include "platform/internal/picture_decoder.h"

namespace platform {
namespace {

class FrameDecoder {
 public:
  void Add(PictureDecoding decoding) {
    if (decoding.arrived) {
      onTheirWay_.push_back(std::move(decoding));
    } else {
      waiting_.push_back(std::move(decoding));
    }
  }
  void Stop() {
    waiting_.clear();
    onTheirWay_.clear();
  }
  bool DecodeOne() {
    if (waiting_.empty()) {
      const auto arrived = std::find_if(onTheirWay_.begin(), onTheirWay_.end(),
                                        [](const PictureDecoding& decoding) { return decoding.arrived(); });
      if (arrived == onTheirWay_.end()) return false;
      waiting_.push_back(std::move(*arrived));
      onTheirWay_.erase(arrived);
    }
    PictureDecoding next = std::move(waiting_.front());
    waiting_.pop_front();
    next.decode();
    return true;
  }

 private:
  std::deque<PictureDecoding> waiting_;
  std::vector<PictureDecoding> onTheirWay_;
};

FrameDecoder decoder;

}  // namespace

void DecodeLater(PictureDecoding decoding) { decoder.Add(std::move(decoding)); }

void StopDecoding() { decoder.Stop(); }

bool DecodeOneWaitingPicture() { return decoder.DecodeOne(); }

}  // namespace platform
