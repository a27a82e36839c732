// HTTP on Linux: libcurl, one easy handle a request, made on the network's
// thread (platform/network.h). Only http and https, no redirect followed,
// the server's certificate and name verified, the time and the answer
// bounded.
#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "platform/internal/network.h"
#include "platform/network.h"

namespace platform {

namespace {

// State shared by Receive and Progress through the handle's data pointers: the body so far, the
// cap from the request, whether the cap was crossed, and the caller's flag for giving up.
struct Receiving {
  std::string body;
  std::size_t most = 0;
  bool tooLarge = false;
  const std::atomic<bool>* abandon = nullptr;
};

// Returning fewer bytes than given makes curl end the transfer with an error. Example: most 1000,
// body 900, a chunk of 200 makes 1100 and is refused; tooLarge then turns that error into
// TooLarge.
size_t Receive(char* data, size_t size, size_t count, void* context) {
  auto* receiving = static_cast<Receiving*>(context);
  const size_t bytes = size * count;
  if (receiving->body.size() + bytes > receiving->most) {
    receiving->tooLarge = true;
    return 0;  // ends the transfer
  }
  receiving->body.append(data, bytes);
  return bytes;
}

// A nonzero return aborts the transfer with CURLE_ABORTED_BY_CALLBACK, which FailureOf reports as
// Abandoned.
int Progress(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Receiving*>(context)->abandon->load() ? 1 : 0;
}

HttpFailure FailureOf(CURLcode code, const Receiving& receiving) {
  // Checked before the code, since a body refused by Receive ends with a write error that the
  // switch would call Other.
  if (receiving.tooLarge || code == CURLE_FILESIZE_EXCEEDED) return HttpFailure::TooLarge;
  switch (code) {
    case CURLE_ABORTED_BY_CALLBACK:
      return HttpFailure::Abandoned;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
      return HttpFailure::Offline;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
      return HttpFailure::Certificate;
    default:
      return HttpFailure::Other;
  }
}

HttpAnswer PerformWithCurl(const HttpRequest& request, const std::atomic<bool>& abandon) {
  static std::once_flag started;
  // curl_global_init must run before any handle and is not thread-safe, so it runs once however
  // many threads call.
  std::call_once(started, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return HttpAnswer{0, {}, HttpFailure::Other, "no HTTP handle"};
  curl_slist* headers = nullptr;
  // A body is sent at once, without waiting for "100 Continue".
  headers = curl_slist_append(headers, "Expect:");
  for (const std::string& header : request.headers) headers = curl_slist_append(headers, header.c_str());
  // The list must stay alive until curl_easy_perform returns; the unique_ptr frees it on every
  // return after that.
  const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headerList(headers, curl_slist_free_all);

  Receiving receiving;
  receiving.abandon = &abandon;
  receiving.most = request.mostAnswerBytes;
  char error[CURL_ERROR_SIZE] = {};
  CURL* handle = curl.get();
  curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  // Signals belong to the game's own thread, not to a time-out here.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, HttpConnectSeconds);
  curl_easy_setopt(handle, CURLOPT_TIMEOUT, HttpTotalSeconds);
  // Refuses an answer whose announced size is over the cap before its body arrives; Receive still
  // bounds one sent without a size.
  curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.mostAnswerBytes));
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headerList.get());
  curl_easy_setopt(handle, CURLOPT_USERAGENT, "talvera");
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, Receive);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &receiving);
  // Progress must be turned on, or the transfer-info callback is never called and abandoning goes
  // unnoticed.
  curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, Progress);
  curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &receiving);
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error);
  // Any other method is sent as curl's default GET. POSTFIELDS is not copied, so request.body must
  // stay unchanged until perform returns.
  if (request.method == "POST") {
    curl_easy_setopt(handle, CURLOPT_POST, 1L);
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.data());
  }
  const CURLcode code = curl_easy_perform(handle);
  if (code != CURLE_OK) {
    return HttpAnswer{0, {}, FailureOf(code, receiving), error[0] != '\0' ? error : curl_easy_strerror(code)};
  }
  long status = 0;
  // Any HTTP status, 404 or 500 included, comes back with HttpFailure::None; only transport
  // failures are failures here.
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  return HttpAnswer{static_cast<int>(status), std::move(receiving.body), HttpFailure::None, {}};
}

}  // namespace

void UseNetwork() { SetNetworkPerformer(PerformWithCurl); }

}  // namespace platform
