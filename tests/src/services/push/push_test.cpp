// Push registration against the development back-end, the push stand-in's
// deliveries (from this machine and from the back-end's push service), the
// console command and the reminder's scheduling.

#include "platform/console/console.h"
#include "platform/http/http.h"
#include "src/core/events/events.h"
#include "src/core/progression/progression.h"
#include "src/services/push/push.h"
#include "tests/src/services/services_test_env.h"

using Plimsa::SDK::LocalNotificationPL;
using Plimsa::SDK::PushMgr;
using platform::sdk::PushMessaging;

namespace {

// Stands in for the content's listener that starts the push manager.
class StartsPush : public EventReceiver<std::monostate> {
 public:
  void OnEventRaised(const std::monostate&) override {
    // The manager is looked up when the event is raised, not when the listener is made, and
    // nothing happens while there is none.
    if (PushMgr* push = PushMgr::Instance()) push->OnInitializePushMessenger();
  }
};

// Keeps the bodies in order of arrival. Tests compare the whole list, so a repeated, missing or
// misplaced delivery shows up.
class Bodies : public EventReceiver<std::string> {
 public:
  void OnEventRaised(const std::string& body) override { received.push_back(body); }
  std::vector<std::string> received;
};

}  // namespace

class PushTest : public ServicesTest {
 protected:
  PushTest() {
    PushMessaging::Reset();
    // The registration endpoint is not part of the base content; it has to be added and written
    // before a test registers.
    content["endpoints"]["player/push/registration"] = {{"token", "plimsaToken_android"}, {"answer", {{"message", "ok"}}}};
    WriteContent();
    push = engine::GameObject::Create("PushMgr")->AddComponent<PushMgr>();
  }
  ~PushTest() override { PushMessaging::Reset(); }

  int Registrations() const { return server.Count("/player/push/registration"); }
  nlohmann::ordered_json LastRegistration() const {
    const std::vector<devserver::SeenRequest> seen = server.Requests();
    // Searches from the end, so the newest registration wins; without one the result is a null
    // value. The ordered type keeps the fields as they were sent, where plain nlohmann::json would
    // sort them by name.
    for (auto it = seen.rbegin(); it != seen.rend(); ++it)
      if (it->path == "/player/push/registration") return nlohmann::ordered_json::parse(it->body);
    return {};
  }

  PushMgr* push = nullptr;
};

TEST_F(PushTest, RegistrationStartsOnlyOnceEnoughLevelsArePlayed) {
  // Levels from earlier runs and from this run add up: with a minimum of 3, 1 + 2 registers and 1
  // + 1 does not. The last row stops at 2 + 3 = 5, far below 15.
  struct Case {
    int minLevel;
    int alreadyPlayed;  // of five levels
    int nextLevels;     // levels finished in this run
    bool registers;
  };
  const std::vector<Case> cases = {
      {3, 1, 1, false}, {3, 1, 2, true}, {3, 0, 3, true}, {3, 0, 2, false}, {1, 0, 1, true}, {15, 2, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("min " + std::to_string(c.minLevel) + ", played " + std::to_string(c.alreadyPlayed) + " + " +
                 std::to_string(c.nextLevels));
    engine::DestroyImmediate(push->GetGameObject());
    PushMessaging::Reset();
    server.ClearRequests();
    push = engine::GameObject::Create("PushMgr")->AddComponent<PushMgr>();
    push->SetupInfo(gameInfo, "player-1");
    auto* channel = static_cast<BasicEvent*>(world.Assets().Add("Events/InitPush", std::make_unique<BasicEvent>()));
    // This closes the chain under test: GameApplication raises InitPushEvent, StartsPush hears it
    // and calls OnInitializePushMessenger on the manager.
    channel->RegisterListener(push->GetGameObject()->AddComponent<StartsPush>());
    auto* app = engine::GameObject::Create("GameApplication")->AddComponent<GameApplication>();
    app->InitPushEvent = channel;
    app->PushNotificationMinLevel = c.minLevel;
    const std::vector<std::string> levels = {"A_1", "B_1", "C_1", "D_1", "E_1"};
    // Earlier progress is kept as hashes of level names. They are put in before the level list is
    // generated, as they would be when a player returns with saved progress.
    for (int i = 0; i < c.alreadyPlayed; ++i) app->savedLevelHashes.insert(LevelHash::Of(levels[std::size_t(i)]));
    app->GenerateLevelList(levels);
    for (int i = 0; i < c.nextLevels; ++i) app->NextLevel();

    EXPECT_EQ(push->IsInitCall(), c.registers);
    // A registration can be waited for, but its absence cannot. The other branch therefore runs
    // frames for 0.1 s with a condition that stays false, giving an unwanted request time to show.
    if (c.registers) EXPECT_TRUE(StepUntil([this] { return push->IsRegistrationDone(); }));
    else StepUntil([] { return false; }, 0.1);
    EXPECT_EQ(Registrations(), c.registers ? 1 : 0);
    // The next row makes its own GameApplication; this one must not stay behind with its listener
    // channel and level count.
    engine::DestroyImmediate(app->GetGameObject());
  }
}

TEST_F(PushTest, RegistersOnceWithTheFirstPlayerIdAfterTheTokenArrives) {
  // With the token held back, the player id and the start of the messenger come first, and the
  // test decides when the token arrives.
  PushMessaging::SetScript({.withholdToken = true});
  push->SetupInfo(gameInfo, "");
  // Must be ignored: the first call counts even though its id was empty, which the plUid check
  // below confirms.
  push->SetupInfo(gameInfo, "later-id");
  push->OnInitializePushMessenger();
  // A second start must not lead to a second registration once the token is there.
  push->OnInitializePushMessenger();
  StepUntil([] { return false; }, 0.2);
  EXPECT_EQ(Registrations(), 0) << "nothing without a token";

  push->OnTokenReceived("token-abc");
  ASSERT_TRUE(StepUntil([this] { return push->IsRegistrationDone(); }));
  // A token that arrives after the registration does not cause another one, so the body read below
  // still carries token-abc.
  push->OnTokenReceived("token-def");
  StepUntil([] { return false; }, 0.2);

  EXPECT_EQ(Registrations(), 1);
  const nlohmann::ordered_json body = LastRegistration();
  EXPECT_EQ(body["token"], "token-abc");
  EXPECT_EQ(body["platform"], "FCM");
  EXPECT_EQ(body["plUid"], "") << "the first id handed over counts";
  // The lambda is called on the spot and collects the keys as they stand in the body, so the
  // comparison covers their order as well as their names.
  EXPECT_EQ(std::vector<std::string>({"token", "platform", "plUid", "bundleId", "country"}),
            [&body] {
              std::vector<std::string> keys;
              for (auto it = body.begin(); it != body.end(); ++it) keys.push_back(it.key());
              return keys;
            }())
      << "fields in order";
  EXPECT_FALSE(log.Contains("token-abc")) << "the token never reaches the log";
}

TEST_F(PushTest, TheStandInsTokenIsStableForTheInstallation) {
  push->SetupInfo(gameInfo, "p");
  push->OnInitializePushMessenger();
  ASSERT_TRUE(StepUntil([this] { return push->IsRegistrationDone(); }));
  const std::string first = push->Token();
  EXPECT_TRUE(platform::sdk::IsUuidText(first));

  engine::DestroyImmediate(push->GetGameObject());
  PushMessaging::Reset();
  push = engine::GameObject::Create("PushMgr")->AddComponent<PushMgr>();
  push->SetupInfo(gameInfo, "p");
  push->OnInitializePushMessenger();
  ASSERT_TRUE(StepUntil([this] { return push->IsRegistrationDone(); }));
  EXPECT_EQ(push->Token(), first);
}

// Two ways to fail: the dependency check answers with a bad status, or the start itself fails with
// a message. Both must leave a log line and send nothing.
TEST_F(PushTest, AnUnavailableSdkLogsAndNeverRegisters) {
  struct Case {
    PushMessaging::Script script;
    const char* line;
  };
  const std::vector<Case> cases = {
      {{.status = platform::sdk::PushDependencyStatus::UnavailableMissing}, "[PushMgr]Could not resolve all push dependencies: UnavailableMissing"},
      {{.startFailure = std::string("no play services")}, "no play services"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    engine::DestroyImmediate(push->GetGameObject());
    PushMessaging::Reset();
    // Set after the reset, and before OnInitializePushMessenger, which is when the script takes
    // effect.
    PushMessaging::SetScript(c.script);
    push = engine::GameObject::Create("PushMgr")->AddComponent<PushMgr>();
    push->SetupInfo(gameInfo, "p");
    push->OnInitializePushMessenger();
    StepUntil([] { return false; }, 0.2);
    EXPECT_TRUE(log.Contains(c.line));
    EXPECT_EQ(Registrations(), 0);
  }
}

TEST_F(PushTest, MessagesRaiseTheirBodyOnceAndDataOnlyMessagesNothing) {
  auto* channel = static_cast<StringEvent*>(world.Assets().Add("Events/PushMessage", std::make_unique<StringEvent>()));
  auto* bodies = push->GetGameObject()->AddComponent<Bodies>();
  channel->RegisterListener(bodies);
  push->MessageNotifyEvent = channel;
  push->OnInitializePushMessenger();
  world.Step(0.02);  // the SDK answers and the handlers subscribe

  // The notification holds the title "Hi" and the body "T"; the channel gets the body alone.
  PushMessaging::InjectMessage({"console", platform::sdk::PushNotification{"Hi", "T"}});
  // A message without a notification carries data only, so there is no body to raise.
  PushMessaging::InjectMessage({"console", std::nullopt});
  std::filesystem::create_directories(PushMessaging::InboxPath());
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // next frame can look at the inbox.
  std::ofstream(PushMessaging::InboxPath() + "/1.json") << R"({"from": "devserver", "title": "Cake", "body": "Fresh out"})";
  std::ofstream(PushMessaging::InboxPath() + "/2.json") << "not json";
  // The inbox is looked at once a second.
  StepUntil([bodies] { return bodies->received.size() >= 2; }, 3);
  StepUntil([] { return false; }, 0.1);

  EXPECT_EQ(bodies->received, (std::vector<std::string>{"T", "Fresh out"}));
  EXPECT_TRUE(log.Contains("[OnMessageReceived]"));
  EXPECT_FALSE(std::filesystem::exists(PushMessaging::InboxPath() + "/1.json")) << "delivered once";
  // A file that cannot be parsed is renamed, which keeps it for inspection but stops it from being
  // read as a message again.
  EXPECT_TRUE(std::filesystem::exists(PushMessaging::InboxPath() + "/2.json.rejected"));
}

// A registered device whose messages reach a channel, polling the
// back-end's push service every frame.
class PushServiceTest : public PushTest {
 protected:
  void SetUp() override {
    // Has to be set before the messenger starts below.
    PushMessaging::SetScript({.servicePollSeconds = 0});
    auto* channel = static_cast<StringEvent*>(world.Assets().Add("Events/PushMessage", std::make_unique<StringEvent>()));
    bodies = push->GetGameObject()->AddComponent<Bodies>();
    channel->RegisterListener(bodies);
    // The channel is connected before registration, so no message can arrive while nobody listens.
    push->MessageNotifyEvent = channel;
    push->SetupInfo(gameInfo, "player-1");
    push->OnInitializePushMessenger();
    // Inject needs the token, which is there once registration is done. A fatal failure in SetUp
    // makes GoogleTest skip the test body.
    ASSERT_TRUE(StepUntil([this] { return push->IsRegistrationDone(); }));
  }

  // A POST over HTTP, answered.
  platform::http::Request Post(const std::string& path, const std::string& body) {
    platform::http::Request request("POST", Url(path));
    request.SetHeader("Content-Type", "application/json");
    request.SetBody(body);
    request.SetTimeoutSeconds(5);
    platform::http::Client client;
    platform::http::PerformBlocking(request, client);
    // The request carries its own answer: callers read the status and the text from the returned
    // object.
    return request;
  }
  // POST /devserver/push; the status answered.
  long Inject(const std::string& body) { return Post("devserver/push", body).ResponseCode(); }
  // Wraps a message in an envelope with this device's token. The text overload sends its body
  // untouched, which is what the tests with broken bodies need.
  long Inject(const nlohmann::json& message) { return Inject(nlohmann::json{{"token", push->Token()}, {"message", message}}.dump()); }

  // Frames until count bodies arrived, then a little more so that a second delivery would show.
  void Receive(std::size_t count) {
    // Running out of time is not a failure here; the caller's check of the received bodies reports
    // it. Receive(0) is met at once and just runs the extra 0.3 s.
    StepUntil([&] { return bodies->received.size() >= count; }, 5);
    StepUntil([] { return false; }, 0.3);
  }

  Bodies* bodies = nullptr;
};

TEST_F(PushServiceTest, AMessageInjectedAtTheBackEndReachesTheChannelOnce) {
  // 202 means accepted, not delivered: the message waits at the back-end until the device polls
  // for it.
  EXPECT_EQ(Inject({{"from", "devserver"}, {"title", "Treats"}, {"body", "A gift is waiting"}}), 202);
  Receive(1);
  EXPECT_EQ(bodies->received, std::vector<std::string>{"A gift is waiting"});
  // More than two polls means there were further chances to hand out the same message again, so
  // the single body above says something.
  EXPECT_GT(server.Count("/devserver/push/poll"), 2) << "the device went on polling, and nothing came twice";
  EXPECT_FALSE(log.Contains(push->Token())) << "the token never reaches the log";
}

TEST_F(PushServiceTest, TheBackEndRefusesWhatItCannotDeliver) {
  struct Case {
    const char* why;
    std::string body;
    long status;
  };
  // A well-formed request for an unknown token gets 404, a badly formed one 400. The row without a
  // message uses the real token, so that the missing message is the sole reason for the refusal.
  const std::vector<Case> cases = {
      {"a token no device registered", R"({"token": "not-registered", "message": {"body": "x"}})", 404},
      {"no token", R"({"message": {"body": "x"}})", 400},
      {"a token that is not text", R"({"token": 7, "message": {"body": "x"}})", 400},
      {"no message", nlohmann::json{{"token", push->Token()}}.dump(), 400},
      {"not JSON", "{token", 400},
  };
  for (const Case& c : cases) EXPECT_EQ(Inject(c.body), c.status) << c.why;
  // A device that polls before its registration arrived simply has nothing yet.
  platform::http::Request early = Post("devserver/push/poll", R"({"token": "not-registered-yet"})");
  // Polling with an unknown token is answered with an empty list, unlike injecting with one, which
  // is refused with 404.
  EXPECT_EQ(early.ResponseCode(), 200);
  EXPECT_EQ(early.Text(), "[]");
  Receive(0);
  EXPECT_TRUE(bodies->received.empty());
}

TEST_F(PushServiceTest, AMalformedMessageIsLoggedAndDroppedAndTheNextOneArrives) {
  // The back-end accepts a message without looking at its fields; the check of "body" takes place
  // on the device, so the status is still 202.
  EXPECT_EQ(Inject(nlohmann::json{{"title", "Cake"}, {"body", 42}}), 202);
  // The explicit json type matters: a bare text would pick the other overload and be sent as the
  // whole request body, without a token.
  EXPECT_EQ(Inject(nlohmann::json("just a text")), 202);
  EXPECT_EQ(Inject(nlohmann::json{{"from", "devserver"}, {"body", "Still fresh"}}), 202);
  Receive(1);
  EXPECT_EQ(bodies->received, std::vector<std::string>{"Still fresh"});
  // One line for the number used as a body and one for the message that is no object. Neither
  // keeps the third message from arriving.
  EXPECT_EQ(log.Count("a message is malformed"), 2);
  EXPECT_TRUE(log.Contains("devserver/push/poll: a message is malformed (\"body\" is not text); dropped"));
}

TEST_F(PushServiceTest, AFailingServiceGetsOneLineAndPollingGoesOn) {
  server.Stop();
  StepUntil([] { return false; }, 0.5);
  // Polls follow the frames here, so half a second holds many failures, and one log line must
  // stand for all of them.
  EXPECT_EQ(log.Count("Push: http://127.0.0.1:"), 1) << "one line for a run of failed polls";
  EXPECT_TRUE(log.Contains("devserver/push/poll"));
}

TEST_F(PushTest, TheConsolesPushCommandDeliversOneMessage) {
  // The debug console gets the command through the application's hook, after the hooks set before.
  int earlier = 0;
  GameApplication::Hooks().registerCommands = [&earlier](platform::console::Console&) { ++earlier; };
  // Start keeps the hook it finds and adds its own command after it, so the earlier hook has to be
  // set before this frame.
  world.Step(0.02);  // PushMgr's Start
  platform::console::Console console;
  ASSERT_TRUE(GameApplication::Hooks().registerCommands);
  GameApplication::Hooks().registerCommands(console);
  // Calling the combined hook ran the earlier one too: the push manager adds to it and does not
  // replace it.
  EXPECT_EQ(earlier, 1);
  ASSERT_TRUE(console.HasCommand("push"));

  auto* channel = static_cast<StringEvent*>(world.Assets().Add("Events/PushMessage", std::make_unique<StringEvent>()));
  auto* bodies = push->GetGameObject()->AddComponent<Bodies>();
  channel->RegisterListener(bodies);
  push->MessageNotifyEvent = channel;
  push->OnInitializePushMessenger();
  world.Step(0.02);
  // The arguments are joined with single spaces and the quotes are removed, which gives "A free
  // gift inside".
  EXPECT_TRUE(console.Run("push A \"free gift\" inside"));
  EXPECT_FALSE(console.Run("push")) << "the text is required";
  StepUntil([] { return false; }, 0.1);
  EXPECT_EQ(bodies->received, std::vector<std::string>{"A free gift inside"});

  engine::DestroyImmediate(push->GetGameObject());
  // After the manager is destroyed this calls the earlier hook directly; a hook still pointing to
  // the manager would reach a dead object.
  GameApplication::Hooks().registerCommands(console);
  EXPECT_EQ(earlier, 2) << "the earlier hook is back once the push manager is gone";
  // The hooks are static and the lambda refers to a local variable, so it must be gone before the
  // test returns.
  GameApplication::Hooks().registerCommands = {};
}

TEST(LocalNotification, ARemindersShowsWhenDueOnceAndCancelDropsIt) {
  double now = 1000;
  std::vector<std::string> shown;
  // Time stands still unless the test moves it, so due times can be checked to the second without
  // waiting.
  LocalNotificationPL::SetClock([&now] { return now; });
  LocalNotificationPL::SetSender([&shown](const std::string& title, const std::string&) {
    shown.push_back(title);
    return true;
  });
  // Each row acts, moves the clock, then ticks once; shownAfter is the running total. Scheduled at
  // 1000 for 60 s, the reminder is silent at 1059 and shows at 1060, so the due second itself
  // counts.
  struct Step {
    const char* what;
    std::function<void(LocalNotificationPL&)> act;
    double advance;
    std::size_t shownAfter;
  };
  LocalNotificationPL reminder;
  reminder.AlertTitleID = "T1";
  const std::vector<Step> steps = {
      {"scheduled in 60 s", [](LocalNotificationPL& r) { r.ScheduleNotification(60); }, 59, 0},
      {"due", [](LocalNotificationPL&) {}, 1, 1},
      {"not again", [](LocalNotificationPL&) {}, 100, 1},
      {"rescheduled replaces", [](LocalNotificationPL& r) { r.ScheduleNotification(10); r.ScheduleNotification(30); }, 10, 1},
      {"the later one", [](LocalNotificationPL&) {}, 20, 2},
      {"cancelled", [](LocalNotificationPL& r) { r.ScheduleNotification(5); r.CancelNotification(); }, 10, 2},
      {"in the past: at the next tick", [](LocalNotificationPL& r) { r.ScheduleNotification(-5); }, 0, 3},
  };
  // Rescheduling at 1160 sets 1170, then 1190: nothing shows at 1170 and one shows at 1190. At
  // 1200 a delay of -5 gives 1195, which is already past, so the tick shows it without the clock
  // moving.
  for (const Step& s : steps) {
    s.act(reminder);
    now += s.advance;
    reminder.Tick();
    EXPECT_EQ(shown.size(), s.shownAfter) << s.what;
  }
  // Both functions are static and hold references to locals of this test, so they are cleared
  // before those go out of scope.
  LocalNotificationPL::SetClock({});
  LocalNotificationPL::SetSender({});
}

TEST(LocalNotification, NoSessionBusLogsOneLineAndGoesOn) {
  // No bus listens at this path, so connecting fails and Notify has to report it by returning
  // false.
  testsupport::ScopedEnv noBus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
  platform::log::Capture log;
  EXPECT_FALSE(platform::sdk::DesktopNotification::Notify("Doodlewick", "t", "b"));
  EXPECT_FALSE(platform::sdk::DesktopNotification::Notify("Doodlewick", "t", "b"));
  // Two failed calls may not leave two lines; none at all is accepted as well.
  EXPECT_LE(log.Count("Notify: "), 1);
}
