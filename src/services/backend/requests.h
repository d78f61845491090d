#pragma once
// Building, sending and classifying back-end requests. Part of backend.h.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/core.h"
#include "platform/http/http.h"
#include "src/core/settings/settings.h"

namespace Plimsa::SDK {

// The header that carries the access token.
inline constexpr const char* TOKEN_HEADER = "Plimsa-Token";

// A prepared, not yet sent request: method and full address; the
// "Plimsa-Token" header when a token is given (an empty token is sent as an
// empty header, none sends no header); the body with "Content-Type:
// application/json" when bodyRaw is given and not empty; the answer kept in
// memory; the time-out in whole seconds (0 waits without limit). The token
// never appears in a log line.
platform::http::Request GetRequest(std::string URL, std::string method, std::optional<std::string> token,
                                   std::optional<std::string> bodyRaw, int timeout);

// Caps the time-out of every request GetRequest builds from now on at
// seconds (0, the default, or less: each request keeps its own), so a run
// that must see the back-end's silence end can do so in a few seconds.
void SetRequestTimeoutCap(int seconds);

// The UTF-8 bytes of data as one compact JSON object, keys in declaration
// order. T declares its JSON form with PLIMSA_JSON_RECORD (settings.h). Text
// that is not UTF-8 is sent with replacement characters instead of failing.
template <class T>
std::string GetBodyRawFromSerializeClass(const T& data) {
  nlohmann::ordered_json j = data;
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

enum class RequestOutcome {
  Failure,      // no answer (refused, time-out, aborted), a status of 400 or more, or an answer too large to keep
  Success,      // status 200
  OtherStatus,  // any other status below 400 (201, 204, 3xx)
};

// The outcome of a finished request. An answer that could not be kept whole
// counts as a failure: its text would be a truncated copy.
RequestOutcome ClassifyRequest(const platform::http::Request& request);

// A bound on the waiting of a whole phase (the start-up), on the real
// clock: while a deadline is set, a request still running when it passes is
// aborted (done with "Request aborted"), and one sent after it is aborted at
// once, so any number of requests in a row wait no longer than the phase
// allows, whatever the back-end does. Unset (the default): only each
// request's own time-out applies. Costs one clock read per wait check.
using NetworkClock = std::chrono::steady_clock;
void SetNetworkDeadline(std::optional<NetworkClock::time_point> deadline);
std::optional<NetworkClock::time_point> NetworkDeadline();

// Sets a network deadline for as long as it lives (a routine's frame), and
// puts back none when it ends or the routine is stopped.
class ScopedNetworkDeadline {
 public:
  explicit ScopedNetworkDeadline(double seconds);
  ~ScopedNetworkDeadline();
  ScopedNetworkDeadline(const ScopedNetworkDeadline&) = delete;
  ScopedNetworkDeadline& operator=(const ScopedNetworkDeadline&) = delete;
};

// Sends request on the default HTTP client and makes sure the running world
// polls that client once per frame (HttpPollSystem). Never waits.
void SendRequest(platform::http::Request& request);

// The wait of a routine until request is done: co_await UntilDone(request).
// Ends at the network deadline too (the request aborted). The request must
// outlive the wait (keep it in the routine).
engine::WaitUntil UntilDone(platform::http::Request& request);

// Polls the default HTTP client at the start of every frame, so transfers
// advance and finish without a frame ever waiting on the network. Made by
// SendRequest; a world may also add it itself (GetSystem<HttpPollSystem>()).
// Costs microseconds per frame while nothing arrives.
class HttpPollSystem : public engine::System {
 public:
  int Priority() const override { return -1000; }
  void BeginFrame() override;
};

// The answer of the configuration and version endpoints.
struct ResponseData {
  std::string message;
};
PLIMSA_JSON_RECORD(ResponseData, message)

// Reads an answer text as ResponseData (unknown keys ignored, a missing
// message keeps ""); nullopt with error set when the text is not a JSON
// object or its message is not a text.
std::optional<ResponseData> ReadResponseData(std::string_view text, std::string& error);

}  // namespace Plimsa::SDK
