// Decodes loaded pictures one after another, in load order, on a thread
// beside the game.
#include <SDL.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/internal/picture_decoder.h"

namespace platform {
namespace {

class BackgroundDecoder {
 public:
  // A program that ends without ending the media still ends cleanly.
  ~BackgroundDecoder() { Stop(); }

  void Add(std::function<void()> decode) {
    {
      std::lock_guard<std::mutex> guard(lock_);
      waiting_.push_back(std::move(decode));
    }
    if (!worker_.joinable()) worker_ = std::thread([this] { Run(); });
    wake_.notify_one();
  }

  // Drops what is still waiting and lets the thread finish.
  void Stop() {
    {
      std::lock_guard<std::mutex> guard(lock_);
      waiting_.clear();
      stopping_ = true;
    }
    wake_.notify_one();
    if (worker_.joinable()) worker_.join();
    stopping_ = false;
  }

 private:
  void Run() {
    Decode();
    // SDL keeps a per-thread error message; this thread's goes with it.
    SDL_TLSCleanup();
  }

  void Decode() {
    for (;;) {
      std::function<void()> next;
      {
        std::unique_lock<std::mutex> guard(lock_);
        wake_.wait(guard, [this] { return stopping_ || !waiting_.empty(); });
        if (stopping_) return;
        next = std::move(waiting_.front());
        waiting_.pop_front();
      }
      next();
    }
  }

  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> waiting_;
  bool stopping_ = false;
  std::thread worker_;
};

BackgroundDecoder decoder;

}  // namespace

// Files are all there from the start: nothing waits for one.
void DecodeLater(PictureDecoding decoding) { decoder.Add(std::move(decoding.decode)); }

void StopDecoding() { decoder.Stop(); }

bool DecodeOneWaitingPicture() { return false; }

}  // namespace platform
