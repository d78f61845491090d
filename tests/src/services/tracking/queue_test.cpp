// The two queues: batching, the countdown, the cap, the send loop's
// failures, and what a batch carries.

#include "tests/src/services/tracking/tracking_test_env.h"

class TrackingQueue : public TrackingTest {};

// Runs in simulated time with real HTTP behind it. A full batch of five leaves at once, a smaller
// number waits for the countdown of about ten seconds, and a send loop already running also takes
// what has been queued meanwhile.
TEST_F(TrackingQueue, BatchesOfUpToFiveAfterFiveEventsOrTheCountdown) {
  struct Case {
    int events;
    bool countingDown;                 // right after queueing
    std::vector<int> beforeCountdown;  // batches sent within the first 9.9 s
    std::vector<int> after;            // batches sent once everything settled
  };
  // Four events are still waiting at 9.9 s and leave as one batch afterwards. Five fill a batch,
  // so no countdown starts. Twelve leave as 5, 5 and 2 well before a countdown could end.
  const std::vector<Case> cases = {
      {4, true, {}, {4}},
      {5, false, {5}, {5}},
      // Events 6 to 9 arrive while the first batch is out and start a
      // countdown of their own; the running loop takes them first.
      {12, true, {5, 5, 2}, {5, 5, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.events) + " events");
    server.ClearRequests();
    Relaunch();
    TrackingManager& manager = Manager();
    // Without a player id nothing is sent, so it has to be set before the events are queued.
    manager.SetPLUID("player-1");
    Queue(manager, c.events);
    EXPECT_EQ(manager.IsCountingDown(), c.countingDown);

    // Batches one second apart: the twelve are out in about two seconds.
    std::vector<double> sentAt;
    double elapsed = 0;
    while (elapsed < 9.9) {
      world.Step(0.02);
      elapsed += 0.02;
      // Each step moves the world by 0.02 s but takes little real time; the short sleep lets the
      // server answer. The 9.9 s are about 495 steps, roughly a quarter of a second of sleep in
      // all.
      std::this_thread::sleep_for(std::chrono::microseconds(500));
      while (sentAt.size() < server.Tracked("tracking/event").size()) sentAt.push_back(elapsed);
    }
    EXPECT_EQ(BatchSizes(), c.beforeCountdown);
    // A gap needs two batches, so only the case with twelve events is checked here. The times are
    // world seconds, and the upper bound leaves room for the answer to arrive.
    for (std::size_t i = 1; i < sentAt.size(); ++i) {
      EXPECT_GE(sentAt[i] - sentAt[i - 1], 1.0) << "batch " << i;
      EXPECT_LT(sentAt[i] - sentAt[i - 1], 3.0) << "batch " << i;
    }

    // An empty queue is not enough: the last batch may still be waiting for its answer, and a
    // failure would put its events back.
    ASSERT_TRUE(StepUntil([&] { return manager.Queue().empty() && !manager.IsSendingEvent() && !manager.IsCountingDown(); }));
    StepSeconds(0.5);
    EXPECT_EQ(BatchSizes(), c.after);
    // Compares the names in order, so a lost, doubled or reordered event fails even when the batch
    // sizes are right.
    EXPECT_EQ(SentNames(), Numbered(0, c.events));
  }
}

TEST_F(TrackingQueue, AFifthEventSendsAtOnceAndCancelsTheCountdown) {
  TrackingManager& manager = Manager();
  manager.SetPLUID("player-1");
  Queue(manager, 4);
  StepSeconds(5);
  EXPECT_TRUE(manager.IsCountingDown());
  EXPECT_TRUE(server.Tracked().empty());

  Queue(manager, 1, 4);
  EXPECT_FALSE(manager.IsCountingDown());
  // The limit of 2 is shorter than what was left of the countdown, so only an immediate send can
  // meet it.
  ASSERT_TRUE(StepUntil([&] { return !server.Tracked().empty(); }, 2));
  StepSeconds(11);  // past the moment the cancelled countdown would have ended
  EXPECT_EQ(BatchSizes(), std::vector<int>{5});
}

// The cap drops from the front. Of 3010 events, e0 to e9 go and e10 to e3009 stay; exactly 3000
// still lose nothing, and one more costs e0.
TEST_F(TrackingQueue, TheGeneralQueueKeepsTheNewestThreeThousand) {
  struct Case {
    int queued;
    std::size_t kept;
    std::string oldest;
  };
  const std::vector<Case> cases = {{2999, 2999, "e0"}, {3000, 3000, "e0"}, {3001, 3000, "e1"}, {3010, 3000, "e10"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.queued);
    Relaunch();
    TrackingManager& manager = Manager();  // no player id: nothing leaves
    Queue(manager, c.queued);
    ASSERT_EQ(manager.Queue().size(), c.kept);
    EXPECT_EQ(manager.Queue().front().eventName, c.oldest);
    EXPECT_EQ(manager.Queue().back().eventName, "e" + std::to_string(c.queued - 1));
  }
}

TEST_F(TrackingQueue, WithoutAPlayerIdAForcedCheckSendsNothing) {
  TrackingManager& manager = Manager();
  Queue(manager, 3);
  manager.StartCheckSendEvents(true);
  // Longer than a countdown, so neither the forced check nor a countdown running out may send or
  // lose any of the three.
  StepSeconds(12);
  EXPECT_TRUE(log.Contains("[Plimsa]Don't have plUID"));
  EXPECT_FALSE(manager.IsSendingEvent());
  EXPECT_EQ(manager.Queue().size(), 3u);
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(TrackingQueue, AFailedBatchGoesToTheTailAndAnotherStatusIsDropped) {
  struct Case {
    const char* why;
    nlohmann::json fault;
    std::vector<int> statuses;
    std::vector<std::string> delivered;  // names in the batches answered 200
  };
  // On a failure e0 to e4 go behind e5 and e6, so the next batches are e5, e6, e0, e1, e2 and then
  // e3, e4. A 204 is no failure, so its five events are not queued again and only e5 and e6
  // follow. The server notes a dropped answer as status 0.
  const std::vector<Case> cases = {
      {"500 once", {{"status", 500}, {"times", 1}}, {500, 200, 200}, {"e5", "e6", "e0", "e1", "e2", "e3", "e4"}},
      {"a lost answer once", {{"drop", true}, {"times", 1}}, {0, 200, 200}, {"e5", "e6", "e0", "e1", "e2", "e3", "e4"}},
      {"204 (not a failure)", {{"status", 204}, {"times", 1}}, {204, 200}, {"e5", "e6"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    server.ClearRequests();
    SetFault("endpoints", "tracking/event", c.fault);
    Relaunch();
    TrackingManager& manager = Manager();
    Queue(manager, 7);  // five go at once, two wait in the queue
    // Setting the id last releases the queue with all seven events in it, which fixes what the
    // first batch contains.
    manager.SetPLUID("player-1");
    ASSERT_TRUE(StepUntil([&] { return manager.Queue().empty() && !manager.IsSendingEvent(); }));

    std::vector<int> statuses;
    std::vector<std::string> delivered;
    for (const auto& t : server.Tracked("tracking/event")) {
      statuses.push_back(t.status);
      if (t.status == 200)
        for (const auto& e : t.body["subMessages"]) delivered.push_back(e["eventName"].get<std::string>());
    }
    EXPECT_EQ(statuses, c.statuses);
    EXPECT_EQ(delivered, c.delivered);
  }
  // The log is not cleared between the cases, so these lines may come from any of them.
  EXPECT_TRUE(log.Contains("500 - Send event Error: "));
  EXPECT_TRUE(log.Contains("tracking/event"));
  EXPECT_TRUE(log.Contains("[Plimsa]Server response with code : 204"));
}

TEST_F(TrackingQueue, OfflineTheEventsWaitForTheNextTrigger) {
  TrackingManager& manager = Manager();
  platform::sdk::Device::SetNetworkReachable(false);
  Queue(manager, 2);
  // The id would normally let the events go, but offline the attempt ends with a log line and both
  // stay queued.
  manager.SetPLUID("player-1");
  StepSeconds(0.5);
  EXPECT_TRUE(log.Contains("[Plimsa]Cannot send event when you're offline"));
  EXPECT_FALSE(manager.IsSendingEvent());
  EXPECT_EQ(manager.Queue().size(), 2u);

  platform::sdk::Device::SetNetworkReachable(true);
  // Going to the background and back is the trigger that sends them, in their original order.
  world.SendApplicationPause(true);
  world.SendApplicationPause(false);
  ASSERT_TRUE(StepUntil([&] { return !server.Tracked().empty(); }));
  EXPECT_EQ(SentNames(), Numbered(0, 2));
}

TEST_F(TrackingQueue, CrossPromotionEventsGoToTheirOwnEndpoint) {
  TrackingManager& manager = Manager();
  manager.SetPLUID("player-1");
  // Six events show that the same batch size applies here: five leave together and the sixth
  // follows by itself. The general queue must stay untouched.
  for (int i = 0; i < 6; ++i) manager.SendCrossPromoEvent("x" + std::to_string(i), "campaign", "");
  EXPECT_TRUE(manager.Queue().empty());
  ASSERT_TRUE(StepUntil([&] { return manager.XPromoQueue().empty() && !manager.IsSendingXpromoEvent(); }));
  EXPECT_EQ(BatchSizes("tracking/xpromo"), (std::vector<int>{5, 1}));
  EXPECT_TRUE(server.Tracked("tracking/event").empty());

  // Never stored: a pause leaves no backlog behind.
  manager.SendCrossPromoEvent("x6", "", "");
  world.SendApplicationPause(true);
  EXPECT_FALSE(Utils::IsSaveFileExist(TrackingManager::TRACKING_SAVE));
}

TEST_F(TrackingQueue, ABatchCarriesTheDeviceAndEachEventItsSessionAndVersion) {
  // Stored before the manager is first asked for, so that it finds this id as its starting value.
  OfflineData::SetString("CFGID", "stored-config");
  TrackingManager& manager = Manager();
  manager.SetPLUID("player-1");
  manager.SendEvent("completed_level", "3", "Sandwich_1");
  // Changes the id between two events. The first keeps stored-config although it is sent later, so
  // the id is fixed when the event is queued, not when the batch leaves.
  manager.SetCFGID("cfg-2");
  manager.SendEvent("open", "", "");
  // Two events are too few for a batch; the forced check sends them without waiting for the
  // countdown.
  manager.StartCheckSendEvents(true);
  ASSERT_TRUE(StepUntil([&] { return !server.Tracked().empty(); }));

  // ordered_json keeps the fields as they were sent; the plain json type would sort them and hide
  // a change of order.
  auto body = nlohmann::ordered_json::parse(server.Requests().back().body);
  std::vector<std::string> keys;
  for (const auto& [key, value] : body.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"bundleId", "country", "device", "platform", "plUid", "osVersion",
                                            "plSdkVersion", "subMessages"}));
  EXPECT_EQ(body["plSdkVersion"], "0.7.9_sub");
  EXPECT_EQ(body["platform"], "Android");
  EXPECT_EQ(body["plUid"], Plimsa::SDK::DeviceInfo::Instance().PLUID());
  EXPECT_EQ(server.Requests().back().tokenName, "plimsaToken");

  const auto& first = body["subMessages"][0];
  keys.clear();
  for (const auto& [key, value] : first.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"eventName", "value", "timeInMs", "id", "cfgId", "appVersion", "level"}));
  EXPECT_EQ(first["value"], "3");
  EXPECT_EQ(first["level"], "Sandwich_1");
  EXPECT_EQ(first["appVersion"], "1.2.0-45");
  EXPECT_EQ(first["id"], manager.SessionId());
  EXPECT_TRUE(platform::sdk::IsUuidText(manager.SessionId()));
  EXPECT_EQ(first["cfgId"], "stored-config");
  EXPECT_EQ(body["subMessages"][1]["cfgId"], "cfg-2");
  // The two times are taken at different moments, so they may differ by up to a minute, 60000 ms.
  EXPECT_NEAR(static_cast<double>(first["timeInMs"].get<std::int64_t>()), static_cast<double>(Utils::GetTimeStamp()),
              60000.0);
}
