// Taps: the store page with the campaign referrer, the click reports, and
// application ids from the back-end that must never become paths or commands.

#include "platform/url/url.h"
#include "tests/src/services/crosspromo/crosspromo_test_env.h"

using Plimsa::SDK::StoreAddressFor;

// The referrer value is escaped twice: campaign_id=c1 first becomes campaign_id%3Dc1, then its
// percent sign is escaped too, giving campaign_id%253Dc1. An empty campaign id leaves the whole
// referrer parameter out, not just its value.
TEST(CrossPromoReferrer, StoreAddressCarriesTheCampaign) {
  struct Case {
    const char* bundleId;
    const char* campaignId;
    const char* address;
  };
  const std::vector<Case> cases = {
      {"p", "c1", "market://details?id=p&referrer=campaign_id%253Dc1"},
      {"com.example.game", "", "market://details?id=com.example.game"},
      {"com.example.game", "spring-24", "market://details?id=com.example.game&referrer=campaign_id%253Dspring-24"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StoreAddressFor(CrossPromoResponse{.campaignId = c.campaignId, .bundleId = c.bundleId}), c.address);
}

TEST_F(CrossPromoTest, ATapReportsTheClickAndOpensTheStorePage) {
  SetGames({Game(0), Game(1)});
  Fetch();
  // The first update takes Game(0), the second Game(1), so the tap below must act on the entry now
  // on the button and not on the first in the list.
  promo->UpdateButton(*button);
  promo->UpdateButton(*button);
  // Drops the requests made by the fetch, so that the count after the tap does not include them.
  server.ClearRequests();

  button->OnButtonPressed();
  Settle();

  EXPECT_EQ(opened, std::vector<std::string>{"market://details?id=com.example.game1&referrer=campaign_id%253Dc1"});
  EXPECT_EQ(server.Count("/files/promo/clicked-1"), 1);
  // The event may still wait in the queue or may already have gone out with a batch, depending on
  // timing, so either place is accepted.
  bool queued = false, sent = false;
  for (const auto& e : Plimsa::SDK::TrackingManager::Instance()->XPromoQueue()) queued |= e.eventName == CrossPromo::CLICK_EVENT;
  for (const auto& r : server.Requests())
    sent |= r.path == "/tracking/xpromo" && r.body.find(CrossPromo::CLICK_EVENT) != std::string::npos;
  EXPECT_TRUE(queued || sent) << "the click reaches the cross-promotion queue";
}

TEST_F(CrossPromoTest, ATapOnTheDefaultWithoutCampaignOpensThePlainStorePage) {
  // There is no Fetch here, so the entry list stays empty and UpdateButton falls back to the
  // default, which has no campaign id and so no referrer.
  Run(promo->LoadDefaultData());
  promo->UpdateButton(*button);
  button->OnButtonPressed();
  EXPECT_EQ(opened, std::vector<std::string>{"market://details?id=com.doodlewick.donuts"});
}

TEST_F(CrossPromoTest, HostileApplicationIdsAreNeverPathsOrCommands) {
  // The last id is built with an explicit length of 3, because a plain literal would end at its
  // zero byte and test just "a".
  const std::vector<std::string> hostile = {"x;rm -rf /", "$(touch pwned)", "../../etc/passwd", "`id`", "a b",
                                            "..", ".hidden", "-rf", "com.example/../../x", std::string("a\0b", 3)};
  // Files that a path built from the id would find.
  std::filesystem::create_directories(apps.Path("applications"));
  std::filesystem::create_directories(apps.Path("etc"));
  std::ofstream(apps.Path("etc/passwd.desktop")) << "[Desktop Entry]\n";
  // The file name is exactly one of the ids plus ".desktop". A lookup that skipped the id check
  // would find it and take the game for installed.
  std::ofstream(apps.Path("applications/$(touch pwned).desktop")) << "[Desktop Entry]\n";
  const auto before = std::filesystem::current_path();
  // A command run from one of the ids, such as touch pwned, would leave its file in the current
  // folder, which is why that folder is moved to where the check for "pwned" looks.
  std::filesystem::current_path(apps.Path());

  std::vector<nlohmann::json> games;
  for (const std::string& id : hostile) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(platform::sdk::InstalledApps::IsPlainAppId(id));
    EXPECT_FALSE(platform::sdk::InstalledApps::IsInstalled(id));
    EXPECT_FALSE(platform::url::Resolve(StoreAddressFor(CrossPromoResponse{.campaignId = "c", .bundleId = id})))
        << "the opener refuses the store address";
    nlohmann::json game = Game(0);
    game["bundleId"] = id;
    games.push_back(game);
  }
  SetGames(games);
  Fetch();
  std::filesystem::current_path(before);

  // An installed game is dropped from the entries, so a full list shows that none of the ids
  // matched an application.
  EXPECT_EQ(promo->Entries().size(), hostile.size()) << "never counted as installed";
  EXPECT_FALSE(std::filesystem::exists(apps.Path("pwned")));
  EXPECT_TRUE(log.Contains("Device: not an application id \"x;rm -rf /\""));
  // The zero byte of the id "a\0b" is written as a question mark.
  EXPECT_TRUE(log.Contains("Device: not an application id \"a?b\"")) << "control characters never reach the log";
}

TEST_F(CrossPromoTest, PlainIdsAreFoundInEveryDataFolder) {
  TempFolder system;
  std::filesystem::create_directories(system.Path("applications"));
  std::ofstream(system.Path("applications/org.example.Tool.desktop")) << "[Desktop Entry]\n";
  // The real folder comes last, after one that does not exist and a relative one, so the search
  // has to get past both to find the tool.
  const std::string dirs = apps.Path("none") + ":relative/ignored:" + system.Path();
  testsupport::ScopedEnv dataDirs("XDG_DATA_DIRS", dirs.c_str());
  struct Case {
    const char* id;
    bool installed;
  };
  // The id must match the file name in full and in case: neither org.example.tool nor the prefix
  // org.example finds org.example.Tool.desktop.
  const std::vector<Case> cases = {{"org.example.Tool", true}, {"org.example.tool", false}, {"org.example", false}};
  for (const Case& c : cases) EXPECT_EQ(platform::sdk::InstalledApps::IsInstalled(c.id), c.installed) << c.id;
}
