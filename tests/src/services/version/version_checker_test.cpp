// The new-version check against the development back-end's build answer.

#include "src/services/version/version.h"
#include "tests/src/services/services_test_env.h"

using Plimsa::SDK::NewVersionChecker;

// Lets the checker ask a test server for the store's build number and checks what it records from
// the answer. SetMessage() sets the answer, and Check() starts a request and waits until the
// checker is idle. A usable answer is kept by the checker object, which then asks no more; an
// unusable one leaves both flags false, so the next start asks again.
class VersionCheckerTest : public ServicesTest {
 protected:
  VersionCheckerTest() {
    gameInfo.buildNumber = "45";
    SetMessage("46");
    checker = engine::GameObject::Create("NewVersionChecker")->AddComponent<NewVersionChecker>();
  }

  // Takes JSON rather than text so that a test can also answer with a bare number.
  void SetMessage(const nlohmann::json& message) {
    content["endpoints"]["rc/build"] = {{"token", "plimsaToken_android"}, {"answer", {{"message", message}}}};
    WriteContent();
  }

  void Check() {
    checker->StartCheckingNewVersion(gameInfo);
    EXPECT_TRUE(StepUntil([this] { return !checker->IsChecking(); }));
  }

  // Owned by its game object: a test that destroys the object must store a new checker here before
  // the next Check().
  NewVersionChecker* checker = nullptr;
};

TEST(NewVersionCompare, OnlyTwoDecimalNumbersCompare) {
  struct Case {
    const char* own;
    const char* store;
    std::optional<bool> newer;
  };
  // No value means the two cannot be compared. "9" against "10" shows that numbers are compared,
  // since as text "10" sorts first. A sign, a space, a dot or a value beyond 32 bits gives no
  // result.
  const std::vector<Case> cases = {
      {"45", "46", true},     {"45", "45", false},      {"45", "44", false},   {"9", "10", true},
      {"45", "", std::nullopt}, {"45", "abc", std::nullopt}, {"45", "46.1", std::nullopt},
      {"45", " 46", std::nullopt}, {"45", "-46", std::nullopt}, {"45", "99999999999", std::nullopt},
      {"", "46", std::nullopt}, {"4x", "46", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NewVersionChecker::IsNewerBuild(c.own, c.store), c.newer) << c.own << " vs \"" << c.store << "\"";
}

TEST_F(VersionCheckerTest, AUsableAnswerIsEvaluatedOncePerRun) {
  struct Case {
    const char* message;
    bool newer;
  };
  for (const Case& c : std::vector<Case>{{"46", true}, {"45", false}, {"44", false}}) {
    SCOPED_TRACE(c.message);
    // The "checked" state lives in the component, so each row needs a new one to send a request at
    // all.
    engine::DestroyImmediate(checker->GetGameObject());
    checker = engine::GameObject::Create("NewVersionChecker")->AddComponent<NewVersionChecker>();
    SetMessage(c.message);
    server.ClearRequests();

    Check();
    EXPECT_EQ(checker->HasNewVersionOnStore(), c.newer);
    EXPECT_TRUE(checker->IsNewVersionChecked());
    Check();
    EXPECT_EQ(server.Count("/rc/build"), 1) << "no second request in this run";
  }
  // The request list was last cleared in the final row, so this is a request of that row.
  const auto& body = nlohmann::json::parse(server.Requests().front().body);
  EXPECT_EQ(body["platform"], "android");
  EXPECT_EQ(body["bundleId"], platform::sdk::Device::ApplicationIdentifier());
}

TEST_F(VersionCheckerTest, UnusableAnswersRecordNothingAndAskAgainLater) {
  struct Case {
    const char* why;
    nlohmann::json message;
    nlohmann::json fault;
  };
  // The first three rows fail by their message alone; the others carry the usable "46", so only
  // the fault spoils them.
  const std::vector<Case> cases = {
      {"an empty message", "", nullptr},
      {"not a number", "soon", nullptr},
      {"a message that is not text", 46, nullptr},
      {"a 500", "46", {{"status", 500}}},
      {"a 204", "46", {{"status", 204}}},
      {"not JSON", "46", {{"malformed", true}}},
      {"a dropped connection", "46", {{"drop", true}}},
  };
  // One checker serves all the rows: if a bad answer were recorded, the later rows would count
  // fewer than two requests.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    SetMessage(c.message);
    if (!c.fault.is_null()) SetFault("endpoints", "rc/build", c.fault);
    server.ClearRequests();
    Check();
    Check();
    EXPECT_FALSE(checker->HasNewVersionOnStore()) << "the update screen never shows";
    EXPECT_FALSE(checker->IsNewVersionChecked());
    EXPECT_EQ(server.Count("/rc/build"), 2) << "each later start asks again";
  }
}

TEST_F(VersionCheckerTest, AStartWhileCheckingSendsNoSecondRequestAndResetClearsTheFlag) {
  // The delay keeps the first request open while the second start arrives.
  SetFault("endpoints", "rc/build", {{"delayMs", 300}});
  checker->StartCheckingNewVersion(gameInfo);
  checker->StartCheckingNewVersion(gameInfo);
  EXPECT_TRUE(checker->IsChecking());
  ASSERT_TRUE(StepUntil([this] { return !checker->IsChecking(); }));
  EXPECT_EQ(server.Count("/rc/build"), 1);
  EXPECT_TRUE(checker->HasNewVersionOnStore());
  checker->ResetChecker();
  EXPECT_FALSE(checker->HasNewVersionOnStore());
}
