// The social store of the development back-end over real HTTP: logins,
// the Graph, whose token may speak for whom, messages that two players
// exchange, and a store file that outlives the server.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/http/http.h"
#include "platform/log/log.h"
#include "tools/devserver/devserver.h"
#include "tests/support/support.h"

using testsupport::TempFolder;
namespace http = platform::http;
using nlohmann::json;

// Fixture with three users and a server that a test can replace halfway. Start builds a new server
// on the same content folder, so whatever a later server still knows of earlier calls must have
// come from the store file.
class SocialStore : public ::testing::Test {
 protected:
  SocialStore() {
    platform::log::SetConsoleEnabled(false);
    // Ann is the only one who lists friends and Cleo the only one who does not play. The friend
    // tests depend on both facts.
    content = {
        {"tokens", {{"plimsaToken_android", "tok-b"}}},
        {"endpoints",
         {{"player/data/fetch", {{"token", "plimsaToken_android"}, {"store", true}}},
          {"player/data/save", {{"token", "plimsaToken_android"}, {"store", true}}},
          {"player/messages", {{"token", "plimsaToken_android"}, {"store", true}}},
          {"player/messages/send", {{"token", "plimsaToken_android"}, {"store", true}}},
          {"player/messages/mark", {{"token", "plimsaToken_android"}, {"store", true}}}}},
        {"social",
         {{"users",
           {{{"id", "1"}, {"name", "Ann"}, {"friends", {"2", "3"}}},
            {{"id", "2"}, {"name", "Ben"}},
            {{"id", "3"}, {"name", "Cleo"}, {"playsGame", false}}}}}},
    };
    Write();
    // Comes after Write because a server does not start in a folder without server.json.
    Start();
  }
  ~SocialStore() override {
    server->Stop();
    platform::log::SetConsoleEnabled(true);
  }

  // Replaces the running server, if there is one. An empty storeFile means no file is named. It
  // returns void because ASSERT_TRUE needs that.
  void Start(const std::string& storeFile = "") {
    // The old server stops first, so two servers never work on one store file at the same time.
    if (server) server->Stop();
    server = std::make_unique<devserver::Server>(site.Path());
    server->SetLog(nullptr);
    // The store file is named before Start, so the server knows it from its first request on.
    server->SetStoreFile(storeFile);
    std::string error;
    ASSERT_TRUE(server->Start(0, error)) << error;
  }

  void Write() { std::ofstream(site.Path("server.json")) << content.dump(2); }

  struct Reply {
    long status;
    json body;
  };

  // Carries up to three credentials. The game's own token goes with each call, bearer identifies
  // the user to the Graph, and socialToken does so for the player routes. An empty string leaves
  // its header out, and body is sent with POST only.
  Reply Call(const std::string& method, const std::string& path, const std::string& bearer = "",
             const json& body = json::object(), const std::string& socialToken = "") {
    http::Request request(method, server->BaseUrl() + path);
    request.SetHeader("Plimsa-Token", "tok-b");
    if (!bearer.empty()) request.SetHeader("Authorization", "Bearer " + bearer);
    if (!socialToken.empty()) request.SetHeader("Social-Token", socialToken);
    if (method == "POST") request.SetBody(body.dump());
    request.SetTimeoutSeconds(10);
    http::PerformBlocking(request, client);
    // An answer that is not JSON gives a discarded value instead of an exception, so a test can
    // still check the status.
    return {request.ResponseCode(), json::parse(request.Text(), nullptr, false)};
  }

  // Asks for both permissions, because a token without user_friends is refused the friends list.
  std::string Login(const std::string& userId) {
    Reply reply = Call("POST", "social/login", "", {{"userId", userId}, {"permissions", {"public_profile", "user_friends"}}});
    EXPECT_EQ(reply.status, 200);
    return reply.body.value("accessToken", "");
  }

  TempFolder site;
  json content;
  // A pointer, so that Start can put a new server in place of the old one.
  std::unique_ptr<devserver::Server> server;
  http::Client client;
};

TEST_F(SocialStore, TheGraphAnswersForTheTokensUser) {
  std::string ann = Login("1");
  ASSERT_FALSE(ann.empty());
  EXPECT_EQ(Call("POST", "social/login", "", {{"userId", "nobody"}}).status, 404);

  Reply me = Call("GET", "graph/me", ann);
  EXPECT_EQ(me.body["name"], "Ann");
  EXPECT_EQ(me.body["picture"]["data"]["url"], server->BaseUrl() + "social/picture/1.png");

  // Ann lists 2 and 3, but Cleo has playsGame false, so she is left out here and appears under
  // invitable_friends instead.
  Reply friends = Call("GET", "graph/me/friends", ann);
  ASSERT_EQ(friends.body["data"].size(), 1u) << "Cleo does not play";
  EXPECT_EQ(friends.body["data"][0]["id"], "2");
  // Friendship goes both ways: Ben sees Ann although only Ann lists him.
  Reply bens = Call("GET", "graph/me/friends", Login("2"));
  ASSERT_EQ(bens.body["data"].size(), 1u);
  EXPECT_EQ(bens.body["data"][0]["id"], "1");
  EXPECT_EQ(Call("GET", "graph/me/invitable_friends", ann).body["data"][0]["id"], "3");

  EXPECT_EQ(Call("GET", "graph/me").status, 401);
  // A permission missing from the login counts as declined. The token itself stays valid, so
  // graph/me answers 200 and the friends list 403, whereas an unknown token gets 401.
  Reply onlyProfile = Call("POST", "social/login", "", {{"userId", "1"}, {"permissions", {"public_profile"}}});
  std::string declined = onlyProfile.body["accessToken"];
  EXPECT_EQ(Call("GET", "graph/me", declined).status, 200);
  EXPECT_EQ(Call("GET", "graph/me/friends", declined).status, 403) << "user_friends was declined";
  EXPECT_EQ(Call("GET", "graph/me", "made-up").status, 401);
}

TEST_F(SocialStore, ExpiredTokensAreRefused) {
  // A lifetime of -1 seconds makes a token expired from the moment it is issued, so the test need
  // not wait. It has to be written before the login.
  content["social"]["tokenSeconds"] = -1;
  Write();
  std::string token = Login("1");
  EXPECT_EQ(Call("GET", "graph/me", token).status, 401);
  // The same expired token must also fail when it comes in the Social-Token header of a player
  // route.
  EXPECT_EQ(Call("POST", "player/data/fetch", "", {{"facebookId", "1"}}, token).status, 401);
}

TEST_F(SocialStore, APlayerRequestMustCarryTheTokenOfTheUserItSpeaksFor) {
  std::string ann = Login("1");
  std::string ben = Login("2");
  struct Case {
    const char* route;
    json body;
    std::string token;
    long status;
  };
  // No token gives 401 and another user's token 403. With the right token, data that is not JSON
  // gives 400 and an unknown receiver 404.
  const std::vector<Case> cases = {
      {"player/data/fetch", {{"facebookId", "1"}}, ann, 200},
      {"player/data/fetch", {{"facebookId", "1"}}, ben, 403},
      {"player/data/fetch", {{"facebookId", "1"}}, "", 401},
      {"player/data/save", {{"facebookId", "1"}, {"data", R"({"Currency":5})"}}, ben, 403},
      {"player/data/save", {{"facebookId", "1"}, {"data", "not json"}}, ann, 400},
      {"player/messages", {{"facebookId", "2"}, {"messageType", "gift"}}, ann, 403},
      {"player/messages/send", {{"fromFacebookId", "2"}, {"toFacebookId", "1"}}, ann, 403},
      {"player/messages/send", {{"fromFacebookId", "1"}, {"toFacebookId", "nobody"}}, ann, 404},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.route) + " " + c.body.dump());
    EXPECT_EQ(Call("POST", c.route, "", c.body, c.token).status, c.status);
  }
  // Nothing refused was stored.
  EXPECT_EQ(Call("POST", "player/data/fetch", "", {{"facebookId", "1"}}, ann).body["data"], "");
}

TEST_F(SocialStore, AGiftTravelsFromSenderToReceiverAndIsMarkedOnceForAll) {
  std::string ann = Login("1");
  std::string ben = Login("2");
  Reply sent = Call("POST", "player/messages/send", "",
                    {{"fromFacebookId", "1"}, {"toFacebookId", "2"}, {"message", "1 heart"}, {"messageType", "gift"}},
                    ann);
  ASSERT_EQ(sent.status, 200);
  std::string id = sent.body["messageId"];

  Reply inbox = Call("POST", "player/messages", "", {{"facebookId", "2"}, {"messageType", "gift"}}, ben);
  // The answer is itself the array of messages, so its size is the number of messages waiting.
  ASSERT_EQ(inbox.body.size(), 1u);
  EXPECT_EQ(inbox.body[0]["fromFacebookId"], "1");
  EXPECT_TRUE(inbox.body[0]["expiredAt"].is_number_integer());
  // The type filters the inbox, so the waiting gift must not show up under another type.
  EXPECT_EQ(Call("POST", "player/messages", "", {{"facebookId", "2"}, {"messageType", "other"}}, ben).body.size(), 0u);

  EXPECT_EQ(Call("POST", "player/messages/mark", "", {{"messageId", id}}, ann).status, 403) << "only the receiver";
  // Ann's refused attempt must not have marked the message, so Ben's first mark still reports
  // alreadyRead as false. Repeating it answers 200 with true rather than an error.
  Reply first = Call("POST", "player/messages/mark", "", {{"messageId", id}}, ben);
  Reply again = Call("POST", "player/messages/mark", "", {{"messageId", id}}, ben);
  EXPECT_EQ(first.body["alreadyRead"], false);
  EXPECT_EQ(again.status, 200);
  EXPECT_EQ(again.body["alreadyRead"], true);
  // A marked message no longer appears in the inbox.
  EXPECT_EQ(Call("POST", "player/messages", "", {{"facebookId", "2"}, {"messageType", "gift"}}, ben).body.size(), 0u);
}

TEST_F(SocialStore, AStoreFileKeepsLoginsRecordsAndMessagesAcrossRestarts) {
  std::string file = site.Path("store.json");
  Start(file);
  std::string ann = Login("1");
  ASSERT_EQ(Call("POST", "player/data/save", "", {{"facebookId", "1"}, {"data", R"({"Currency":7})"}}, ann).status, 200);

  Start(file);
  // Ann's token was issued by the previous server, so this shows that logins are kept along with
  // the records, and that the data string comes back unchanged.
  EXPECT_EQ(Call("POST", "player/data/fetch", "", {{"facebookId", "1"}}, ann).body["data"], R"({"Currency":7})");

  // Damages the file while a server is still running. Start then stops that server before the next
  // one reads the file, so the test also relies on stopping not to save the store again.
  std::ofstream(file) << "{broken";
  Start(file);
  EXPECT_EQ(Call("GET", "graph/me", ann).status, 401) << "a damaged store starts empty";
  // The unreadable file is kept under a new name, so its contents are not lost when the store
  // starts empty.
  EXPECT_TRUE(std::filesystem::exists(file + ".damaged"));
}

TEST_F(SocialStore, PicturesAndFaultsOfSocialRoutes) {
  // Built by hand because Call parses the body as JSON and does not return headers.
  http::Request picture("GET", server->BaseUrl() + "social/picture/2.png");
  http::PerformBlocking(picture, client);
  EXPECT_EQ(picture.ResponseCode(), 200);
  EXPECT_EQ(picture.ResponseHeader("Content-Type").value_or(""), "image/png");
  EXPECT_EQ(Call("GET", "social/picture/99.png").status, 404);

  // Faults of social routes are keyed by route under social, not under endpoints. Only graph/me
  // has one, so the login on the way there still works.
  content["social"]["faults"] = {{"graph/me", {{"status", 500}}}};
  Write();
  EXPECT_EQ(Call("GET", "graph/me", Login("1")).status, 500);
}
