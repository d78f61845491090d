/*
 * Runs the tracking-consent question from request to answer. TriggerATTPopup reads the status and,
 * while it is undetermined, queues its callbacks and sends the request; the platform's reply
 * reaches OnRequestTrackingAuthorizationCompleted as text, which empties the queue and calls what
 * was in it. The queue is static, so it belongs to no single Boot instance.
 */
#include <charconv>
#include <cstdint>

#include "src/core/boot/boot.h"
#include "src/core/utils/utils.h"

using Plimsa::AuthorizationTrackingStatus;
using Plimsa::SDK::PlimsaSDK;

namespace Plimsa {

std::string GetAuthorizationTrackingStatusString(AuthorizationTrackingStatus status) {
  switch (status) {
    case AuthorizationTrackingStatus::DENIED: return "denied";
    case AuthorizationTrackingStatus::AUTHORIZED: return "authorized";
    case AuthorizationTrackingStatus::RESTRICTED: return "restricted";
    default: return "not_determined";
  }
}

}  // namespace Plimsa

// ---- The callback handle --------------------------------------------------------------------

AuthorizationStatusCallback::AuthorizationStatusCallback(void (*function)(Status)) : plain_(function) {}

// Calling an empty handle does nothing. The inner test also covers a handle wrapping an empty
// std::function, which would throw if called.
void AuthorizationStatusCallback::operator()(Status status) const {
  if (plain_) plain_(status);
  else if (callable_ && *callable_) (*callable_)(status);
}

bool AuthorizationStatusCallback::operator==(const AuthorizationStatusCallback& other) const {
  // Plain functions compare by address, other callables by shared pointer. Two handles built
  // separately from the same capturing lambda therefore differ, while copies of one handle match.
  if (plain_ || other.plain_) return plain_ == other.plain_;
  return callable_ == other.callable_;
}

// ---- The flow -------------------------------------------------------------------------------

std::optional<std::vector<AuthorizationStatusCallback>>& Boot::authorizationStatusDelegates() {
  // No value means nothing was ever registered, which differs from an empty list: an answer
  // arriving in that state is dropped.
  static std::optional<std::vector<AuthorizationStatusCallback>> delegates;
  return delegates;
}

AuthorizationTrackingStatus Boot::TrackingStatus() {
  if (const auto& query = Hooks().authorizationTrackingStatus) return query();
  return PlimsaSDK::GetAuthorizationTrackingStatus();
}

bool Boot::CanTriggerATT() const { return !isTriggeredATT && TrackingStatus() == AuthorizationTrackingStatus::NOT_DETERMINED; }

void Boot::TriggerATTPopup(AuthorizationStatusCallback callbackDone) {
  AuthorizationTrackingStatus status = TrackingStatus();
  if (!isTriggeredATT) {
    // Set whatever the status is, so a later call skips the request and gets the current status at
    // once, even if the first answer is still pending.
    isTriggeredATT = true;
    if (status == AuthorizationTrackingStatus::NOT_DETERMINED) {
      // Both callbacks are queued before the request goes out, so an answer given during the
      // request itself still finds them.
      RegisterAuthorizationStatusCallback(callbackDone);
      RegisterAuthorizationStatusCallback(&Boot::TrackAuthorizationTrackingStatus);
      RequestAuthorizationTrackingWithCompletionHandler();
      return;
    }
  }
  if (callbackDone) callbackDone(status);
}

void Boot::RegisterAuthorizationStatusCallback(AuthorizationStatusCallback callback) {
  auto& delegates = authorizationStatusDelegates();
  // Comes before the empty check, so even a missing callback creates the list.
  if (!delegates) delegates.emplace();
  if (!callback) return;
  for (const AuthorizationStatusCallback& waiting : *delegates) {
    if (waiting == callback) return;
  }
  delegates->push_back(std::move(callback));
}

void Boot::RequestAuthorizationTrackingWithCompletionHandler() {
  if (const auto& request = Hooks().requestAuthorizationTracking) request();
  else PlimsaSDK::RequestAuthorizationTracking();
}

void Boot::OnRequestTrackingAuthorizationCompleted(const std::string& value) {
  auto& delegates = authorizationStatusDelegates();
  if (!delegates) return;
  std::int16_t parsed = 0;
  auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), parsed);
  // from_chars stops at the first character it cannot use, so "3x" parses as 3 and only the end
  // check turns it into 0. Empty text and "70000", too large for 16 bits, fail through ec.
  if (ec != std::errc() || end != value.data() + value.size()) parsed = 0;
  auto status = static_cast<AuthorizationTrackingStatus>(parsed);
  // Taken out first: a callback that registers again waits for the next answer.
  std::vector<AuthorizationStatusCallback> waiting;
  waiting.swap(*delegates);
  // Loops over the local list, so a callback that registers another cannot invalidate this
  // iteration.
  for (const AuthorizationStatusCallback& callback : waiting) callback(status);
}

std::size_t Boot::WaitingAuthorizationCallbacks() {
  const auto& delegates = authorizationStatusDelegates();
  return delegates ? delegates->size() : 0;
}

void Boot::ResetAuthorizationCallbacks() { authorizationStatusDelegates().reset(); }

void Boot::TrackAuthorizationTrackingStatus(AuthorizationTrackingStatus status) {
  Logger::Info("Authorization Tracking Status: " + Plimsa::GetAuthorizationTrackingStatusString(status) + " " +
               PlayerId());
}
