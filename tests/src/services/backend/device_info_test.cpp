// DeviceInfo: the device's facts, the two player ids across launches, and
// the authentication request against the development back-end.

#include "tests/src/services/services_test_env.h"

using namespace Plimsa::SDK;
using platform::log::Level;
using platform::sdk::DevicePlugin;

namespace {

// Looked up on each call, because the tests swap the singleton with ResetInstance and a reference
// kept across that would name the old instance.
DeviceInfo& Device() { return DeviceInfo::Instance(); }

// Lines of one level, in order.
std::vector<std::string> LinesAt(const platform::log::Capture& log, Level level) {
  std::vector<std::string> lines;
  // Matches the level exactly, unlike log.AtLeast, so a test can list the Important lines or the
  // single Warning without lines of other levels mixed in.
  for (const auto& line : log.Lines())
    if (line.level == level) lines.push_back(line.text);
  return lines;
}

}  // namespace

// Leaves Init to each test, since most of them must set a plugin script or reset the instance
// first. The Authentication fixture below calls Init for its tests instead.
class DeviceInfoTest : public ServicesTest {};

// Plays three launches against one OfflineData store. ResetInstance drops the object but not the
// store, so whatever a later launch still knows must have been saved.
TEST_F(DeviceInfoTest, FirstLaunchMakesAnIdAndTheNextReusesIt) {
  int called = 0;
  Device().Init([&called] { ++called; });
  // The callback has run by the time Init returns; no frame has to be stepped for it.
  EXPECT_EQ(called, 1);
  const std::string id = Device().LocalPLUID();
  EXPECT_TRUE(platform::sdk::IsUuidText(id)) << id;
  EXPECT_EQ(OfflineData::GetString("PLUID"), id);
  EXPECT_TRUE(OfflineData::GetBool("NEED_ATHEN"));
  EXPECT_TRUE(Device().ShouldTrackFirstOpen());
  EXPECT_TRUE(Device().ShouldReAuthen());
  EXPECT_EQ(Device().Platform(), "Android");
  EXPECT_FALSE(Device().DeviceModel().empty());
  EXPECT_FALSE(Device().OsVersion().empty());
  EXPECT_EQ(Device().DeveloperDeviceID().size(), 16u);

  Device().Init([&called] { ++called; });
  EXPECT_EQ(called, 1) << "a second Init does not call back again";

  // The next launch: same store, a new instance.
  DeviceInfo::ResetInstance();
  // Init accepts a null callback. The id now comes from the store, so this no longer counts as a
  // first open, while re-authentication stays due because NEED_ATHEN is still true.
  Device().Init(nullptr);
  EXPECT_EQ(Device().LocalPLUID(), id);
  EXPECT_FALSE(Device().ShouldTrackFirstOpen());
  EXPECT_TRUE(Device().ShouldReAuthen());

  // Nothing resets the stored flag but the store itself.
  OfflineData::SetBool("NEED_ATHEN", false);
  // A new instance and a new Init pick up the flag that was just changed in the store.
  DeviceInfo::ResetInstance();
  Device().Init(nullptr);
  EXPECT_FALSE(Device().ShouldReAuthen());
}

// Compares the whole list, so an added, missing or reordered Important line fails the test. The
// country is logged as DE although the plugin answers "de", and the tracking value is 0 because
// there is an advertising id.
TEST_F(DeviceInfoTest, InitLogsEachStepInOrder) {
  DevicePlugin::SetScript({.countryCode = "de", .advertisingId = "ad-1"});
  Device().Init(nullptr);
  EXPECT_EQ(LinesAt(log, Level::Important),
            (std::vector<std::string>{"[DeviceInfo]Start Getting Country", "[DeviceInfo]Getting Country: DE",
                                      "[DeviceInfo]Getting Advertising ID", "[DeviceInfo]Got Advertising ID:ad-1",
                                      "[DeviceInfo]Get limitedAdTrackingInteger",
                                      "[DeviceInfo]Getting limitedAdTrackingInteger:0", "[DeviceInfo]Init Device Done"}));
  EXPECT_TRUE(log.AtLeast(Level::Warning).empty());
}

// A failed plugin call costs one error line and leaves its own value empty; Init still completes
// and the other value is still read. The limited-tracking number is 1 in the cases that end
// without an advertising id, whether the plugin answered with an empty one or failed, and 0 in the
// others.
TEST_F(DeviceInfoTest, HoldsWhatThePluginAnswersAndSurvivesItsFailures) {
  struct Case {
    const char* why;
    DevicePlugin::Script script;
    std::string country;
    std::string advertisingId;
    int limited;
    std::string errorLine;  // "" for none
  };
  const std::vector<Case> cases = {
      {"lower-case country", {.countryCode = "de", .advertisingId = "ad-1"}, "DE", "ad-1", 0, ""},
      {"no advertising id", {.countryCode = "fr", .advertisingId = ""}, "FR", "", 1, ""},
      {"country call fails", {.countryFailure = "no telephony", .advertisingId = "ad-2"}, "", "ad-2", 0,
       "[DeviceInfo]no telephony"},
      {"advertising id call fails", {.countryCode = "JP", .advertisingIdFailure = "no play services"}, "JP", "", 1,
       "[DeviceInfo]no play services"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Init does its work once per instance, so each case needs a new one, and the log is cleared
    // so that an error line belongs to the case being checked.
    DeviceInfo::ResetInstance();
    log.Clear();
    DevicePlugin::SetScript(c.script);
    Device().Init(nullptr);
    std::vector<std::string> errors = log.AtLeast(Level::Error);
    EXPECT_EQ(errors, c.errorLine.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.errorLine});
    EXPECT_TRUE(Device().IsInitialized());
    EXPECT_EQ(Device().AdvertisingID(), c.advertisingId);
    EXPECT_EQ(Device().LimitedAdTrackingInteger(), c.limited);
    // Read after the error lines were collected, because Country() asks the plugin again while the
    // country is empty, and a failure there logs a line of its own.
    EXPECT_EQ(Device().Country(), c.country);
  }
}

// Country() is more than a getter: while it holds nothing it repeats the plugin call. Here that
// gives "" with a logged failure, then BR from "br", and still BR once the plugin would answer
// "it".
TEST_F(DeviceInfoTest, AnEmptyCountryIsAskedForAgain) {
  DevicePlugin::SetScript({.countryFailure = "not yet"});
  Device().Init(nullptr);
  EXPECT_EQ(Device().Country(), "");
  EXPECT_TRUE(log.Contains("[DeviceInfo-country]not yet"));
  DevicePlugin::SetScript({.countryCode = "br"});
  EXPECT_EQ(Device().Country(), "BR");
  DevicePlugin::SetScript({.countryCode = "it"});
  EXPECT_EQ(Device().Country(), "BR") << "kept once known";
}

// PLUID() stays empty until the attribution SDK has both an instance and a start; callers must be
// ready for the empty text before that.
TEST_F(DeviceInfoTest, ThePlayerIdIsTheAttributionSdksOnce) {
  Device().Init(nullptr);
  EXPECT_EQ(Device().PLUID(), "") << "no attribution instance yet";
  platform::sdk::Attribution::CreateInstance();
  EXPECT_EQ(Device().PLUID(), "") << "not started yet";
  platform::sdk::Attribution::Start();
  EXPECT_EQ(Device().PLUID(), platform::sdk::Attribution::UserId());
  // Two separate ids: the local one is made by Init and travels as plUid in the authentication
  // request, the other belongs to the attribution SDK.
  EXPECT_NE(Device().PLUID(), Device().LocalPLUID());
  // Log lines carry the player id from then on.
  Logger::Important("hello", "[Boot]");
  EXPECT_TRUE(log.Contains("[Boot][" + Device().PLUID() + "]hello"));
}

// ---- The authentication request ------------------------------------------------

class Authentication : public ServicesTest {
 protected:
  // The empty advertising id is scripted so that the request body can be predicted. Clearing the
  // log drops Init's lines, so the tests below see the lines of their requests.
  void SetUp() override {
    DevicePlugin::SetScript({.countryCode = "de", .advertisingId = ""});
    Device().Init(nullptr);
    log.Clear();
  }
  // Replaces both the answer and the fault. Leaving out the second argument therefore removes a
  // delay or an error status set earlier in the same test.
  void SetAnswer(nlohmann::json answer, nlohmann::json fault = nullptr) {
    content["endpoints"]["player/auth/v2"]["answer"] = std::move(answer);
    content["endpoints"]["player/auth/v2"]["fault"] = std::move(fault);
    WriteContent();
  }
};

// Checks the request as the server received it, the lines logged around it, and that the running
// flag is down again afterwards.
TEST_F(Authentication, SendsTheDeviceFactsWithTheFirstToken) {
  Run(Device().RequestingPLUID(gameInfo, false));

  auto seen = server.Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].path, "/player/auth/v2");
  EXPECT_EQ(seen[0].tokenName, "plimsaToken");
  EXPECT_EQ(seen[0].contentType, "application/json");
  // An ordered_json, because the body is compared as text: a plain json would sort the keys by
  // name and dump them in another order than the request has.
  nlohmann::ordered_json expected = {
      {"advertisingId", ""},
      {"developerDeviceId", Device().DeveloperDeviceID()},
      {"bundleId", "com.doodlewick.game"},
      {"platform", "Android"},
      {"country", "DE"},
      {"device", Device().DeviceModel()},
      {"osVersion", Device().OsVersion()},
      {"plUid", Device().LocalPLUID()},
      {"facebookId", ""},
  };
  EXPECT_EQ(seen[0].body, expected.dump());
  EXPECT_TRUE(log.Contains(R"([Plimsa]200Authen response - Message: {"pluid":"from-server"})"));
  EXPECT_TRUE(log.Contains("[Plimsa][Authen] Start Request"));
  EXPECT_FALSE(log.Contains(TEST_TOKEN)) << "tokens never reach the log";
  EXPECT_FALSE(Device().IsRequestingPLUID());
}

// The address in gameInfo leads to a port where nothing answers, so the one request the test
// server counts can only have come through the override.
TEST_F(Authentication, AnOverriddenServerReplacesTheDecodedBase) {
  gameInfo.apiURL = Utils::EncodeBase64("http://127.0.0.1:9/");  // nothing there
  // Cuts the last character, the slash, off the server's address. An empty text from
  // OverrideServer means that the address was accepted.
  ASSERT_EQ(Plimsa::GameInfo::OverrideServer(server.BaseUrl().substr(0, server.BaseUrl().size() - 1)), "");
  Run(Device().RequestingPLUID(gameInfo, false));
  EXPECT_EQ(server.Count("/player/auth/v2"), 1);
}

// The key is matched in any mix of cases, but the value must be a text that is not empty, and the
// caller must have forced the request. Otherwise the id stays as it was, both in memory and in the
// store.
TEST_F(Authentication, OnlyAForcedAnswerReplacesTheLocalId) {
  struct Case {
    const char* why;
    nlohmann::json answer;
    bool force;
    std::string expected;  // "" keeps the old id
  };
  const std::vector<Case> cases = {
      {"lower case key", {{"pluid", "server-1"}}, true, "server-1"},
      {"upper case key", {{"PLUID", "server-2"}}, true, "server-2"},
      {"mixed case key", {{"PlUiD", "server-3"}}, true, "server-3"},
      {"other keys beside it", {{"pluid", "server-4"}, {"extra", "x:y"}}, true, "server-4"},
      {"an empty id", {{"pluid", ""}}, true, ""},
      {"no id", {{"message", "ok"}}, true, ""},
      {"an id that is not a text", {{"pluid", 42}}, true, ""},
      {"not forced", {{"pluid", "server-5"}}, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Read anew in each pass, because the cases share one instance. After the fourth case the id
    // is server-4, and the remaining four have to leave it at that.
    const std::string before = Device().LocalPLUID();
    SetAnswer(c.answer);
    Run(Device().RequestingPLUID(gameInfo, c.force));
    const std::string expected = c.expected.empty() ? before : c.expected;
    EXPECT_EQ(Device().LocalPLUID(), expected);
    EXPECT_EQ(OfflineData::GetString("PLUID"), expected);
  }
  // The next request sends the id the server handed out.
  Run(Device().RequestingPLUID(gameInfo, false));
  // The rejected and the unforced answers left no trace: server-4, the last id that was taken
  // over, is what goes out.
  EXPECT_NE(server.Requests().back().body.find(R"("plUid":"server-4")"), std::string::npos);
}

// Three requests are started and two reach the server. The delay of 200 ms keeps the first one
// open while the others start.
TEST_F(Authentication, ASecondUnforcedRequestWhileOneRunsSendsNothing) {
  SetAnswer({{"pluid", "x"}}, {{"delayMs", 200}});
  auto first = engine::StartGlobalRoutine(Device().RequestingPLUID(gameInfo, false));
  auto second = engine::StartGlobalRoutine(Device().RequestingPLUID(gameInfo, false));
  // The refused routine has already ended when StartGlobalRoutine returns, without waiting for a
  // frame or for the first request.
  EXPECT_FALSE(second.IsRunning());
  auto forced = engine::StartGlobalRoutine(Device().RequestingPLUID(gameInfo, true));
  EXPECT_TRUE(forced.IsRunning()) << "a forced one goes out anyway";
  // Waits for both handles, as the running flag is expected to be down only when neither request
  // is left.
  ASSERT_TRUE(StepUntil([&] { return !first.IsRunning() && !forced.IsRunning(); }));
  EXPECT_EQ(server.Count("/player/auth/v2"), 2);
  EXPECT_FALSE(Device().IsRequestingPLUID());
}

// Stopping the routine must lower the running flag as well. If it stayed up, later unforced
// requests would be turned away, as the test above shows, and authentication would be blocked
// until a forced one.
TEST_F(Authentication, AStoppedRequestNoLongerCountsAsRunning) {
  SetAnswer({{"pluid", "x"}}, {{"delayMs", 2000}});
  auto handle = engine::StartGlobalRoutine(Device().RequestingPLUID(gameInfo, false));
  // One short step sends the request; the answer is two seconds away, so the stop hits it in
  // flight.
  world.Step(0.02);
  ASSERT_TRUE(Device().IsRequestingPLUID());
  handle.Stop();
  EXPECT_FALSE(Device().IsRequestingPLUID());

  SetAnswer({{"pluid", "x"}});
  // Unforced on purpose: it gets through only if the stopped request no longer counts.
  Run(Device().RequestingPLUID(gameInfo, false));
  EXPECT_TRUE(log.Contains("[Plimsa]200Authen response"));
}

// Uses forced requests throughout, so an id wrongly taken from a failed answer would show up as a
// changed local id.
TEST_F(Authentication, FailuresAndOtherStatusesAreLoggedAndSwallowed) {
  struct Case {
    const char* why;
    std::function<void()> arrange;
    Level level;
    std::string line;
  };
  // The cases depend on their order, since they change the shared gameInfo. The wrong tokens stay
  // in place until the server error case restores the right one, and the unreachable address comes
  // last because nothing restores it. The number in a line is not a verdict: the dropped
  // connection is logged with 200 and is still an error.
  const std::vector<Case> cases = {
      {"204", [&] { SetAnswer({{"pluid", "x"}}, {{"status", 204}}); }, Level::Warning,
       "[Plimsa][Authen]Response code: 204"},
      {"wrong token", [&] { SetAnswer({{"pluid", "x"}}), gameInfo.plimsaToken = "wrong"; }, Level::Error,
       "[Plimsa]401 - Authen Error with message: HTTP/1.1 401 Unauthorized"},
      {"the Android token instead", [&] { gameInfo.plimsaToken = TEST_TOKEN_ANDROID; }, Level::Error,
       "[Plimsa]401 - Authen Error with message: HTTP/1.1 401 Unauthorized"},
      {"server error", [&] { gameInfo.plimsaToken = TEST_TOKEN, SetAnswer({}, {{"status", 500}}); }, Level::Error,
       "[Plimsa]500 - Authen Error with message: HTTP/1.1 500 Internal Server Error"},
      {"dropped", [&] { SetAnswer({}, {{"drop", true}}); }, Level::Error, "[Plimsa]200 - Authen Error with message: "},
      {"nobody listening", [&] { gameInfo.apiURL = Utils::EncodeBase64("http://127.0.0.1:9/"); }, Level::Error,
       "[Plimsa]0 - Authen Error with message: Couldn't connect to server"},
  };
  const std::string before = Device().LocalPLUID();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    log.Clear();
    c.arrange();
    Run(Device().RequestingPLUID(gameInfo, true));
    std::vector<std::string> lines = LinesAt(log, c.level);
    // Asserted before lines[0] is read, and it also shows that a failure is reported once.
    ASSERT_EQ(lines.size(), 1u);
    // Compares the beginning only, so further text may follow the expected part.
    EXPECT_EQ(lines[0].substr(0, c.line.size()), c.line);
    EXPECT_FALSE(log.Contains("[Authen]Response PLUID"));
    EXPECT_EQ(Device().LocalPLUID(), before);
    EXPECT_FALSE(Device().IsRequestingPLUID());
  }
}
