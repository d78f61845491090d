/*
 * Builds back-end requests, sends them through the default HTTP client and lets routines wait for
 * them frame by frame. SendRequest makes sure HttpPollSystem exists, its polling moves the
 * transfer along, and UntilDone checks for the end. A process-wide time-out cap applies when a
 * request is built, and a process-wide deadline applies when it is sent and while it is waited
 * for.
 */
#include "src/services/backend/requests.h"

#include "src/core/utils/utils.h"

namespace Plimsa::SDK {

namespace {

int& TimeoutCap() {
  static int cap = 0;
  return cap;
}

}  // namespace

// Negative values become 0, which means no cap.
void SetRequestTimeoutCap(int seconds) { TimeoutCap() = seconds > 0 ? seconds : 0; }

platform::http::Request GetRequest(std::string URL, std::string method, std::optional<std::string> token,
                                   std::optional<std::string> bodyRaw, int timeout) {
  // A time-out of 0 or less would wait without limit, so the cap replaces it too. With a cap of 3,
  // time-outs of 0 and 5 both become 3, and 2 stays 2.
  if (TimeoutCap() > 0 && (timeout <= 0 || timeout > TimeoutCap())) timeout = TimeoutCap();
  platform::http::Request request(std::move(method), std::move(URL));
  if (token) request.SetHeader(TOKEN_HEADER, *token);
  if (bodyRaw && !bodyRaw->empty()) {
    request.SetBody(std::move(*bodyRaw));
    request.SetHeader("Content-Type", "application/json");
  }
  request.SetTimeoutSeconds(timeout);
  return request;
}

RequestOutcome ClassifyRequest(const platform::http::Request& request) {
  // The transfer's result is tested before the status, because a status of 200 can come with an
  // answer that was not kept whole.
  if (request.GetResult() != platform::http::Result::Success) return RequestOutcome::Failure;
  return request.ResponseCode() == 200 ? RequestOutcome::Success : RequestOutcome::OtherStatus;
}

namespace {

std::optional<NetworkClock::time_point>& Deadline() {
  static std::optional<NetworkClock::time_point> deadline;
  return deadline;
}

// Without a deadline this is false and the clock is not read.
bool PastDeadline() { return Deadline() && NetworkClock::now() >= *Deadline(); }

}  // namespace

void SetNetworkDeadline(std::optional<NetworkClock::time_point> deadline) { Deadline() = deadline; }
std::optional<NetworkClock::time_point> NetworkDeadline() { return Deadline(); }

ScopedNetworkDeadline::ScopedNetworkDeadline(double seconds) {
  SetNetworkDeadline(NetworkClock::now() + std::chrono::duration_cast<NetworkClock::duration>(
                                               std::chrono::duration<double>(seconds)));
}
// Leaves no deadline at all, even if another was set before this object was made.
ScopedNetworkDeadline::~ScopedNetworkDeadline() { SetNetworkDeadline(std::nullopt); }

void SendRequest(platform::http::Request& request) {
  // Asking for the system creates it if needed. Without a current world this is skipped, and the
  // caller has to poll the client.
  if (engine::World* world = engine::World::TryCurrent()) world->GetSystem<HttpPollSystem>();
  if (PastDeadline()) {
    Logger::Error("not sent: " + platform::http::UrlForLog(request.Url()) + ": the time for the network is over", Logger::TAG);
    // An aborted request counts as done, so a following UntilDone ends at once and ClassifyRequest
    // reports Failure.
    request.Abort();
    return;
  }
  request.Send();
}

engine::WaitUntil UntilDone(platform::http::Request& request) {
  return engine::WaitUntil{[&request] {
    // IsDone is tested first, so an answer that has already arrived is kept even when the deadline
    // has passed since.
    if (!request.IsDone() && PastDeadline()) {
      Logger::Error("gave up waiting for " + platform::http::UrlForLog(request.Url()) + ": the time for the network is over",
                    Logger::TAG);
      request.Abort();
    }
    return request.IsDone();
  }};
}

void HttpPollSystem::BeginFrame() { platform::http::Client::Default().Poll(); }

std::optional<ResponseData> ReadResponseData(std::string_view text, std::string& error) {
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = "the answer is not a JSON object";
    return std::nullopt;
  }
  ResponseData data;
  auto message = j.find("message");
  // A null message is treated like a missing one and leaves the text empty; a number or an object
  // is an error.
  if (message != j.end() && !message->is_null()) {
    if (!message->is_string()) {
      error = "the answer's message is not a text";
      return std::nullopt;
    }
    data.message = message->get<std::string>();
  }
  return data;
}

}  // namespace Plimsa::SDK
