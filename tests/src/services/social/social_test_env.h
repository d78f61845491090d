/*
 * Builds a fresh social setup for each test and takes the process-wide parts down again
 * afterwards. The constructor resets the static social state, writes the back-end's content,
 * creates the assets, and ties three components on one object to shared channels that the counters
 * listen to. A test usually calls LogInAs, triggers something, lets Settle step the world until
 * the requests are over, and then reads the counters, the save data, the log or the server. The
 * scripted answers must be set before the action that opens a dialog, because they are handed over
 * at once.
 */
#pragma once
// What the social tests share: the service test environment with the
// development back-end's social store (test users 1 "Ann", 2 "Ben", 3
// "Cleo", friends 1-2 and 1-3, 4 "Dan" who does not play), the three social
// components on one object with their channels, a scripted login dialog,
// and helpers to log in and to count channel raises.

#include "tests/src/services/services_test_env.h"

#include "src/services/social/social.h"
#include "src/services/tracking/tracking.h"

namespace socialtest {

using platform::sdk::SocialLoginChoice;
using platform::sdk::SocialUser;

// Answers the login dialog with the scripted user ("" cancels) and the
// friend picker with the scripted ids (none closes it).
class ScriptedDialogs : public platform::sdk::SocialDialogs {
 public:
  SocialLoginChoice choice{"1", {}};
  // Unset by default, so a picker opened by a test that scripted nothing is closed. A set but
  // empty list is a different answer: confirmed with nobody picked.
  std::optional<std::vector<std::string>> friendsPicked;
  int userDialogs = 0;

  void PickUser(const std::vector<SocialUser>&, const std::vector<std::string>&,
                std::function<void(SocialLoginChoice)> done) override {
    ++userDialogs;
    // Answers before PickUser returns, with whatever choice holds at that moment; changing choice
    // after the request has no effect on it.
    done(choice);
  }
  void PickFriends(const std::string&, const std::vector<SocialUser>&,
                   std::function<void(std::optional<std::vector<std::string>>)> done) override {
    done(friendsPicked);
  }
};

// Counts the raises of one channel.
template <class P>
class Counter : public EventReceiver<P> {
 public:
  // Keeps the values in the order of the raises, so a test can check what was sent as well as how
  // often. On std::monostate channels only the number matters.
  void OnEventRaised(const P& value) override { values.push_back(value); }
  int Count() const { return static_cast<int>(values.size()); }
  std::vector<P> values;
};

// The raw pointers are not owned here: the assets are moved into the world's store and the
// components belong to their game objects, so nothing in the fixture may delete them.
class SocialTest : public ServicesTest {
 protected:
  SocialTest() {
    // These calls act on static state that outlives a single test, so a login or picture left by
    // an earlier test has to go before the components exist.
    Plimsa::FBManager::ForgetCachedPictures();
    platform::sdk::Social::ResetForNewLaunch();
    platform::sdk::Social::LogOut();
    Plimsa::InstallSocialSdk(server.BaseUrl());
    platform::sdk::Social::SetDialogs(dialogs);
    platform::sdk::Attribution::CreateInstance();
    platform::sdk::Attribution::Start();

    for (const char* endpoint :
         {"player/data/fetch", "player/data/save", "player/messages", "player/messages/send", "player/messages/mark"})
      content["endpoints"][endpoint] = {{"token", "plimsaToken_android"}, {"store", true}};
    // Only Ann's entry lists friends, and Dan is among them although he does not play, which lets
    // a test tell listed friends from playing ones.
    content["social"] = {
        {"users",
         {{{"id", "1"}, {"name", "Ann"}, {"friends", {"2", "3", "4"}}},
          {{"id", "2"}, {"name", "Ben"}},
          {{"id", "3"}, {"name", "Cleo"}},
          {{"id", "4"}, {"name", "Dan"}, {"playsGame", false}}}}};
    // Tests that edit content later call this again, so that the back-end answers from the edited
    // entries.
    WriteContent();

    // Hands ownership to the world and returns the pointer it gives back. The casts below are
    // valid because each names the type that was just passed in.
    auto add = [this](const std::string& path, auto asset) { return world.Assets().Add(path, std::move(asset)); };
    // A separate copy, so a test can spoil a token in info without touching the gameInfo of the
    // base fixture. Changes made to gameInfo later do not reach it either.
    auto copy = std::make_unique<Plimsa::GameInfo>();
    copy->apiURL = gameInfo.apiURL;
    copy->plimsaToken = gameInfo.plimsaToken;
    copy->plimsaToken_android = gameInfo.plimsaToken_android;
    copy->buildNumber = gameInfo.buildNumber;
    info = static_cast<Plimsa::GameInfo*>(add("Test/GameInfo", std::move(copy)));
    save = static_cast<SaveGameData*>(add("Test/SaveGameData", std::make_unique<SaveGameData>()));
    loginEvent = static_cast<BasicEvent*>(add("Events/Login", std::make_unique<BasicEvent>()));
    logoutEvent = static_cast<BasicEvent*>(add("Events/Logout", std::make_unique<BasicEvent>()));
    syncEvent = static_cast<BasicEvent*>(add("Events/Sync", std::make_unique<BasicEvent>()));
    conflictEvent = static_cast<BasicEvent*>(add("Events/Conflict", std::make_unique<BasicEvent>()));
    invitedEvent = static_cast<StringEvent*>(add("Events/Invited", std::make_unique<StringEvent>()));
    giftEvent = static_cast<BasicEvent*>(add("Events/Gifts", std::make_unique<BasicEvent>()));

    engine::GameObject* object = engine::GameObject::Create("Social");
    fb = object->AddComponent<Plimsa::FBManager>();
    sync = object->AddComponent<Plimsa::SyncDataManager>();
    messenger = object->AddComponent<Plimsa::Messenger>();
    fb->LoginSuccessEvent = loginEvent;
    fb->LogoutSuccessEvent = logoutEvent;
    fb->SynchronizeDataEvent = syncEvent;
    fb->FriendsInvitedResponseEvent = invitedEvent;
    sync->gameInfo = info;
    sync->saveGameData = save;
    sync->DataConflictEvent = conflictEvent;
    messenger->gameInfo = info;
    messenger->saveGameData = save;
    messenger->GiftCountChangeEvent = giftEvent;

    // The logout channel is wired to the login component but gets no counter; a test that wants to
    // count logouts has to register its own.
    auto* counters = engine::GameObject::Create("Counters");
    logins = counters->AddComponent<Counter<std::monostate>>();
    syncs = counters->AddComponent<Counter<std::monostate>>();
    conflicts = counters->AddComponent<Counter<std::monostate>>();
    invited = counters->AddComponent<Counter<std::string>>();
    giftChanges = counters->AddComponent<Counter<std::monostate>>();
    loginEvent->RegisterListener(logins);
    syncEvent->RegisterListener(syncs);
    conflictEvent->RegisterListener(conflicts);
    invitedEvent->RegisterListener(invited);
    giftEvent->RegisterListener(giftChanges);
  }

  // Runs before the base fixture is destroyed, so the static SDK state lets go of this test's
  // server and login while the base is still there.
  ~SocialTest() override {
    platform::sdk::Social::LogOut();
    platform::sdk::Social::ResetForNewLaunch();
    platform::sdk::Social::SetServer("");
    Plimsa::SDK::SetSocialSdk(nullptr);
  }

  // Logs in through the dialog as user id and waits for the profile.
  void LogInAs(const std::string& id) {
    dialogs->choice = {id, {}};
    fb->onFacebookLoginRequest();
    // Checks the id as well as the pointer, since the profile may still be absent or belong to an
    // earlier user. A failed ASSERT leaves only this helper; the test body goes on.
    ASSERT_TRUE(StepUntil([&] { return fb->CurrentUser() && fb->CurrentUser()->Id() == id; })) << "no profile for " << id;
  }

  // Steps until no request of the social components is open.
  void Settle() {
    // All three are needed, as each source can be busy while the others are idle. A timeout marks
    // the test as failed but does not stop it.
    EXPECT_TRUE(StepUntil([&] {
      return platform::sdk::Social::PendingRequests() == 0 && !sync->IsContactingServer() &&
             messenger->RequestsUnderWay() == 0;
    }));
  }

  // Everything the log has said so far, one line each.
  std::string AllLog() const {
    std::string text;
    for (const auto& line : log.Lines()) text += line.text + "\n";
    return text;
  }

  std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
  Plimsa::GameInfo* info = nullptr;
  SaveGameData* save = nullptr;
  BasicEvent* loginEvent = nullptr;
  BasicEvent* logoutEvent = nullptr;
  BasicEvent* syncEvent = nullptr;
  BasicEvent* conflictEvent = nullptr;
  StringEvent* invitedEvent = nullptr;
  BasicEvent* giftEvent = nullptr;
  Plimsa::FBManager* fb = nullptr;
  Plimsa::SyncDataManager* sync = nullptr;
  Plimsa::Messenger* messenger = nullptr;
  Counter<std::monostate>* logins = nullptr;
  Counter<std::monostate>* syncs = nullptr;
  Counter<std::monostate>* conflicts = nullptr;
  Counter<std::string>* invited = nullptr;
  Counter<std::monostate>* giftChanges = nullptr;
};

}  // namespace socialtest
