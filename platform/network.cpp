// The network's thread, and requests handed to the HTTP library the program
// chose (internal/network.h); without one, nothing is connected.
#include "platform/network.h"

#include <thread>
#include <utility>

#include "platform/internal/network.h"

namespace platform {

namespace {

PerformRequest performer = nullptr;

struct NetworkThread {
  std::thread thread;
  std::atomic<bool> abandon{false};
  // A program that ends without ending its work still ends cleanly.
  ~NetworkThread() {
    abandon = true;
    if (thread.joinable()) thread.join();
  }
};

NetworkThread& Worker() {
  static NetworkThread worker;
  return worker;
}

}  // namespace

void SetNetworkPerformer(PerformRequest perform) { performer = perform; }

bool StartNetworkWork(std::function<void(const std::atomic<bool>& abandon)> work) {
  NetworkThread& worker = Worker();
  if (performer == nullptr || worker.thread.joinable()) return false;
  worker.abandon = false;
  worker.thread = std::thread([&worker, job = std::move(work)] { job(worker.abandon); });
  return true;
}

void EndNetworkWork(bool abandon) {
  NetworkThread& worker = Worker();
  if (abandon) worker.abandon = true;
  if (worker.thread.joinable()) worker.thread.join();
}

HttpAnswer PerformHttpRequest(const HttpRequest& request, const std::atomic<bool>& abandon) {
  if (performer == nullptr) return HttpAnswer{};
  if (abandon) return HttpAnswer{0, {}, HttpFailure::Abandoned, {}};
  return performer(request, abandon);
}

}  // namespace platform
