// Two players, each a game process of its own with its own data folder, on
// one development back-end: Ann logs in through the login dialog and sends
// Ben a gift from her friends list; Ben logs in, finds it in his inbox and
// claims it. The heart lands in Ben's stored record once: also when the
// claim's answer is lost on the way and the claim goes out again at the next
// start, and no later start grants it again. Every choice is a scripted tap
// on the screens (--social-pick), so the login still earns its token from
// the back-end.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/kv/kv.h"
#include "src/core/utils/save_game_data.h"
#include "tests/support/support.h"
#include "tools/devserver/devserver.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Test users of the packaged back-end content, friends of each other.
constexpr const char* ANN = "10001";
constexpr const char* BEN = "10002";

std::string Read(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct GameRun {
  int status = -1;
  std::string log;
};

// One launch, headless at a fixed frame time, with the player's data folder
// kept across launches. The scripted answers end with "quit", so the game
// ends as soon as they are given and answered; --seconds is only a bound.
GameRun Launch(const fs::path& data, const std::string& server, const std::string& options) {
  static int launches = 0;
  fs::path log = data.parent_path() / (data.filename().string() + "-" + std::to_string(++launches) + ".log");
  std::string command = std::string("\"") + DW_GAME_BINARY + "\" --headless --verbose --seed 1 --fixed-dt 0.02 --seconds 600 " +
                        "--data-dir \"" + data.string() + "\" --server " + server + " " + options + " >\"" + log.string() +
                        "\" 2>&1";
  GameRun run;
  run.status = std::system(command.c_str());
  run.log = Read(log);
  return run;
}

// What a player's data folder holds once the process has ended.
struct Stored {
  int currency = SyncGameData::DEFAULT_CURRENCY;
  json granted = json::array();
  json pending = json::array();
};

Stored ReadStore(const fs::path& data) {
  platform::kv::KeyValueStore store;
  EXPECT_TRUE(store.Open((data / "prefs.sqlite").string()));
  Stored stored;
  if (store.HasKey(SaveGameData::SAVE_KEY))
    stored.currency = json::parse(store.GetString(SaveGameData::SAVE_KEY)).at("Currency").get<int>();
  stored.granted = json::parse(store.GetString("GIFT_CLAIMS_GRANTED", "[]"));
  stored.pending = json::parse(store.GetString("GIFT_CLAIMS_PENDING", "[]"));
  store.Close();
  return stored;
}

int Answered(const devserver::Server& server, const std::string& path, int status) {
  int n = 0;
  for (const devserver::SeenRequest& request : server.Requests()) n += request.path == path && request.status == status;
  return n;
}

// The end of a run's log, where a failure shows, without the missing-sound lines.
std::string Tail(const GameRun& run) {
  std::string kept;
  std::stringstream in(run.log);
  for (std::string line; std::getline(in, line);)
    if (!line.starts_with("Audio: no sound file")) kept += line + "\n";
  return kept.size() > 6000 ? kept.substr(kept.size() - 6000) : kept;
}

bool Says(const GameRun& run, const std::string& fragment) { return run.log.find(fragment) != std::string::npos; }

// The scripted answers were all given: the game ended on its own, not at the bound.
bool EndedByScript(const GameRun& run) { return Says(run, "scripted picks done: the game ends"); }

std::string Pressed(const std::string& user, const std::string& screen) {
  return "scripted pick \"" + user + "\": pressing it on " + screen;
}

}  // namespace

TEST(GiftBetweenTwoGames, IsSentFromTheFriendsListClaimedInTheInboxAndGrantedOnce) {
  struct Case {
    const char* what;
    bool claimAnswerLost;
  };
  for (const Case& c : {Case{"the claim is answered", false}, Case{"the claim's answer is lost once", true}}) {
    SCOPED_TRACE(c.what);
    testsupport::TempFolder work;
    testsupport::TempFolder site;
    fs::copy(DW_DEVSERVER_CONTENT, site.Path(), fs::copy_options::recursive);
    if (c.claimAnswerLost) {
      // The back-end marks the gift read, then drops the connection before answering.
      fs::path file = fs::path(site.Path()) / "server.json";
      json content = json::parse(Read(file));
      content["endpoints"]["player/messages/mark"]["fault"] = {{"drop", true}, {"times", 1}};
      std::ofstream(file) << content.dump(1);
    }
    devserver::Server server(site.Path());
    server.SetLog(nullptr);
    std::string error;
    ASSERT_TRUE(server.Start(0, error)) << error;
    const fs::path ann = fs::path(work.Path()) / "ann";
    const fs::path ben = fs::path(work.Path()) / "ben";

    GameRun sending = Launch(ann, server.BaseUrl(), std::string("--social-screen login,friends --social-pick ") + ANN + "," + BEN + ",quit");
    ASSERT_EQ(sending.status, 0) << Tail(sending);
    EXPECT_TRUE(EndedByScript(sending)) << Tail(sending);
    EXPECT_TRUE(Says(sending, Pressed(ANN, "SocialPicker(Clone)"))) << Tail(sending);
    EXPECT_TRUE(Says(sending, Pressed(BEN, "SocialFriends(Clone)"))) << Tail(sending);
    EXPECT_EQ(Answered(server, "/social/login", 200), 1);
    ASSERT_EQ(Answered(server, "/player/messages/send", 200), 1) << "one gift sent";

    GameRun claiming = Launch(ben, server.BaseUrl(), std::string("--social-screen login,inbox --social-pick ") + BEN + "," + ANN + ",quit");
    ASSERT_EQ(claiming.status, 0) << Tail(claiming);
    EXPECT_TRUE(EndedByScript(claiming)) << Tail(claiming);
    EXPECT_TRUE(Says(claiming, Pressed(BEN, "SocialPicker(Clone)"))) << Tail(claiming);
    EXPECT_TRUE(Says(claiming, Pressed(ANN, "SocialInbox(Clone)"))) << Tail(claiming);
    EXPECT_EQ(server.Count("/player/messages/mark"), 1) << "claimed once";
    Stored afterClaim = ReadStore(ben);
    if (c.claimAnswerLost) {
      EXPECT_EQ(afterClaim.currency, SyncGameData::DEFAULT_CURRENCY) << "nothing granted before the back-end confirms";
      EXPECT_EQ(afterClaim.pending.size(), 1u) << "the claim is kept for the next start";
    } else {
      EXPECT_EQ(afterClaim.currency, SyncGameData::DEFAULT_CURRENCY + 1);
      EXPECT_EQ(afterClaim.granted.size(), 1u);
    }
    EXPECT_EQ(ReadStore(ann).currency, SyncGameData::DEFAULT_CURRENCY) << "sending costs and grants nothing";

    // Two more starts of Ben's game, still logged in, each opening the inbox
    // and trying to claim Ann's gift again: the list no longer offers it.
    for (int restart = 1; restart <= 2; ++restart) {
      SCOPED_TRACE("restart " + std::to_string(restart));
      GameRun again = Launch(ben, server.BaseUrl(), std::string("--social-screen inbox --social-pick ") + ANN + ",quit");
      ASSERT_EQ(again.status, 0) << Tail(again);
      EXPECT_TRUE(EndedByScript(again)) << Tail(again);
      EXPECT_TRUE(Says(again, "scripted pick \"" + std::string(ANN) + "\": SocialInbox(Clone) has no such row to press"))
          << Tail(again);
      Stored stored = ReadStore(ben);
      EXPECT_EQ(stored.currency, SyncGameData::DEFAULT_CURRENCY + 1) << "granted exactly once";
      EXPECT_EQ(stored.granted.size(), 1u);
      EXPECT_TRUE(stored.pending.empty());
    }
    // The lost answer's claim went out once more, at the first restart only.
    EXPECT_EQ(server.Count("/player/messages/mark"), c.claimAnswerLost ? 2 : 1);
    server.Stop();
  }
}
