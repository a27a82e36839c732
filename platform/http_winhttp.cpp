// HTTP on Windows: WinHTTP, which is part of Windows (nothing more to ship),
// made on the network's thread (platform/network.h) as on Linux: only http
// and https, no redirect followed, the server's certificate verified (WinHTTP
// does so unless told otherwise, and is never told), the time and the answer
// bounded. WinHTTP has time-outs per step but none for the whole request, and
// a synchronous call ends early only when its handle is closed: a watcher
// closes it once the request has had its time or the program abandons it.
#include <windows.h>
#include <winhttp.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/internal/network.h"
#include "platform/network.h"

namespace platform {

namespace {

// UTF-8 to UTF-16; text that cannot be converted gives an empty string.
std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(size > 0 ? size : 0), L'\0');
  if (size > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

// Owns one WinHTTP handle and closes it when it goes out of scope; copies are deleted so no handle
// is closed twice.
struct Handle {
  HINTERNET handle = nullptr;
  Handle() = default;
  explicit Handle(HINTERNET h) : handle(h) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (handle != nullptr) WinHttpCloseHandle(handle);
  }
};

// Closes the request's handle (which ends whatever call waits on it) when
// the request has had its time or is abandoned; the request's own end stops
// the watcher first, so the handle is closed once.
class Watcher {
 public:
  // The deadline counts from construction and the thread starts at once, so the request is bounded
  // from here on.
  Watcher(HINTERNET request, const std::atomic<bool>& abandon)
      : request_(request), abandon_(abandon), deadline_(std::chrono::steady_clock::now() +
                                                        std::chrono::seconds(HttpTotalSeconds)) {
    thread_ = std::thread([this] { Watch(); });
  }
  Watcher(const Watcher&) = delete;
  Watcher& operator=(const Watcher&) = delete;
  // Stops watching; true when the watcher closed the handle.
  bool Stop() {
    {
      // done_ is set under the lock so Watch cannot test it and then sleep through the notify.
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    woken_.notify_all();
    // After the join closed_ is final and safe to read; a second Stop, as from the destructor,
    // finds no thread and returns the same answer.
    if (thread_.joinable()) thread_.join();
    return closed_;
  }
  ~Watcher() { Stop(); }
  bool TimedOut() const { return timedOut_; }

 private:
  void Watch() {
    std::unique_lock lock(mutex_);
    while (!done_) {
      // The abandon flag changes without notifying this thread, so the wait below times out every
      // 50 ms to look again; abandoning is noticed within that.
      if (abandon_.load() || std::chrono::steady_clock::now() >= deadline_) {
        // Abandoning wins over the deadline when both hold.
        timedOut_ = !abandon_.load();
        WinHttpCloseHandle(request_);
        closed_ = true;
        return;
      }
      woken_.wait_for(lock, std::chrono::milliseconds(50));
    }
  }

  HINTERNET request_;
  const std::atomic<bool>& abandon_;
  std::chrono::steady_clock::time_point deadline_;
  std::mutex mutex_;
  std::condition_variable woken_;
  bool done_ = false;
  bool closed_ = false;
  bool timedOut_ = false;
  std::thread thread_;
};

// Errors meaning the server could not be reached count as Offline, TLS and certificate errors as
// Certificate, and every other error as Other.
HttpFailure FailureOf(DWORD error) {
  switch (error) {
    case ERROR_WINHTTP_CANNOT_CONNECT:
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
    case ERROR_WINHTTP_TIMEOUT:
    case ERROR_WINHTTP_CONNECTION_ERROR:
    case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
      return HttpFailure::Offline;
    case ERROR_WINHTTP_SECURE_FAILURE:
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
    case ERROR_WINHTTP_SECURE_INVALID_CA:
    case ERROR_WINHTTP_SECURE_CERT_REV_FAILED:
    case ERROR_WINHTTP_SECURE_INVALID_CERT:
    case ERROR_WINHTTP_SECURE_CERT_REVOKED:
    case ERROR_WINHTTP_SECURE_CERT_WRONG_USAGE:
      return HttpFailure::Certificate;
    default:
      return HttpFailure::Other;
  }
}

// The message names the step and the raw error number, as "WinHTTP: sending failed (error N)".
HttpAnswer Failed(HttpFailure failure, const std::string& step, DWORD error) {
  return HttpAnswer{0, {}, failure, "WinHTTP: " + step + " failed (error " + std::to_string(error) + ")"};
}

HttpAnswer PerformWithWinHttp(const HttpRequest& request, const std::atomic<bool>& abandon) {
  const std::wstring url = Wide(request.url);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  // A length of -1 with no buffer makes WinHttpCrackUrl point into url instead of copying, so the
  // parts are copied out below while url is alive.
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  parts.dwSchemeLength = static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts) ||
      (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS)) {
    return HttpAnswer{0, {}, HttpFailure::Other, "not an http or https address"};
  }
  const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
  std::wstring path(parts.lpszUrlPath, parts.dwUrlPathLength);
  path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  if (path.empty()) path = L"/";

  const Handle session(WinHttpOpen(L"talvera", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                   WINHTTP_NO_PROXY_BYPASS, 0));
  if (session.handle == nullptr) return Failed(HttpFailure::Other, "opening a session", GetLastError());
  const int connectMs = static_cast<int>(HttpConnectSeconds * 1000);
  const int totalMs = static_cast<int>(HttpTotalSeconds * 1000);
  // The connect time bounds resolving and connecting, the total time each send and each receive;
  // none bounds the whole request, which is the watcher's task.
  WinHttpSetTimeouts(session.handle, connectMs, connectMs, totalMs, totalMs);
  const Handle connection(WinHttpConnect(session.handle, host.c_str(), parts.nPort, 0));
  if (connection.handle == nullptr) return Failed(FailureOf(GetLastError()), "connecting", GetLastError());
  const std::wstring method = request.method == "POST" ? L"POST" : L"GET";
  const DWORD secure = parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0;
  // Closed by the watcher or below, whichever comes first.
  const HINTERNET handle = WinHttpOpenRequest(connection.handle, method.c_str(), path.c_str(), nullptr,
                                              WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, secure);
  if (handle == nullptr) return Failed(HttpFailure::Other, "opening the request", GetLastError());
  DWORD never = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
  // A redirect comes back as its own status instead of being followed.
  WinHttpSetOption(handle, WINHTTP_OPTION_REDIRECT_POLICY, &never, sizeof never);

  // Watching starts only once the request handle exists; a failure before here returns without it.
  Watcher watcher(handle, abandon);
  std::wstring headers;
  // Each header ends with CRLF; the length passed below is counted in wide characters.
  for (const std::string& header : request.headers) headers += Wide(header) + L"\r\n";
  HttpAnswer answer;
  answer.failure = HttpFailure::None;
  DWORD error = 0;
  std::string step;
  const DWORD bodySize = static_cast<DWORD>(request.body.size());
  // The whole body is passed here with a total length equal to it, so nothing more is written
  // after the send.
  if (!WinHttpSendRequest(handle, headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : headers.c_str(),
                          static_cast<DWORD>(headers.size()),
                          bodySize > 0 ? const_cast<char*>(request.body.data()) : WINHTTP_NO_REQUEST_DATA, bodySize,
                          bodySize, 0)) {
    error = GetLastError();
    step = "sending";
  } else if (!WinHttpReceiveResponse(handle, nullptr)) {
    error = GetLastError();
    step = "receiving";
  } else {
    DWORD status = 0;
    DWORD size = sizeof status;
    if (!WinHttpQueryHeaders(handle, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX)) {
      error = GetLastError();
      step = "reading the status";
    }
    answer.status = static_cast<int>(status);
    // Reading runs only when the status was read, and ends on a read of zero bytes, the end of the
    // answer.
    for (bool more = error == 0; more;) {
      char buffer[8192];
      DWORD read = 0;
      if (!WinHttpReadData(handle, buffer, sizeof buffer, &read)) {
        error = GetLastError();
        step = "reading the answer";
        break;
      }
      if (read == 0) break;
      // Example: cap 10000, body 9000, a read of 8192 makes 17192, and the answer becomes TooLarge
      // with status 0 and no body.
      if (answer.body.size() + read > request.mostAnswerBytes) {
        answer = HttpAnswer{0, {}, HttpFailure::TooLarge, "the answer is too long"};
        break;
      }
      answer.body.append(buffer, read);
    }
  }
  // Stopping first means the handle is closed once: by the watcher if it already did, else here.
  if (!watcher.Stop()) WinHttpCloseHandle(handle);
  // Order matters: an abandoned request is Abandoned even if it finished, and one the watcher cut
  // off is Offline rather than the error its closed handle raised.
  if (abandon.load()) return HttpAnswer{0, {}, HttpFailure::Abandoned, "abandoned"};
  if (watcher.TimedOut()) return HttpAnswer{0, {}, HttpFailure::Offline, "no answer in time"};
  if (error != 0) return Failed(FailureOf(error), step, error);
  return answer;
}

}  // namespace

void UseNetwork() { SetNetworkPerformer(PerformWithWinHttp); }

}  // namespace platform
