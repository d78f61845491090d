/*
 * Moves queued events and impression reports to the back-end in routines. Events go through
 * StartCheck, which either starts a countdown or starts the send loop; the loop takes batches off
 * the queue, and SendingEvent puts a batch back if it fails. The same code serves both queues,
 * with Lane choosing the queue, flag and countdown. Impressions bypass the queues: each gets its
 * own routine, and is either running, held for the network, or finished. Both paths need gameInfo
 * to be set before a URL is built.
 */
#include <algorithm>

#include "platform/http/http.h"
#include "src/services/tracking/tracking.h"

namespace Plimsa::SDK {

namespace {

// A status of 500 gives "500 - Send event Error: ", then the request's error text and the URL in
// its log form.
std::string FaultText(const platform::http::Request& request) {
  return std::to_string(request.ResponseCode()) + " - Send event Error: " + request.Error() + " (" +
         platform::http::UrlForLog(request.Url()) + ")";
}

}  // namespace

// DecodedApiURL belongs to GameInfo, while the manager keeps only its own Settings, so a temporary
// GameInfo carries the address through the decoding.
std::string TrackingManager::DecodedBase() const {
  GameInfo info;
  info.apiURL = gameInfo ? gameInfo->apiURL : "";
  return info.DecodedApiURL();
}

void TrackingManager::StartCheckSendEvents(bool forceSendAll) { StartCheck(Lane{false}, forceSendAll); }

void TrackingManager::StartCheckSendXPromoEvents(bool forceSendAll) { StartCheck(Lane{true}, forceSendAll); }

void TrackingManager::StartCheck(Lane lane, bool forceSendAll) {
  // The general queue is an empty optional until first use; it must be loaded before *queue is
  // read below.
  if (!lane.xPromo) EnsureQueueLoaded();
  const std::deque<TrackingEvent>& events = lane.xPromo ? xPromoQueue : *queue;
  bool sending = lane.xPromo ? *isSendingXpromoEvent : *isSendingEvent;
  engine::RoutineHandle& countdown = lane.xPromo ? xPromoWaitingRoutine : waitingRoutine;
  if (events.size() >= MAX_EVENTS || forceSendAll) {
    // The running loop tests the queue again after each batch, so it also picks up events added
    // meanwhile. A countdown, if one runs, is left alone here.
    if (sending) return;
    if (countdown.IsRunning()) StopRoutine(countdown);
    countdown = {};
    StartRoutine(StartSendingEvents(lane));
  } else if (!countdown.IsRunning() && !events.empty()) {
    countdown = StartRoutine(Countdown(lane));
  }
}

engine::Routine TrackingManager::Countdown(Lane lane) {
  co_await engine::WaitForSeconds{WAITING_TIME};
  (lane.xPromo ? xPromoWaitingRoutine : waitingRoutine) = {};
  // The handle was cleared just above; otherwise StartCheck would find this countdown running and
  // stop the very routine it is called from.
  StartCheck(lane, true);
}

engine::Routine TrackingManager::StartSendingEvents(Lane lane) {
  // Both early exits come before the flag is set and before any event is taken, so the queue stays
  // whole and a later trigger can start again.
  if (plUID.empty()) {
    Logger::Info("Don't have plUID", Logger::TAG);
    co_return;
  }
  if (!gameInfo) {
    Logger::Error("Tracking: no settings yet (Initialize was not called); the events stay queued", Logger::TAG);
    co_return;
  }
  // A shared copy, so the flag can still be cleared if the routine ends after the manager's own
  // pointer is gone.
  std::shared_ptr<bool> flag = lane.xPromo ? isSendingXpromoEvent : isSendingEvent;
  *flag = true;
  ClearOnExit clearFlag(flag);
  bool connected = PlimsaSDK::IsInternetConnected();
  if (!connected) Logger::Error("Cannot send event when you're offline", Logger::TAG);
  // This reference is held across the waits, so the queue optional must not be reset while a loop
  // runs.
  std::deque<TrackingEvent>& events = lane.xPromo ? xPromoQueue : *queue;
  while (connected && !events.empty()) {
    std::size_t count = std::min(MAX_EVENTS, events.size());
    std::vector<TrackingEvent> batch(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(count));
    // Taken out before the wait, since new events may join the tail meanwhile. Seven queued events
    // go out as five, then two.
    events.erase(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(count));
    co_await SendingEvent(lane, std::move(batch));
    // A failed batch is back in the queue by now, so this pause also spaces out its retries.
    if (!events.empty()) co_await engine::WaitForSeconds{SECONDS_BETWEEN_BATCHES};
  }
}

TrackingMessage TrackingManager::MakeMessage(std::vector<TrackingEvent> batch) const {
  DeviceInfo& device = DeviceInfo::Instance();
  // The start-up has normally collected the facts already; this only makes
  // sure a batch sent before that carries them too.
  device.Init(nullptr);
  TrackingMessage message;
  message.bundleId = platform::sdk::Device::ApplicationIdentifier();
  message.country = device.Country();
  message.device = device.DeviceModel();
  message.platform = device.Platform();
  message.plUid = device.PLUID();
  message.osVersion = device.OsVersion();
  message.plSdkVersion = PlimsaSDK::VERSION;
  message.subMessages = std::move(batch);
  return message;
}

engine::Routine TrackingManager::SendingEvent(Lane lane, std::vector<TrackingEvent> batch) {
  // Reads gameInfo unchecked; StartSendingEvents has tested it before the first batch.
  std::string url = DecodedBase() + (lane.xPromo ? std::string(xPromoEndpoint) : gameInfo->trackingEventAPI);
  // MakeMessage gets a copy, because the failure case below still needs the batch.
  std::string body = GetBodyRawFromSerializeClass(MakeMessage(batch));
  Logger::Info("[TrackingMgr]Data Send: " + body, Logger::TAG);
  platform::http::Request request = GetRequest(url, "POST", gameInfo->plimsaToken, body, EVENT_TIMEOUT_SECONDS);
  SendRequest(request);
  co_await UntilDone(request);
  switch (ClassifyRequest(request)) {
    case RequestOutcome::Failure: {
      Logger::Error(FaultText(request), Logger::TAG);
      std::deque<TrackingEvent>& events = lane.xPromo ? xPromoQueue : *queue;
      // Retried events land behind newer ones: with 6 and 7 waiting, a failed 1 to 5 gives 6, 7,
      // 1, 2, 3, 4, 5.
      events.insert(events.end(), batch.begin(), batch.end());
      // Trimming is from the front, whatever the event times: 2998 waiting plus 5 returned makes
      // 3003, so the first three go. The cross-promotion queue is not trimmed.
      if (!lane.xPromo)
        while (events.size() > MAX_QUEUE) events.pop_front();
      break;
    }
    case RequestOutcome::Success: Logger::Info("Send Event successful", Logger::TAG); break;
    case RequestOutcome::OtherStatus:
      Logger::Warning("Server response with code : " + std::to_string(request.ResponseCode()), Logger::TAG);
      break;
  }
}

void TrackingManager::SendImpressionBody(std::string bodyJson) {
  if (!gameInfo) {
    Logger::Error("Tracking: no settings yet (Initialize was not called); an impression report is dropped", Logger::TAG);
    return;
  }
  if (!PlimsaSDK::IsInternetConnected()) {
    Logger::Info(std::string("offline: an impression report waits for the network (") + impressionURL + ")",
                 Logger::TAG);
    heldImpressions->push_back(std::move(bodyJson));
    return;
  }
  // Address and token are passed by value, so a later Initialize does not alter a report already
  // under way.
  StartRoutine(SendingImpressionEvent(DecodedBase() + impressionURL, gameInfo->plimsaToken, std::move(bodyJson)));
}

void TrackingManager::SendHeldImpressions() {
  if (!gameInfo || heldImpressions->empty() || !PlimsaSDK::IsInternetConnected()) return;
  std::deque<std::string> held;
  // Emptied before any routine starts, because a routine that finds the network gone appends to
  // heldImpressions, which must not happen while it is being iterated.
  held.swap(*heldImpressions);
  for (std::string& body : held)
    StartRoutine(SendingImpressionEvent(DecodedBase() + impressionURL, gameInfo->plimsaToken, std::move(body)));
}

void TrackingManager::LogUndeliveredImpressions() const {
  auto report = [](const std::string& body, const char* state) {
    Logger::Error(std::string("an impression report ") + state + " at exit is dropped (" + impressionURL + "): " + body,
                  Logger::TAG);
  };
  for (const auto& running : *runningImpressions) report(running.second, "still in flight");
  for (const std::string& body : *heldImpressions) report(body, "held offline");
}

engine::Routine TrackingManager::SendingImpressionEvent(std::string url, std::string token, std::string body) {
  std::shared_ptr<int> pending = pendingImpressions;
  std::shared_ptr<std::map<std::uint64_t, std::string>> running = runningImpressions;
  // The serial keeps reports with identical bodies apart in the map.
  const std::uint64_t serial = nextImpressionSerial++;
  running->emplace(serial, body);
  ++*pending;
  // Also when the routine is stopped early: the report is then no longer running.
  struct Done {
    std::shared_ptr<int> pending;
    std::shared_ptr<std::map<std::uint64_t, std::string>> running;
    std::uint64_t serial;
    ~Done() {
      --*pending;
      running->erase(serial);
    }
  } done{pending, running, serial};
  // Failure and OtherStatus only leave the switch, so the next attempt follows without a pause.
  // After the third the routine ends and the report is gone.
  for (int attempt = 0; attempt < IMPRESSION_ATTEMPTS; ++attempt) {
    if (!PlimsaSDK::IsInternetConnected()) {
      Logger::Info(std::string("offline: an impression report waits for the network (") + impressionURL + ")",
                   Logger::TAG);
      // Moving the body is fine as the routine ends here. Done then removes the running entry,
      // leaving the report only in the held list; when restarted it has three attempts again.
      heldImpressions->push_back(std::move(body));
      co_return;
    }
    platform::http::Request request = GetRequest(url, "POST", token, body, IMPRESSION_TIMEOUT_SECONDS);
    SendRequest(request);
    co_await UntilDone(request);
    switch (ClassifyRequest(request)) {
      case RequestOutcome::Success: Logger::Info("Sending Impression Successful", Logger::TAG); co_return;
      case RequestOutcome::Failure: Logger::Error(FaultText(request), Logger::TAG); break;
      case RequestOutcome::OtherStatus:
        Logger::Warning("Server response with code : " + std::to_string(request.ResponseCode()) + " (" +
                            platform::http::UrlForLog(url) + ")",
                        Logger::TAG);
        break;
    }
  }
}

}  // namespace Plimsa::SDK
