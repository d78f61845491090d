// The packaged settings asset and the run's server override.

#include <fstream>
#include <filesystem>

#include "src/core/settings/settings.h"
#include "src/core/utils/utils.h"
#include "tests/src/core/core_test_env.h"

using Plimsa::GameInfo;

// Reads the packaged assets unless a test moves the root. The server override is static, so the
// destructor drops it, or a test that set one would change the address seen by the tests after it.
class GameInfoAsset : public CoreTest {
 protected:
  GameInfoAsset() { engine::AssetDatabase::SetRoot(platform::fs::AssetsPath()); }
  ~GameInfoAsset() override { GameInfo::ClearServerOverride(); }
};

TEST_F(GameInfoAsset, ThePackagedSettingsPointAtTheLocalBackEnd) {
  GameInfo* info = GameInfo::Load();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->DecodedApiURL(), "http://127.0.0.1:8787/");
  EXPECT_NE(info->apiURL, info->DecodedApiURL()) << "kept as Base64";
  EXPECT_EQ(info->remoteConfigAPI, "game/config");
  EXPECT_EQ(info->trackingEventAPI, "tracking/event");
  EXPECT_EQ(info->trackingConnectAPI, "tracking/connect");
  EXPECT_EQ(info->playerAuthAPI, "player/auth/v2");
  EXPECT_EQ(info->buildNumber, "1");
  EXPECT_EQ(info->BuildNumberValue(), 1);
  EXPECT_EQ(info->buildVersion, "1.0.0");
  // The keys are content, and each request kind has its own token.
  EXPECT_FALSE(info->plimsaToken.empty());
  EXPECT_FALSE(info->plimsaToken_android.empty());
  EXPECT_NE(info->plimsaToken, info->plimsaToken_android);
  EXPECT_FALSE(info->MediationKey.empty());
  // Addresses are compared, not texts: both getters must hand out the Android token member itself,
  // and another member with equal text would not pass.
  EXPECT_EQ(&info->GetToken(), &info->plimsaToken_android);
  EXPECT_EQ(&info->GetPLToken(), &info->plimsaToken_android);
  EXPECT_EQ(GameInfo::Load(), info) << "one shared asset";
  EXPECT_TRUE(log.AtLeast(platform::log::Level::Warning).empty());
}

TEST_F(GameInfoAsset, TheServerOptionReplacesTheDecodedBaseOrSaysWhyNot) {
  struct Case {
    const char* url;
    const char* base;  // nullptr: refused
  };
  // The first four are accepted. A base without a final slash gets one, and the scheme may be in
  // capitals, which are kept as typed. The others are refused for a wrong or absent scheme, no
  // host, a space, a query or a line break.
  const std::vector<Case> cases = {
      {"http://127.0.0.1:9000/", "http://127.0.0.1:9000/"},
      {"http://127.0.0.1:9000", "http://127.0.0.1:9000/"},
      {"https://dev.example.org/api", "https://dev.example.org/api/"},
      {"HTTPS://dev.example.org/", "HTTPS://dev.example.org/"},
      {"ftp://127.0.0.1/", nullptr},
      {"file:///etc/", nullptr},
      {"127.0.0.1:8787", nullptr},
      {"", nullptr},
      {"http://", nullptr},
      {"http:///path", nullptr},
      {"http://host/ x", nullptr},
      {"http://host/?q=1", nullptr},
      {"http://host/\r\nX: y", nullptr},
  };
  GameInfo info;
  // This base differs from every address in the table, so the decoded result shows whether the
  // override or the packaged value was used.
  info.apiURL = Utils::EncodeBase64("http://packaged/");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    // An address accepted in an earlier round would otherwise still be in force and hide the
    // packaged base when a later one is refused.
    GameInfo::ClearServerOverride();
    std::string error = GameInfo::OverrideServer(c.url);
    if (c.base) {
      EXPECT_EQ(error, "");
      EXPECT_EQ(info.DecodedApiURL(), c.base);
    } else {
      EXPECT_NE(error.find("--server: "), std::string::npos) << error;
      EXPECT_EQ(info.DecodedApiURL(), "http://packaged/") << "a refused address changes nothing";
    }
  }
  GameInfo::ClearServerOverride();
  EXPECT_EQ(GameInfo::ServerOverride(), "");
  // The same GameInfo object gives the packaged base again, so the override is looked up at each
  // call and never written into apiURL.
  EXPECT_EQ(info.DecodedApiURL(), "http://packaged/");
}

TEST_F(GameInfoAsset, BuildNumbersMustBePlainDecimals) {
  struct Case {
    const char* text;
    std::optional<int> value;
  };
  // Only plain digits that fit an int give a number. 99999999999 is all digits but larger than
  // 2147483647, so it gives no value instead of a wrapped one.
  const std::vector<Case> cases = {{"1", 1},          {"120", 120},          {"0", 0},       {"", std::nullopt},
                                   {"1.0", std::nullopt}, {" 1", std::nullopt}, {"1a", std::nullopt},
                                   {"99999999999", std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    GameInfo info;
    info.buildNumber = c.text;
    EXPECT_EQ(info.BuildNumberValue(), c.value);
  }
}

TEST_F(GameInfoAsset, AMalformedSettingsFileIsRefusedWithItsName) {
  TempFolder assets;
  std::filesystem::create_directories(assets.Path("resources/Settings"));
  // The JSON is well formed and names the right type. Only apiURL is wrong, a number where text
  // belongs, so the refusal must come from reading that field.
  std::ofstream(assets.Path("resources/Settings/GameInfo.json"))
      << R"({"type": "Plimsa.GameInfo", "apiURL": 5})";
  // The fixture's constructor chose the packaged assets, so the root has to move before Load or
  // the valid file would be read.
  engine::AssetDatabase::SetRoot(assets.Path());
  EXPECT_EQ(GameInfo::Load(), nullptr);
  EXPECT_TRUE(log.Contains("GameInfo.json"));
  EXPECT_TRUE(log.Contains("apiURL"));
}
