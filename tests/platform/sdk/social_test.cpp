// The social-login SDK stand-in against the development back-end over real
// HTTP: logins picked, cancelled, failed, with a declined permission and
// expired; Graph and app requests; the event log; and no token in any log.

#include <chrono>
#include <thread>

#include "sdk_test_env.h"
#include "platform/http/http.h"
#include "platform/kv/kv.h"
#include "tools/devserver/devserver.h"

using platform::sdk::Social;
using platform::sdk::SocialLoginChoice;
using platform::sdk::SocialLoginResult;
using platform::sdk::SocialLoginStatus;
using platform::sdk::SocialUser;
using nlohmann::json;

namespace {

// Answers each dialog with the next scripted choice and keeps what it was shown.
class ScriptedDialogs : public platform::sdk::SocialDialogs {
 public:
  std::optional<SocialLoginChoice> choice;                  // none: the dialog stays open
  std::optional<std::vector<std::string>> friendsPicked;
  std::vector<SocialUser> shownUsers;
  std::vector<std::string> shownPermissions;
  std::vector<SocialUser> shownFriends;

  void PickUser(const std::vector<SocialUser>& users, const std::vector<std::string>& permissions,
                std::function<void(SocialLoginChoice)> done) override {
    shownUsers = users;
    shownPermissions = permissions;
    if (choice) done(*choice);
  }
  void PickFriends(const std::string&, const std::vector<SocialUser>& candidates,
                   std::function<void(std::optional<std::vector<std::string>>)> done) override {
    shownFriends = candidates;
    // An unset friendsPicked is still passed to done and stands for a closed dialog. PickUser
    // differs: there an unset choice means no answer comes at all.
    done(friendsPicked);
  }
};

}  // namespace

// Each test runs its own development server, whose answers come from the server.json in the site
// folder. Social is reached through static calls, so its state outlives a test; the constructor
// and destructor both reset it.
class SocialSdk : public SdkTest {
 protected:
  SocialSdk() : server(site.Path()) {
    // SdkTest has already switched to the new data folder when this runs.
    platform::kv::ResetDefault();
    Social::ResetForNewLaunch();
    // Ann (1) has two friends: Ben (2), and Cleo (3), who does not play the game. The app request
    // test depends on this split, since each of its filters then leaves exactly one friend.
    content = {{"tokens", json::object()},
               {"endpoints", json::object()},
               {"social",
                {{"users",
                  {{{"id", "1"}, {"name", "Ann"}, {"friends", {"2", "3"}}},
                   {{"id", "2"}, {"name", "Ben"}},
                   {{"id", "3"}, {"name", "Cleo"}, {"playsGame", false}}}}}}};
    Write();
    server.SetLog(nullptr);
    std::string error;
    // Port 0 asks for any free port, so the address can be read from BaseUrl() only after the
    // start.
    EXPECT_TRUE(server.Start(0, error)) << error;
    Social::SetServer(server.BaseUrl());
    Social::SetDialogs(dialogs);
    Social::LogOut();
  }
  // The server stops last, once Social has logged out and no longer holds its address.
  ~SocialSdk() override {
    Social::LogOut();
    Social::ResetForNewLaunch();
    Social::SetServer("");
    server.Stop();
    platform::kv::ResetDefault();
  }

  // The temporary stream closes at the end of the statement, so the file is complete on return.
  // Tests change content and call this while the server runs, and the next answers follow the new
  // file.
  void Write() { std::ofstream(site.Path("server.json")) << content.dump(2); }

  // Polls until done holds (real time: the answers travel over HTTP).
  bool PollUntil(const std::function<bool()>& done) {
    // A steady clock keeps the ten-second limit independent of changes to the system time.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < until) {
      Social::Poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Asked once more, so a result that came in with the last Poll before the deadline still
    // counts.
    return done();
  }

  // Turns the callback login into a blocking one. On a timeout the test is marked as failed and a
  // default result comes back, so callers never read an empty optional.
  SocialLoginResult LogIn(std::vector<std::string> permissions = {"public_profile", "user_friends"}) {
    std::optional<SocialLoginResult> result;
    Social::LogIn(std::move(permissions), [&result](SocialLoginResult r) { result = std::move(r); });
    EXPECT_TRUE(PollUntil([&] { return result.has_value(); })) << "the login never ended";
    return result.value_or(SocialLoginResult{});
  }

  // Works like LogIn, for one Graph request made with whatever token is current.
  platform::sdk::SocialGraphResult Graph(const std::string& path) {
    std::optional<platform::sdk::SocialGraphResult> result;
    Social::GraphGet(path, [&result](platform::sdk::SocialGraphResult r) { result = std::move(r); });
    EXPECT_TRUE(PollUntil([&] { return result.has_value(); }));
    return result.value_or(platform::sdk::SocialGraphResult{});
  }

  // Declared above server because the server is constructed with this folder's path.
  TempFolder site;
  json content;
  devserver::Server server;
  // Gives an address where connections are refused, for the case in which the back-end is gone.
  testsupport::RefusingPort nobody;
  // Shared with Social, so a test can change the next choice through this pointer after
  // SetDialogs.
  std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
};

TEST_F(SocialSdk, LoginOutcomes) {
  struct Case {
    const char* why;
    std::optional<SocialLoginChoice> choice;
    // Null means no fault; otherwise the object becomes the entry for that endpoint in
    // server.json.
    json fault;  // on social/login
    bool serverDown;
    SocialLoginStatus status;
    bool loggedIn;
  };
  // An empty user id is how the dialog reports a cancel. The list beside the id holds the declined
  // permissions, none in these cases.
  const std::vector<Case> cases = {
      {"the player picks a test user", SocialLoginChoice{"1", {}}, nullptr, false, SocialLoginStatus::LoggedIn, true},
      {"the player cancels", SocialLoginChoice{"", {}}, nullptr, false, SocialLoginStatus::Cancelled, false},
      {"the back-end fails the login", SocialLoginChoice{"1", {}}, {{"status", 500}}, false, SocialLoginStatus::Failed,
       false},
      {"the login answer is not JSON", SocialLoginChoice{"1", {}}, {{"malformed", true}}, false,
       SocialLoginStatus::Failed, false},
      {"the back-end is gone", SocialLoginChoice{"1", {}}, nullptr, true, SocialLoginStatus::Failed, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // A cancel keeps an earlier login, so without this the second case would still be logged in
    // from the first.
    Social::LogOut();
    dialogs->choice = c.choice;
    // The whole faults object is replaced, so the status 500 of the third case is gone when the
    // fourth one runs.
    content["social"]["faults"] = c.fault.is_null() ? json::object() : json{{"social/login", c.fault}};
    Write();
    if (c.serverDown) Social::SetServer(nobody.Url("/"));
    SocialLoginResult result = LogIn();
    // Restored straight after the login, so a case with the server down cannot affect a later one.
    Social::SetServer(server.BaseUrl());
    EXPECT_EQ(result.status, c.status) << result.error;
    EXPECT_EQ(Social::IsLoggedIn(), c.loggedIn);
    // Checks both directions: a failure must carry an error text, while a login or a cancel must
    // carry none.
    EXPECT_EQ(result.error.empty(), c.status != SocialLoginStatus::Failed);
  }
  // The dialog listed the back-end's test users and the permissions asked for.
  ASSERT_EQ(dialogs->shownUsers.size(), 3u);
  EXPECT_EQ(dialogs->shownUsers[1].name, "Ben");
  EXPECT_EQ(dialogs->shownPermissions, (std::vector<std::string>{"public_profile", "user_friends"}));
}

// Compares the token text and not just the logged-in state, which would also hold if the cancelled
// attempt had replaced the token.
TEST_F(SocialSdk, ACancelKeepsTheLoginThatWasThere) {
  dialogs->choice = SocialLoginChoice{"1", {}};
  ASSERT_EQ(LogIn().status, SocialLoginStatus::LoggedIn);
  std::string token = Social::CurrentAccessToken()->token;
  dialogs->choice = SocialLoginChoice{"", {}};
  EXPECT_EQ(LogIn().status, SocialLoginStatus::Cancelled);
  EXPECT_EQ(Social::CurrentAccessToken()->token, token);
}

TEST_F(SocialSdk, TheTokenIsStoredExpiresAndGoesOutOnlyInHeaders) {
  // Written before the login, because the token gets its expiry when it is issued.
  content["social"]["tokenSeconds"] = 600;
  Write();
  dialogs->choice = SocialLoginChoice{"1", {}};
  ASSERT_EQ(LogIn().status, SocialLoginStatus::LoggedIn);
  auto token = Social::CurrentAccessToken();
  ASSERT_TRUE(token);
  EXPECT_EQ(token->userId, "1");
  // The tolerance covers the time between issuing and reading: 597 seconds left passes, 590 does
  // not.
  EXPECT_NEAR(static_cast<double>(token->expiresAt - Social::NowSeconds()), 600, 5);

  // A new launch finds it in the store.
  Social::ResetForNewLaunch();
  // With both Social and the open store reset, the token can only come back from what was saved.
  // The dialogs are set again for the login further down.
  platform::kv::ResetDefault();
  Social::SetDialogs(dialogs);
  EXPECT_EQ(Social::CurrentAccessToken()->token, token->token);

  EXPECT_TRUE(Graph("me?fields=id,name,picture{url}").ok);
  Social::Init({});
  Social::ActivateApp();
  Social::LogAppEvent("fb_login", std::nullopt);
  // Init and ActivateApp together count as one activation.
  EXPECT_EQ(Social::Activations(), 1);
  EXPECT_EQ(Social::AppEvents(), (std::vector<platform::sdk::SocialAppEvent>{{"fb_login", std::nullopt}}));
  std::ifstream events(Social::EventLogPath());
  std::string eventText((std::istreambuf_iterator<char>(events)), std::istreambuf_iterator<char>());
  // The event must be found first, or the search for the token below would also pass on an empty
  // or missing file.
  EXPECT_NE(eventText.find("fb_login"), std::string::npos);
  EXPECT_EQ(eventText.find(token->token), std::string::npos);
  // An empty log would make the loop below pass without checking anything.
  ASSERT_FALSE(log.Lines().empty());
  for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find(token->token), std::string::npos) << line.text;

  // Past its expiry the back-end refuses it.
  content["social"]["tokenSeconds"] = -1;
  Write();
  // The login itself still succeeds; the expiry matters only once the token is used.
  SocialLoginResult again = LogIn();
  ASSERT_EQ(again.status, SocialLoginStatus::LoggedIn) << again.error;
  platform::sdk::SocialGraphResult expired = Graph("me");
  EXPECT_FALSE(expired.ok);
  EXPECT_NE(expired.error.find("401"), std::string::npos) << expired.error;
  // The refused token is not dropped: it stays current, with an expiry in the past.
  EXPECT_LT(Social::CurrentAccessToken()->expiresAt, Social::NowSeconds());
}

// The token holds the permissions asked for minus those declined: two requested, one declined,
// public_profile left. The profile request works with that, while the friends request needs
// user_friends and is refused.
TEST_F(SocialSdk, ADeclinedPermissionLogsInWithoutIt) {
  dialogs->choice = SocialLoginChoice{"1", {"user_friends"}};
  SocialLoginResult result = LogIn();
  EXPECT_EQ(result.status, SocialLoginStatus::LoggedIn);
  EXPECT_EQ(result.declined, std::vector<std::string>{"user_friends"});
  EXPECT_EQ(Social::CurrentAccessToken()->permissions, std::vector<std::string>{"public_profile"});
  EXPECT_TRUE(Graph("me").ok);
  EXPECT_FALSE(Graph("/me/friends?fields=picture{url},name").ok);
}

TEST_F(SocialSdk, AppRequestsPickAmongTheFilteredFriends) {
  dialogs->choice = SocialLoginChoice{"1", {}};
  ASSERT_EQ(LogIn().status, SocialLoginStatus::LoggedIn);
  struct Case {
    std::vector<std::string> filters;
    std::optional<std::vector<std::string>> picked;
    const char* shown;
    // The key that tells the outcomes apart: "to" for a sent request, "error_code" for a closed
    // dialog, "error" for a picked id that was not among the candidates, such as 99.
    const char* resultKey;
  };
  // With app_non_users only Cleo (3) is offered; without a filter only Ben (2), who plays the
  // game.
  const std::vector<Case> cases = {
      {{"app_non_users"}, std::vector<std::string>{"3"}, "3", "to"},
      {{}, std::vector<std::string>{"2"}, "2", "to"},
      {{"app_non_users"}, std::nullopt, "3", "error_code"},
      {{}, std::vector<std::string>{"99"}, "2", "error"},
  };
  for (const Case& c : cases) {
    dialogs->friendsPicked = c.picked;
    std::optional<std::string> raw;
    Social::AppRequest("Come along", c.filters, [&raw](std::string r) { raw = std::move(r); });
    ASSERT_TRUE(PollUntil([&] { return raw.has_value(); }));
    // Stops here on a wrong count, since the next check reads the first element.
    ASSERT_EQ(dialogs->shownFriends.size(), 1u);
    EXPECT_EQ(dialogs->shownFriends[0].id, c.shown);
    EXPECT_TRUE(json::parse(*raw).contains(c.resultKey)) << *raw;
  }
}

// Even with nothing to ask or to call, the callback must run; otherwise LogIn would wait out its
// limit and record a failure of its own.
TEST_F(SocialSdk, WithoutDialogsOrBackEndTheLoginFails) {
  Social::SetDialogs(nullptr);
  EXPECT_EQ(LogIn().status, SocialLoginStatus::Failed);
  Social::SetServer("");
  EXPECT_EQ(LogIn().status, SocialLoginStatus::Failed);
  EXPECT_FALSE(Social::IsLoggedIn());
}

// ReadLoginAnswer works on the text alone, so this test needs neither the fixture nor a server.
TEST(SocialLoginAnswer, ReadsTheTokenAndFallsBackToThePickedUser) {
  struct Case {
    const char* why;
    const char* answer;
    bool read;
    const char* userId;
    std::vector<std::string> permissions;
  };
  // Damage is treated by field. A missing or non-text user id falls back to the picked user, and
  // the number 3 among the permissions is skipped, leaving a and b. Without a token, or with an
  // expiry that is text, the whole answer is refused.
  const std::vector<Case> cases = {
      {"every field", R"({"accessToken":"t1","userId":"u9","expiresAt":5,"permissions":["a",3,"b"]})", true, "u9",
       {"a", "b"}},
      {"no user id", R"({"accessToken":"t1","expiresAt":5})", true, "picked", {}},
      {"a user id that is not text", R"({"accessToken":"t1","userId":7,"expiresAt":5})", true, "picked", {}},
      {"an expiry that is text", R"({"accessToken":"t1","expiresAt":"soon"})", false, "", {}},
      {"no token", R"({"expiresAt":5})", false, "", {}},
      {"not JSON", "<html>", false, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::optional<platform::sdk::SocialAccessToken> token = Social::ReadLoginAnswer(c.answer, "picked");
    ASSERT_EQ(token.has_value(), c.read);
    // A refused answer has no fields to compare.
    if (!token) continue;
    EXPECT_EQ(token->token, "t1");
    EXPECT_EQ(token->userId, c.userId);
    EXPECT_EQ(token->expiresAt, 5);
    EXPECT_EQ(token->permissions, c.permissions);
  }
}
