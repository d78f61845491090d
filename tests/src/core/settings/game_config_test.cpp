// GameConfig and AdsFrequencyDef: defaults, JSON by field name, the cache format.

#include "src/core/settings/settings.h"
#include "src/core/utils/utils.h"
#include "tests/src/core/core_test_env.h"

using Plimsa::AdsFrequencyDef;
using Plimsa::GameConfig;
using Plimsa::ParseGameConfig;

// The two optional members, adsFrequencyDef and levelsData, start with no value at all, which is a
// different state from a value filled with defaults.
TEST(GameConfig, ANewRecordHoldsTheDefaults) {
  GameConfig config;
  EXPECT_EQ(config.cfgId, "localConfig");
  EXPECT_EQ(config.debugCode, "");
  EXPECT_EQ(config.pushNotificationMinLevel, 15);
  EXPECT_EQ(config.reviewLevel, 10);
  EXPECT_FALSE(config.showBuildInfo);
  EXPECT_FALSE(config.adsFrequencyDef.has_value());
  EXPECT_TRUE(config.showCrossPromote);
  EXPECT_FALSE(config.levelsData.has_value());
  EXPECT_EQ(config.discordLink, GameConfig::DEFAULT_DISCORD_LINK);
  EXPECT_EQ(config.attMinLevel, 2);
  EXPECT_FALSE(config.checkiOS145);

  AdsFrequencyDef ads;
  EXPECT_EQ(ads.DelayLoadBanner, 5);
  EXPECT_EQ(ads.DelayLoadRV, 5);
  EXPECT_EQ(ads.DelayLoadInt, 30);
  EXPECT_EQ(ads.Interstitial, 90);
  EXPECT_EQ(ads.RetryTime, 10);
  EXPECT_EQ(ads.WaitingTime, 10);
  EXPECT_EQ(ads.NumOfRetry, 3);
}

// The text mixes known names, one that the record doesn't know (somethingNew) and a known name
// with null. None of these may make the parse fail: a throw here would end the test.
TEST(GameConfig, ReadsFieldsByNameAndKeepsDefaultsForTheRest) {
  GameConfig config = ParseGameConfig(R"({
    "cfgId": "cfg-7", "debugCode": "1234", "reviewLevel": 4, "showCrossPromote": false,
    "levelsData": ["BallDrop_1", "Sandwich_1"],
    "adsFrequencyDef": {"Interstitial": 45, "RetryTime": 0},
    "somethingNew": {"nested": true}, "checkiOS145": null
  })");
  EXPECT_EQ(config.cfgId, "cfg-7");
  EXPECT_EQ(config.debugCode, "1234");
  EXPECT_EQ(config.reviewLevel, 4);
  EXPECT_FALSE(config.showCrossPromote);
  EXPECT_EQ(config.levelsData, (std::vector<std::string>{"BallDrop_1", "Sandwich_1"}));
  EXPECT_EQ(config.attMinLevel, 2) << "missing: the default";
  EXPECT_EQ(config.pushNotificationMinLevel, 15);
  EXPECT_FALSE(config.checkiOS145) << "null: the default";
  ASSERT_TRUE(config.adsFrequencyDef.has_value());
  EXPECT_EQ(config.adsFrequencyDef->Interstitial, 45);
  // A received zero stays zero here; the start-up replaces it.
  EXPECT_EQ(config.adsFrequencyDef->RetryTime, 0);
  // The nested record follows the same rule as the outer one: only Interstitial and RetryTime were
  // sent, so NumOfRetry keeps its 3.
  EXPECT_EQ(config.adsFrequencyDef->NumOfRetry, 3);

  GameConfig empty = ParseGameConfig("{}");
  EXPECT_EQ(empty, GameConfig{});
  // Null and an empty list are told apart: null leaves levelsData without a value, while [] gives
  // it a value that holds no levels.
  EXPECT_FALSE(ParseGameConfig(R"({"levelsData": null})").levelsData.has_value());
  EXPECT_EQ(ParseGameConfig(R"({"levelsData": []})").levelsData, std::vector<std::string>{});
}

TEST(GameConfig, RefusesTextThatIsNoConfiguration) {
  // The first two texts are not JSON, the next three are JSON but no object, and the rest are
  // objects with a member of the wrong type. A number doesn't pass for a bool, and one bad list
  // item refuses the whole text.
  for (const char* text : {"", "not json", "[1,2]", "\"text\"", "42", R"({"attMinLevel": "two"})",
                           R"({"levelsData": ["a", 3]})", R"({"showCrossPromote": 1})", R"({"cfgId": 5})",
                           R"({"adsFrequencyDef": [1]})"}) {
    SCOPED_TRACE(text);
    EXPECT_ANY_THROW(ParseGameConfig(text));
  }
}

TEST(GameConfig, SurvivesTheBinaryCacheWhole) {
  GameConfig config;
  config.cfgId = "round-trip";
  config.levelsData = std::vector<std::string>{"BallDrop_2", "Sandwich_5"};
  config.adsFrequencyDef = AdsFrequencyDef{};
  // One field away from its default shows that the nested record's content is stored, not just the
  // fact that it was there.
  config.adsFrequencyDef->WaitingTime = 25;
  config.attMinLevel = 6;
  std::string bytes = Utils::ConvertSerializeObjectToByteArray(config);
  EXPECT_EQ(Utils::ConvertByteArrayToSerializeObject<GameConfig>(bytes), config);

  GameConfig bare;  // no optional parts: they come back as none, not as empty
  EXPECT_EQ(Utils::ConvertByteArrayToSerializeObject<GameConfig>(Utils::ConvertSerializeObjectToByteArray(bare)), bare);
  // The bytes name the record they hold, so asking for the nested type is refused instead of
  // giving a record full of defaults.
  EXPECT_THROW(Utils::ConvertByteArrayToSerializeObject<AdsFrequencyDef>(bytes), SerializeError);
}

TEST(VersionData, TakesBundleAndPlatformInThatOrder) {
  Plimsa::VersionData data("com.doodlewick.game", "android");
  // ordered_json keeps members in the order they were added, so the dumped text shows the order in
  // which the conversion writes them.
  nlohmann::ordered_json j = data;
  EXPECT_EQ(j.dump(), R"({"bundleId":"com.doodlewick.game","platform":"android"})");
  // A member missing from the text is no error: bundleId just reads as empty.
  Plimsa::VersionData read = nlohmann::json::parse(R"({"platform":"p"})").get<Plimsa::VersionData>();
  EXPECT_EQ(read.platform, "p");
  EXPECT_EQ(read.bundleId, "");
}
