// One test per row of RemoteConfig's decision table, over real HTTP against
// the development back-end.

#include "tests/src/services/services_test_env.h"

using Plimsa::SDK::RemoteConfig;

namespace {

// Runs RemoteConfig's loading routine against a local back-end and checks which configuration
// reaches the callback and what is left in the store. A test first sets the stored build, cache
// and address through OfflineData or PresetCache and, where needed, changes the back-end's
// content. Run then steps the world until the routine ends, so the checks after it see finished
// work. The delivered ids, the id in save.bin and ConfigURL are read together, because a cache
// counts as current only for the address stored beside it. Tests that loop over cases reset the
// singleton and clear the deliveries themselves, as the fixture is built once per test.
RemoteConfig& Config() { return RemoteConfig::Instance(); }

}  // namespace

class RemoteConfigTable : public ServicesTest {};

TEST_F(RemoteConfigTable, FirstOnlineLaunchDownloadsCachesAndDeliversOnce) {
  OfflineData::SetString("BUILD_NUMBER", "1");
  Plimsa::SDK::DeviceInfo::Instance().Init(nullptr);
  platform::sdk::Attribution::CreateInstance();
  platform::sdk::Attribution::Start();
  const std::string playerId = platform::sdk::Attribution::UserId();
  ASSERT_FALSE(playerId.empty());
  // The two ids must differ, or the body check at the end could not tell which of them was sent.
  ASSERT_NE(playerId, Plimsa::SDK::DeviceInfo::Instance().LocalPLUID());

  Run(Config().StartLoadingConfig(gameInfo, Collect()));

  // Comparing the whole list also catches a second delivery. It has to be an ASSERT, because
  // delivered[0] is read next.
  ASSERT_EQ(DeliveredIds(), std::vector<std::string>{"online-a"});
  EXPECT_EQ(delivered[0].attMinLevel, 4);
  EXPECT_EQ(delivered[0].levelsData, std::vector<std::string>{"BallDrop_1"});
  EXPECT_EQ(delivered[0].reviewLevel, 10);  // missing in the file: the record's default
  EXPECT_EQ(CachedId(), "online-a");
  EXPECT_EQ(OfflineData::GetString("ConfigURL"), Url("files/config/a.json"));
  EXPECT_TRUE(Config().IsOnlineConfigLoaded());
  EXPECT_FALSE(Config().IsRequestingConfig());
  EXPECT_EQ(server.Count("/files/config/a.json"), 1);

  // The request itself: the body in field order with the attribution SDK's
  // player id (never the locally made one), under the Android token.
  auto seen = server.Requests();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen[0].path, "/game/config");
  EXPECT_EQ(seen[0].tokenName, "plimsaToken_android");
  EXPECT_EQ(seen[0].contentType, "application/json");
  // The body is compared as text, so field order and spacing count, and buildNumber must go out as
  // the number 1 although gameInfo holds the text "1".
  EXPECT_EQ(seen[0].body,
            R"({"bundleId":"com.doodlewick.game","plUid":")" + playerId + R"(","platform":"Android","buildNumber":1})");
}

TEST_F(RemoteConfigTable, TheCachedAddressDeliversTheCacheWithoutDownloading) {
  struct Case {
    const char* storedBuild;
    const char* why;
  };
  // gameInfo.buildNumber is "1", so a stored "0" stands for a build change. Both cases expect the
  // same result: a matching address outweighs the build.
  for (const Case& c : {Case{"1", "same build"}, Case{"0", "after a build change too"}}) {
    SCOPED_TRACE(c.why);
    RemoteConfig::ResetInstance();
    delivered.clear();
    server.ClearRequests();
    PresetCache("cached", Url("files/config/a.json"), c.storedBuild);

    Run(Config().StartLoadingConfig(gameInfo, Collect()));

    // The id shows the source: "cached" exists only in save.bin, while a download of a.json would
    // deliver "online-a".
    EXPECT_EQ(DeliveredIds(), std::vector<std::string>{"cached"});
    EXPECT_EQ(server.Count("/files/config/a.json"), 0);
    EXPECT_TRUE(Config().IsOnlineConfigLoaded());
    EXPECT_EQ(CachedId(), "cached");
  }
}

TEST_F(RemoteConfigTable, AnAnswerWithoutAnAddressDeliversAndCachesThePackagedDefault) {
  struct Case {
    const char* why;
    nlohmann::json answer;
    nlohmann::json fault;
  };
  // The third case keeps a usable address in its answer, so only the malformed fault can lead to
  // the default there.
  const std::vector<Case> cases = {
      {"empty message", {{"message", ""}}, nullptr},
      {"a text without an address", {{"message", "use the default"}}, nullptr},
      {"an answer that is not JSON", {{"message", "{base}files/config/a.json"}}, {{"malformed", true}}},
      {"a message that is not a text", {{"message", 7}}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    RemoteConfig::ResetInstance();
    delivered.clear();
    // This cache is readable and from the same build, yet the default must replace it: an answer
    // without an address is not treated like a failed download.
    PresetCache("cached", Url("files/config/b.json"), "1");
    content["endpoints"]["game/config"]["answer"] = c.answer;
    // Set in every case, null included, so that the malformed fault of the third case does not
    // carry over into the fourth.
    content["endpoints"]["game/config"]["fault"] = c.fault;
    WriteContent();

    Run(Config().StartLoadingConfig(gameInfo, Collect()));

    EXPECT_EQ(DeliveredIds(), std::vector<std::string>{PACKAGED_ID});
    ASSERT_TRUE(delivered[0].levelsData.has_value());
    EXPECT_FALSE(delivered[0].levelsData->empty());
    EXPECT_EQ(CachedId(), PACKAGED_ID);
    // The fallback "<missing>" tells an address stored as empty from a key that was never written.
    EXPECT_EQ(OfflineData::GetString("ConfigURL", "<missing>"), "");
    // The back-end did answer, and that alone counts as online here, even though no file was
    // downloaded.
    EXPECT_TRUE(Config().IsOnlineConfigLoaded());
  }
}

TEST_F(RemoteConfigTable, AFailedDownloadIsFetchedThroughTheProxyAndCachedUnderItsOwnAddress) {
  // The address carries its own query: it must reach the proxy whole.
  std::string address = Url("files/config/a.json?sig=abc&v=2");
  content["endpoints"]["game/config"]["answer"] = {{"message", address}};
  WriteContent();
  // The fault is keyed by the path alone, without the query that the address carries.
  SetFault("files", "files/config/a.json", {{"status", 500}});
  OfflineData::SetString("BUILD_NUMBER", "1");

  Run(Config().StartLoadingConfig(gameInfo, Collect()));

  EXPECT_EQ(DeliveredIds(), std::vector<std::string>{"online-a"});
  EXPECT_EQ(OfflineData::GetString("ConfigURL"), address);
  EXPECT_EQ(CachedId(), "online-a");
  EXPECT_EQ(Config().ProxyURL(), Url("game/proxy?link="));
  std::vector<devserver::SeenRequest> proxied;
  for (const auto& seen : server.Requests())
    if (seen.path == "/game/proxy") proxied.push_back(seen);
  ASSERT_EQ(proxied.size(), 1u);
  // Splitting the address at "&" like ordinary parameters would cut it to "...a.json?sig=abc" and
  // lose "v=2".
  EXPECT_EQ(proxied[0].query, address);
  EXPECT_EQ(proxied[0].status, 200);
  EXPECT_TRUE(log.Contains("[Plimsa]Error: HTTP/1.1 500 Internal Server Error - url: "));
  EXPECT_FALSE(log.Contains("sig=abc")) << "the address's query values stay out of the log";
}

TEST_F(RemoteConfigTable, BothDownloadsFailingFallBackByBuild) {
  struct Case {
    const char* storedBuild;
    const char* expected;
    const char* why;
  };
  for (const Case& c : {Case{"0", PACKAGED_ID, "first launch of a new build: the old cache is ignored"},
                        Case{"1", "cached", "same build: the cache"}}) {
    SCOPED_TRACE(c.why);
    RemoteConfig::ResetInstance();
    delivered.clear();
    // The empty stored address cannot match the one the back-end names, so the routine has to try
    // the download instead of taking the cache at once.
    PresetCache("cached", "", c.storedBuild);
    content["files"]["files/config/a.json"]["fault"] = {{"status", 500}};
    // Dropping the proxy's connection as well closes the second way to the file, which leaves only
    // the stored build to decide: "0" gives the packaged default, "1" the cache.
    content["proxy"] = {{"fault", {{"drop", true}}}};
    WriteContent();

    Run(Config().StartLoadingConfig(gameInfo, Collect()));

    EXPECT_EQ(DeliveredIds(), std::vector<std::string>{c.expected});
    // False although the back-end named an address: with neither download working, the
    // configuration still counts as not loaded online.
    EXPECT_FALSE(Config().IsOnlineConfigLoaded());
    EXPECT_TRUE(log.Contains("[ProxyRetry-RemoteConfig]"));
  }
}

TEST_F(RemoteConfigTable, AnUnreadableCacheIsDeletedAndThePackagedDefaultCached) {
  OfflineData::SetString("BUILD_NUMBER", "1");
  OfflineData::SetString("ConfigURL", Url("files/config/a.json"));
  // The temporary stream closes at the end of this statement, so the text is in the file before
  // the routine reads it.
  std::ofstream(data.Path("save.bin"), std::ios::binary) << "this is no configuration";

  // The back-end names the cached address, so the cache is what is read.
  Run(Config().StartLoadingConfig(gameInfo, Collect()));

  EXPECT_EQ(DeliveredIds(), std::vector<std::string>{PACKAGED_ID});
  EXPECT_EQ(CachedId(), PACKAGED_ID);
  EXPECT_EQ(OfflineData::GetString("ConfigURL", "<missing>"), "");
  EXPECT_EQ(log.AtLeast(platform::log::Level::Error).size(), 1u);
  EXPECT_TRUE(log.Contains("save.bin"));
}

TEST_F(RemoteConfigTable, ASecondRequestWhileOneRunsDeliversNothing) {
  // The delay keeps the first request open while the second call is made.
  SetFault("endpoints", "game/config", {{"delayMs", 300}});
  std::vector<std::string> first, second;
  // Both routines are started directly, because Run would wait for the first to end before the
  // second could begin.
  auto firstHandle = engine::StartGlobalRoutine(
      Config().StartLoadingConfig(gameInfo, [&first](const Plimsa::GameConfig& c) { first.push_back(c.cfgId); }));
  auto secondHandle = engine::StartGlobalRoutine(
      Config().StartLoadingConfig(gameInfo, [&second](const Plimsa::GameConfig& c) { second.push_back(c.cfgId); }));
  // Nothing has stepped the world yet, so the second routine must have ended within its own start.
  EXPECT_FALSE(secondHandle.IsRunning()) << "the second call ends at once";
  // The refused call must not clear the flag that belongs to the first request.
  EXPECT_TRUE(Config().IsRequestingConfig());

  ASSERT_TRUE(StepUntil([&] { return !firstHandle.IsRunning(); }));
  EXPECT_EQ(first, std::vector<std::string>{"online-a"});
  EXPECT_TRUE(second.empty());
  EXPECT_EQ(server.Count("/game/config"), 1);
  EXPECT_FALSE(Config().IsRequestingConfig());
}
