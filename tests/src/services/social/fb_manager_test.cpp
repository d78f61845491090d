// FBManager over real HTTP against the development back-end: logins
// cancelled, failed and expired, the start-up check, friends, pictures that
// arrive late, twice or never, and invitations.

#include "social_test_env.h"

using platform::sdk::Social;
using Plimsa::FBManager;
using Plimsa::FriendsList;
using Plimsa::UserProfilePtr;
using socialtest::SocialTest;

class FBManagerTest : public SocialTest {
 protected:
  int AttributionEvents(const std::string& name) {
    std::ifstream in(platform::sdk::Attribution::EventLogPath());
    std::string line;
    int count = 0;
    while (std::getline(in, line)) count += nlohmann::json::parse(line).value("name", "") == name ? 1 : 0;
    return count;
  }
};

TEST_F(FBManagerTest, AnInteractiveLoginRaisesTheEventsAndFetchesTheProfile) {
  LogInAs("1");
  Settle();
  EXPECT_EQ(logins->Count(), 1);
  EXPECT_EQ(syncs->Count(), 1) << "raised once the profile arrived";
  EXPECT_EQ(AttributionEvents("fb_login"), 1);
  EXPECT_EQ(fb->GetUserID(), "1");
  EXPECT_EQ(fb->GetUserName(), "Ann");
  EXPECT_TRUE(log.Contains("[Plimsa]Raise Synchronize Data Event"));
  // A second press while logged in does nothing.
  fb->onFacebookLoginRequest();
  Settle();
  EXPECT_EQ(dialogs->userDialogs, 1);
}

TEST_F(FBManagerTest, LoginsThatDoNotHappen) {
  struct Case {
    const char* why;
    std::string pick;
    nlohmann::json loginFault;
    const char* logLine;
  };
  const std::vector<Case> cases = {
      {"cancelled in the dialog", "", nullptr, "[Plimsa]User Cancel"},
      {"the back-end fails the login", "1", {{"status", 500}}, "[Plimsa]Login failed: login: HTTP 500"},
      {"the connection drops", "1", {{"drop", true}}, "[Plimsa]Login failed: login:"},
      {"the test users cannot be listed", "1", nullptr, "[Plimsa]Login failed: test users: HTTP 503"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    log.Clear();
    content["social"]["faults"] = nlohmann::json::object();
    if (!c.loginFault.is_null()) content["social"]["faults"]["social/login"] = c.loginFault;
    if (std::string(c.why).find("listed") != std::string::npos)
      content["social"]["faults"]["social/users"] = {{"status", 503}};
    WriteContent();
    dialogs->choice = {c.pick, {}};
    fb->onFacebookLoginRequest();
    Settle();
    EXPECT_FALSE(fb->HasAccessToken());
    EXPECT_EQ(fb->GetUserID(), "");
    EXPECT_EQ(logins->Count(), 0);
    EXPECT_TRUE(log.Contains(c.logLine)) << AllLog();
  }
  EXPECT_EQ(AttributionEvents("fb_login"), 0);
}

TEST_F(FBManagerTest, AnExpiredLoginCountsAsLoggedOutAndLogsInAgain) {
  int64_t now = Social::NowSeconds();
  Social::SetClock([&now] { return now; });
  content["social"]["tokenSeconds"] = 3600;
  WriteContent();
  LogInAs("1");
  Settle();
  auto token = Social::CurrentAccessToken();
  now = token->expiresAt;
  EXPECT_TRUE(fb->HasAccessToken()) << "valid up to its expiry time";
  now = token->expiresAt + 1;
  EXPECT_FALSE(fb->HasAccessToken());
  EXPECT_EQ(fb->GetUserID(), "");
  sync->ForceSynchronizeData(true);
  EXPECT_EQ(sync->UploadsStarted(), 0) << "nothing uploads under an expired login";
  // The login button opens the dialog again.
  fb->onFacebookLoginRequest();
  Settle();
  EXPECT_EQ(dialogs->userDialogs, 2);
}

TEST_F(FBManagerTest, AtStartAValidLoginIsReportedWithoutASynchronisation) {
  LogInAs("2");
  Settle();
  int loginsBefore = logins->Count();
  int syncsBefore = syncs->Count();
  // A new launch: the SDK starts uninitialised, the login is in the store.
  Social::ResetForNewLaunch();
  Plimsa::InstallSocialSdk(server.BaseUrl());
  Social::SetDialogs(dialogs);
  bool called = false;
  fb->FBAppActive([&called] { called = true; });
  Settle();
  EXPECT_TRUE(called);
  EXPECT_EQ(Social::Activations(), 1);
  EXPECT_EQ(logins->Count(), loginsBefore + 1);
  EXPECT_EQ(syncs->Count(), syncsBefore);
  EXPECT_EQ(dialogs->userDialogs, 1) << "no new dialog";
  // Already initialised: an activation report, no status check.
  fb->FBAppActive({});
  Settle();
  EXPECT_EQ(Social::Activations(), 2);
  EXPECT_EQ(logins->Count(), loginsBefore + 1);
}

TEST_F(FBManagerTest, FriendsWithPicturesLateTwiceAndNever) {
  EXPECT_THROW(fb->RequestFriendList({}, false), std::logic_error);
  LogInAs("1");
  Settle();

  content["social"]["faults"] = {{"social/picture", {{"delayMs", 300}}}};
  WriteContent();
  std::vector<std::string> order;
  FriendsList received;
  fb->RequestFriendList([&received](const FriendsList& friends) { received = friends; }, false);
  // A second ask while the first is under way gets the (empty) list at once.
  int atOnce = -1;
  fb->RequestFriendList([&atOnce](const FriendsList& friends) { atOnce = static_cast<int>(friends.size()); }, false);
  EXPECT_EQ(atOnce, 0);
  ASSERT_TRUE(StepUntil([&] { return !received.empty(); }));
  ASSERT_EQ(received.size(), 2u) << "Dan does not play";
  EXPECT_EQ(received[0]->Name(), "Ben");
  UserProfilePtr ben = received[0];
  ben->RequestAvatar([&order](Utils::Picture) { order.push_back("first"); });
  ben->RequestAvatar([&order](Utils::Picture) { order.push_back("second"); });
  // The list asked again while the pictures travel: the same pictures serve both lists.
  FriendsList again;
  fb->RequestFriendList([&again](const FriendsList& friends) { again = friends; }, true);
  ASSERT_TRUE(StepUntil([&] { return !again.empty(); }));
  int againCalls = 0;
  again[0]->RequestAvatar([&againCalls](Utils::Picture) { ++againCalls; });
  ASSERT_TRUE(StepUntil([&] { return ben->Avatar() && again[0]->Avatar(); }));
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(againCalls, 1);
  EXPECT_EQ(fb->PictureDownloads(), 3) << "Ann, Ben and Cleo, once each";
  EXPECT_EQ(ben->Avatar()->width, 64);
  // Asked after it arrived: answered at once.
  bool atOnceAfter = false;
  ben->RequestAvatar([&atOnceAfter](Utils::Picture) { atOnceAfter = true; });
  EXPECT_TRUE(atOnceAfter);

  // A later refresh takes the pictures of this run from the cache.
  FriendsList third;
  fb->RequestFriendList([&third](const FriendsList& friends) { third = friends; }, true);
  ASSERT_TRUE(StepUntil([&] { return !third.empty(); }));
  // Cleo's picture may still be on its way from the first list; it comes
  // from that same download, not a new one.
  ASSERT_TRUE(StepUntil([&] { return static_cast<bool>(third[1]->Avatar()); }));
  EXPECT_EQ(fb->PictureDownloads(), 3);
  EXPECT_EQ(server.Count("/social/picture/2.png"), 1);

  // Never: a picture that cannot be downloaded never calls its waiters.
  Plimsa::FBManager::ForgetCachedPictures();
  content["social"]["faults"] = {{"social/picture", {{"status", 404}}}};
  WriteContent();
  FriendsList fourth;
  fb->RequestFriendList([&fourth](const FriendsList& friends) { fourth = friends; }, true);
  ASSERT_TRUE(StepUntil([&] { return !fourth.empty(); }));
  bool never = false;
  fourth[0]->RequestAvatar([&never](Utils::Picture) { never = true; });
  ASSERT_TRUE(StepUntil([&] { return log.Contains("[Plimsa][Load Texture Error]"); }));
  world.Run(5, 0.02);
  EXPECT_FALSE(never);
  EXPECT_EQ(fourth[0]->WaitingCallbacks(), 1u);
}

TEST_F(FBManagerTest, AFriendsAnswerThatFailsKeepsTheGameGoing) {
  LogInAs("1");
  Settle();
  content["social"]["faults"] = {{"graph/me/friends", {{"malformed", true}}}};
  WriteContent();
  std::optional<FriendsList> received;
  fb->RequestFriendList([&received](const FriendsList& friends) { received = friends; }, true);
  ASSERT_TRUE(StepUntil([&] { return received.has_value(); }));
  EXPECT_TRUE(received->empty());
  EXPECT_FALSE(fb->IsRequestingFriendsList());
  EXPECT_TRUE(log.Contains("[FriendsList Request]graph /me/friends:"));
}

TEST_F(FBManagerTest, InvitationsRaiseTheInvitedIdsAndCountThem) {
  // Not logged in: the invitation starts a login first.
  fb->OnInviteFriends();
  Settle();
  EXPECT_EQ(dialogs->userDialogs, 1);
  ASSERT_TRUE(fb->HasAccessToken());

  dialogs->friendsPicked = std::vector<std::string>{"4"};
  fb->OnInviteFriends();
  Settle();
  EXPECT_EQ(invited->values, std::vector<std::string>{"4"});
  EXPECT_EQ(AttributionEvents("invite_friends"), 1);

  // The player closes the picker: the result has no "to", nothing is sent.
  dialogs->friendsPicked = std::nullopt;
  fb->OnInviteFriends();
  Settle();
  EXPECT_EQ(invited->Count(), 1);
  EXPECT_EQ(AttributionEvents("invite_friends"), 1);
  EXPECT_TRUE(log.Contains("[Plimsa]Raw Invite result: {\"error_code\":4201"));
}
