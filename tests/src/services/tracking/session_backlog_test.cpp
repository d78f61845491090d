// The session id across pauses, and the backlog kept in "tracking.bin".

#include "tests/src/services/tracking/tracking_test_env.h"

// Drives the tracking manager through pause, resume, quit and relaunch, checking when its session
// id changes and which queued events the next launch finds. Time is the fixture's own clock, so a
// pause lasts as long as a test adds to it. Relaunch() destroys the manager and the next Manager()
// call sets up a fresh one that reads the file, so stored data must be in place before that call.
class TrackingSession : public TrackingTest {};

TEST_F(TrackingSession, AResumeAfterMoreThanAMinuteStartsANewSession) {
  struct Case {
    int pausedSeconds;
    bool newSession;
  };
  // The limit is exclusive: 60 s keeps the id, 61 s replaces it. The rows share one manager, so
  // each starts from the id the row before left.
  for (const Case& c : std::vector<Case>{{1, false}, {59, false}, {60, false}, {61, true}, {3600, true}}) {
    SCOPED_TRACE(std::to_string(c.pausedSeconds) + " s paused");
    TrackingManager& manager = Manager();
    std::string before = manager.SessionId();
    world.SendApplicationPause(true);
    now += std::chrono::seconds(c.pausedSeconds);
    world.SendApplicationPause(false);
    EXPECT_EQ(manager.SessionId() != before, c.newSession);
    EXPECT_TRUE(platform::sdk::IsUuidText(manager.SessionId()));
    manager.SendEvent("open", "", "");
    EXPECT_EQ(manager.Queue().back().id, manager.SessionId());
  }
}

TEST_F(TrackingSession, TheConfigurationIdComesFromTheStoreUntilOneIsSet) {
  EXPECT_EQ(Manager().CfgId(), "localConfig");
  Relaunch();
  OfflineData::SetString("CFGID", "from-store");
  EXPECT_EQ(Manager().CfgId(), "from-store");
  Manager().SetCFGID("set");
  // Manager() runs Initialize() again here, and the id that was set still wins over the stored
  // one.
  EXPECT_EQ(Manager().CfgId(), "set");
}

class TrackingBacklog : public TrackingTest {};

TEST_F(TrackingBacklog, SurvivesAPauseAndARestartOldestFirst) {
  TrackingManager& first = Manager();
  Queue(first, 7);
  // A copy, because Relaunch() destroys the manager that `first` refers to.
  std::vector<TrackingEvent> queued(first.Queue().begin(), first.Queue().end());
  world.SendApplicationPause(true);
  ASSERT_TRUE(Utils::IsSaveFileExist(TrackingManager::TRACKING_SAVE));

  // Nothing sets a player id in the game: the restored events stay queued
  // and are stored again at the next pause.
  Relaunch();
  std::vector<TrackingEvent> restored(Manager().Queue().begin(), Manager().Queue().end());
  EXPECT_EQ(restored, queued);
  world.SendApplicationPause(true);
  Relaunch();
  EXPECT_EQ(Names(Manager().Queue()), Numbered(0, 7));

  // Once they are sent, a pause with an empty queue deletes the file.
  Manager().SetPLUID("player-1");
  // An empty queue alone is not enough: the last request must have finished too.
  ASSERT_TRUE(StepUntil([&] { return Manager().Queue().empty() && !Manager().IsSendingEvent(); }));
  EXPECT_EQ(SentNames(), Numbered(0, 7));
  world.SendApplicationPause(true);
  EXPECT_FALSE(Utils::IsSaveFileExist(TrackingManager::TRACKING_SAVE));
}

TEST_F(TrackingBacklog, QuittingStoresTheQueueToo) {
  Queue(Manager(), 2);
  world.Shutdown();
  auto stored = Utils::LoadFile<std::vector<TrackingEvent>>(TrackingManager::TRACKING_SAVE);
  // Names() takes a deque, so the loaded vector is copied into one.
  EXPECT_EQ(Names({stored.begin(), stored.end()}), Numbered(0, 2));
}

TEST_F(TrackingBacklog, ADamagedBacklogReadsAsEmptyWithOneLogLine) {
  Queue(Manager(), 7);
  world.SendApplicationPause(true);
  std::string good = *platform::fs::ReadFile(*Utils::GetSaveFilePath(TrackingManager::TRACKING_SAVE));

  struct Case {
    const char* why;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"truncated", good.substr(0, good.size() / 2)},
      {"cut after one byte", good.substr(0, 1)},
      {"empty", ""},
      {"not the serialiser's bytes", "{\"type\": \"List<Plimsa.SDK.TrackingEvent>\"}"},
      {"another record type", Utils::ConvertSerializeObjectToByteArray(std::string("hello"))},
      {"a list of another record",
       Utils::ConvertSerializeObjectToByteArray(std::vector<Plimsa::GameConfig>{Plimsa::GameConfig{}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // The old manager goes before the bytes are written, so nothing it does on its way out can
    // replace them.
    Relaunch();
    ASSERT_TRUE(platform::fs::WriteFileAtomic(*Utils::GetSaveFilePath(TrackingManager::TRACKING_SAVE), c.bytes));
    // Cleared for each row, so the count below covers this launch alone.
    log.Clear();

    TrackingManager& manager = Manager();
    EXPECT_TRUE(manager.Queue().empty());
    EXPECT_EQ(log.Count("[Plimsa][TrackingEvents]: tracking.bin is unreadable"), 1);

    // The next pause replaces the damaged file with the queue of this launch.
    manager.SendEvent("after", "", "");
    world.SendApplicationPause(true);
    Relaunch();
    EXPECT_EQ(Names(Manager().Queue()), std::vector<std::string>{"after"});
  }
}
