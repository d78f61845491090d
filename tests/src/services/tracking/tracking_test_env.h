#pragma once
// The tracking tests' fixture: the services fixture with the three tracking
// endpoints, a local clock the test advances, a recording social SDK, and
// helpers that read what the back-end received.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "src/services/tracking/tracking.h"
#include "tests/src/services/services_test_env.h"

using Plimsa::SDK::TrackingEvent;
using Plimsa::SDK::TrackingManager;

class TrackingTest : public ServicesTest {
 protected:
  TrackingTest() {
    for (const char* endpoint : {"tracking/event", "tracking/xpromo", "tracking/impression"})
      content["endpoints"][endpoint] = {{"token", "plimsaToken"}, {"answer", {{"message", "ok"}}}};
    WriteContent();
    gameInfo.trackingEventAPI = "tracking/event";
    gameInfo.buildVersion = "1.2.0";
    gameInfo.buildNumber = "45";
    now = std::chrono::system_clock::now();
    TrackingManager::SetClock([this] { return now; });
    social = std::make_shared<Plimsa::SDK::RecordingSocialSdk>();
    Plimsa::SDK::SetSocialSdk(social);
  }

  ~TrackingTest() override {
    TrackingManager::SetClock({});
    Plimsa::SDK::SetSocialSdk(nullptr);
  }

  // The manager of this launch, initialised with the fixture's settings.
  TrackingManager& Manager() {
    TrackingManager* manager = TrackingManager::Instance();
    manager->Initialize(gameInfo);
    return *manager;
  }

  // Ends this launch's manager, as quitting the process would, so the next
  // Manager() is a fresh one that reads the stored backlog again.
  void Relaunch() {
    engine::DestroyImmediate(TrackingManager::Instance()->GetGameObject());
  }

  // Steps seconds of game time at 0.02 s a frame (real time only for the network).
  void StepSeconds(double seconds) {
    for (int frame = 0; frame < static_cast<int>(seconds / 0.02 + 0.5); ++frame) {
      world.Step(0.02);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }

  // The number of events in each batch the endpoint received, in order.
  std::vector<int> BatchSizes(const std::string& endpoint = "tracking/event") const {
    std::vector<int> sizes;
    for (const auto& t : server.Tracked(endpoint)) sizes.push_back(static_cast<int>(t.body["subMessages"].size()));
    return sizes;
  }

  // The event names the endpoint received, in order.
  std::vector<std::string> SentNames(const std::string& endpoint = "tracking/event") const {
    std::vector<std::string> names;
    for (const auto& t : server.Tracked(endpoint))
      for (const auto& e : t.body["subMessages"]) names.push_back(e["eventName"].get<std::string>());
    return names;
  }

  static std::vector<std::string> Names(const std::deque<TrackingEvent>& events) {
    std::vector<std::string> names;
    for (const auto& e : events) names.push_back(e.eventName);
    return names;
  }

  // "e0", "e1", ... for count events queued in order.
  static std::vector<std::string> Numbered(int first, int count) {
    std::vector<std::string> names;
    for (int i = first; i < first + count; ++i) names.push_back("e" + std::to_string(i));
    return names;
  }

  void Queue(TrackingManager& manager, int count, int first = 0) {
    for (int i = first; i < first + count; ++i) manager.SendEvent("e" + std::to_string(i), "", "Level_1");
  }

  Utils::DateTime now;
  std::shared_ptr<Plimsa::SDK::RecordingSocialSdk> social;
};
