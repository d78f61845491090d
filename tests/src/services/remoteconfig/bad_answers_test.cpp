// Bad answers of the back-end and the file server: each run ends with the
// cached or the packaged configuration, and nothing is thrown.

#include "tests/src/services/services_test_env.h"

using Plimsa::SDK::RemoteConfig;

namespace {

RemoteConfig& Config() { return RemoteConfig::Instance(); }

using testsupport::RefusingPort;

}  // namespace

class RemoteConfigBadAnswers : public ServicesTest {};

TEST_F(RemoteConfigBadAnswers, BackEndFaultsEndWithTheCacheOrTheDefault) {
  struct Case {
    const char* why;
    nlohmann::json fault;
    // An answer that is not a 200 keeps the cached configuration, and so do a dropped connection
    // and one over the size cap. A 200 whose text is not JSON goes to the packaged default, even
    // though a cache is there.
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"500", {{"status", 500}}, "cached"},
      {"401", {{"status", 401}}, "cached"},
      {"204 (neither success nor failure)", {{"status", 204}}, "cached"},
      {"201", {{"status", 201}}, "cached"},
      {"a dropped connection", {{"drop", true}}, "cached"},
      {"an answer larger than the cap", {{"oversizedBytes", 5 * 1024 * 1024}}, "cached"},
      {"a 200 answer that is not JSON", {{"malformed", true}}, PACKAGED_ID},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    RemoteConfig::ResetInstance();
    delivered.clear();
    // Written again for each row, because a run can replace the cache: the packaged default is
    // saved there when it is delivered.
    PresetCache("cached", Url("files/config/b.json"), "1");
    SetFault("endpoints", "game/config", c.fault);

    Run(Config().StartLoadingConfig(gameInfo, Collect()));

    EXPECT_EQ(DeliveredIds(), std::vector<std::string>{c.expected});
    // None of these answers yields a usable address, so the configuration file itself must not be
    // asked for.
    EXPECT_EQ(server.Count("/files/config/a.json"), 0);
    EXPECT_FALSE(Config().IsRequestingConfig());
  }
}

TEST_F(RemoteConfigBadAnswers, ARefusedConnectionWithoutCacheDeliversThePackagedDefault) {
  RefusingPort nobody;
  // GameInfo holds the back-end's address in Base64, so the replacement has to be encoded the same
  // way.
  gameInfo.apiURL = Utils::EncodeBase64(nobody.Url("/"));
  OfflineData::SetString("BUILD_NUMBER", "1");

  Run(Config().StartLoadingConfig(gameInfo, Collect()));

  EXPECT_EQ(DeliveredIds(), std::vector<std::string>{PACKAGED_ID});
  // The packaged default is not just delivered but also saved, so the next run finds it as its
  // cache.
  EXPECT_EQ(CachedId(), PACKAGED_ID);
  EXPECT_TRUE(log.Contains("[Plimsa]Error: Couldn't connect to server"));
  // Delivering a configuration is not enough for this flag; it stays false unless one came from
  // the server.
  EXPECT_FALSE(Config().IsOnlineConfigLoaded());
}

TEST_F(RemoteConfigBadAnswers, ABackEndSlowerThanFiveSecondsTimesOut) {
  PresetCache("cached", "", "1");
  SetFault("endpoints", "game/config", {{"delayMs", 8000}});

  auto started = std::chrono::steady_clock::now();
  // The 20 s allowed for the run lie well above the 8 s delay, so it is the request's own time-out
  // that ends the wait.
  Run(Config().StartLoadingConfig(gameInfo, Collect()), 20);
  double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  EXPECT_EQ(DeliveredIds(), std::vector<std::string>{"cached"});
  EXPECT_TRUE(log.Contains("[Plimsa]Error: Timeout was reached"));
  // The lower bound leaves a little room for clock differences around 5 s. The upper one stays
  // below the 8 s delay, so waiting for the server's answer would fail the test.
  EXPECT_GE(waited, 4.9);
  EXPECT_LT(waited, 7.5) << "the request gives up at its time-out, not when the server answers";
}

TEST_F(RemoteConfigBadAnswers, UnusableConfigurationFilesFallBack) {
  struct Case {
    const char* why;
    nlohmann::json file;
  };
  const std::vector<Case> cases = {
      {"not JSON", {{"json", nullptr}, {"fault", {{"malformed", true}}}}},
      {"not an object", {{"json", {1, 2, 3}}}},
      {"a field of the wrong kind", {{"json", {{"cfgId", "x"}, {"attMinLevel", "two"}}}}},
      {"an empty answer", {{"json", nullptr}, {"fault", {{"status", 204}}}}},
      // Well-formed, but no level could ever start from it.
      {"no level list", {{"json", {{"cfgId", "no-list"}}}}},
      {"no playable level", {{"json", {{"cfgId", "no-level"}, {"levelsData", {"Boot", "Nope_1", "../scenes/Sandwich_1", ""}}}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    RemoteConfig::ResetInstance();
    delivered.clear();
    PresetCache("cached", "", "1");
    // The back-end's answer is good this time and leads to this file; the fault lies in the file
    // alone.
    content["files"]["files/config/a.json"] = c.file;
    WriteContent();

    Run(Config().StartLoadingConfig(gameInfo, Collect()));

    // Unlike a back-end answer that is not JSON, a bad file leads back to the cache and not to the
    // packaged default.
    EXPECT_EQ(DeliveredIds(), std::vector<std::string>{"cached"});
    EXPECT_EQ(OfflineData::GetString("ConfigURL"), "") << "nothing was cached from the address";
    EXPECT_EQ(CachedId(), "cached");
    EXPECT_FALSE(Config().IsOnlineConfigLoaded());
  }
  // The log gathers lines over all rows, so it is checked once after the loop. The count of 4
  // includes the empty name and the one with a path in it.
  EXPECT_TRUE(log.Contains("[RemoteConfig]the downloaded configuration is not used: it has no level list"));
  EXPECT_TRUE(log.Contains("[RemoteConfig]the downloaded configuration is not used: none of its 4 level names"));
}

TEST_F(RemoteConfigBadAnswers, AnUnusableCacheIsSetAsideAndThePackagedDefaultTakesOver) {
  // Cached by an earlier run: a list of names that are no level of this build.
  Plimsa::GameConfig stale;
  stale.cfgId = "stale";
  stale.levelsData = std::vector<std::string>{"Gone_1"};
  // The file is valid and loads without trouble; it is the level name that makes it unusable, so
  // the check has to look at the content.
  ASSERT_TRUE(Utils::SaveFile(stale, "save.bin"));
  OfflineData::SetString("BUILD_NUMBER", "1");
  // With this fault a usable cache would be delivered, as the table of back-end faults shows. Here
  // the cache fails as well, which leaves the packaged default.
  SetFault("endpoints", "game/config", {{"status", 500}});

  Run(Config().StartLoadingConfig(gameInfo, Collect()));

  EXPECT_EQ(DeliveredIds(), std::vector<std::string>{"localConfig"});
  EXPECT_EQ(CachedId(), "localConfig");
  std::vector<std::string> aside;
  // With a start position of 0, rfind looks at the beginning of the name alone, which makes this a
  // prefix test.
  for (const auto& entry : std::filesystem::directory_iterator(data.Path()))
    if (entry.path().filename().string().rfind("save.bin.unusable-", 0) == 0) aside.push_back(entry.path());
  ASSERT_EQ(aside.size(), 1u);
  // The old file is moved, not deleted or overwritten: it can still be read under its new name,
  // while save.bin now holds the packaged default.
  EXPECT_EQ(Utils::LoadFileFullPath<Plimsa::GameConfig>(aside[0]).cfgId, "stale");
  EXPECT_TRUE(log.Contains("[RemoteConfig]the cached configuration is not used: none of its 1 level names"));
}

TEST_F(RemoteConfigBadAnswers, ABuildNumberThatIsNotANumberSendsNothing) {
  // The build number is checked before anything is sent, so "1.0" means no request at all, and the
  // run goes straight to the cache stored under the same number.
  gameInfo.buildNumber = "1.0";
  PresetCache("cached", "", "1.0");

  Run(Config().StartLoadingConfig(gameInfo, Collect()));

  EXPECT_EQ(DeliveredIds(), std::vector<std::string>{"cached"});
  EXPECT_EQ(server.Count("/game/config"), 0);
  EXPECT_TRUE(log.Contains("[RemoteConfig]GameInfo.buildNumber \"1.0\" is not a decimal number"));
}
