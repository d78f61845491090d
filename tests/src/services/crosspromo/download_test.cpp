// Sprite-sheet downloads: only a whole picture replaces the cached one.

#include "tests/src/services/crosspromo/crosspromo_test_env.h"

namespace {

// Binary mode keeps the bytes as they are, since the result is compared with a whole picture. A
// file that cannot be opened reads as empty text.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Files in the cache folder other than the cache files themselves.
std::vector<std::string> Leftovers() {
  // Looks for remains of unfinished downloads. The iterator throws if the cache folder does not
  // exist, so a picture should have been cached before this is called.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(CrossPromo::GetDirectoryPath())) {
    std::string name = entry.path().filename().string();
    if (name != "data.bin" && name != "data1.bin") names.push_back(name);
  }
  return names;
}

}  // namespace

// Whatever goes wrong with the download, the cached file must keep its bytes and still be loaded
// for its position.
TEST_F(CrossPromoTest, ABrokenDownloadKeepsTheCachedPicture) {
  struct Case {
    const char* why;
    nlohmann::json fault;
  };
  const std::vector<Case> cases = {
      {"a connection dropped before the body", {{"drop", true}}},
      {"a 500", {{"status", 500}}},
      {"a 404", {{"status", 404}}},
      {"bytes that are not a picture", {{"malformed", true}}},
      {"a picture larger than the answer cap", {{"oversizedBytes", 5 * 1024 * 1024}}},
  };
  // Has the same 2 x 1 grid as the sheet on offer but another colour, so the grid size could not
  // reveal a wrong replacement; the comparison of the bytes does.
  const std::string cached = devserver::MakeFoodSheet(2, 1, 32, "#7b4a2d");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ASSERT_TRUE(platform::fs::WriteFileAtomic(CrossPromo::CacheFilePath(0), cached));
    SetGames({Game(0)});
    // Has to follow Game(0), which writes the picture's entry on the back-end anew.
    SetFault("files", "files/promo/0.png", c.fault);
    log.Clear();

    Fetch();

    EXPECT_EQ(ReadAll(CrossPromo::CacheFilePath(0)), cached) << "the earlier picture stays";
    EXPECT_TRUE(promo->HasTexture(0)) << "and is shown";
    EXPECT_EQ(promo->GetGridSize(0), (engine::Vector2{2, 1}));
    EXPECT_EQ(Leftovers(), std::vector<std::string>{}) << "no part of the download is left behind";
    EXPECT_TRUE(log.Contains("[CrossPromo]")) << "one line names the fault";
  }
}

// A failure stays with its own position: no file is created for entry 0, and entry 1 is still
// fetched.
TEST_F(CrossPromoTest, ABrokenDownloadWithoutACacheLeavesTheEntryWithoutPicture) {
  SetGames({Game(0), Game(1)});
  SetFault("files", "files/promo/0.png", {{"drop", true}});
  Fetch();

  EXPECT_FALSE(std::filesystem::exists(CrossPromo::CacheFilePath(0)));
  EXPECT_FALSE(promo->HasTexture(0));
  EXPECT_TRUE(promo->HasTexture(1)) << "the next position still downloads";
  // The rotation passes over entry 0, which has no picture, so both updates show entry 1.
  EXPECT_EQ(Shown(2), (std::vector<int>{1, 1}));
}

// The two sheets differ in shape to show where each picture came from: 128 x 64 pixels in cells of
// 32 give 4 x 2 from the download, and 96 x 32 give 3 x 1 from the cache.
TEST_F(CrossPromoTest, AWholeDownloadReplacesTheCacheAndAnEmptyLinkUsesIt) {
  ASSERT_TRUE(platform::fs::WriteFileAtomic(CrossPromo::CacheFilePath(1), devserver::MakeFoodSheet(3, 1, 32, "#7b4a2d")));
  // Made with picture false, so the back-end has no file for this position and the cache is the
  // only source.
  nlohmann::json cachedOnly = Game(1, false);
  cachedOnly["imageLink"] = "";
  SetGames({Game(0, true, 4, 2), cachedOnly});
  Fetch();

  EXPECT_EQ(promo->GetGridSize(0), (engine::Vector2{4, 2}));
  EXPECT_EQ(promo->GetGridSize(1), (engine::Vector2{3, 1})) << "an empty link shows the cached picture of its position";
  EXPECT_EQ(server.Count("/files/promo/1.png"), 0);
}

// The default entry has the index -1. No list is fetched here, so the button update falls back to
// it.
TEST_F(CrossPromoTest, TheDefaultEntryComesFromThePackagedAssets) {
  Run(promo->LoadDefaultData());

  ASSERT_TRUE(promo->HasDefaultCrossPromo());
  EXPECT_EQ(promo->GetGameName(-1), "Doodlewick Donuts");
  EXPECT_EQ(promo->GetGridSize(-1), (engine::Vector2{4, 2}));
  promo->UpdateButton(*button);
  EXPECT_EQ(button->Index(), -1);
  EXPECT_EQ(button->image->GetPicture(), promo->GetTexture(-1));
}

// The first fetch succeeds and leaves a saved list; the broken fetches after it must bring back
// both entries from that copy.
TEST_F(CrossPromoTest, BadListsFallBackToTheSavedOneAndBeaconsStillGo) {
  SetGames({Game(0), Game(1)});
  Fetch();
  ASSERT_EQ(promo->Entries().size(), 2u);
  const std::string saved = OfflineData::GetString(CrossPromo::PROMO_SAVE);
  ASSERT_FALSE(saved.empty());

  struct Case {
    const char* why;
    nlohmann::json fault;
  };
  const std::vector<Case> cases = {
      {"a 500", {{"status", 500}}},
      {"a dropped connection", {{"drop", true}}},
      {"an answer that is not JSON", {{"malformed", true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Put back before each pass, so no case depends on what the previous one left in the store.
    OfflineData::SetString(CrossPromo::PROMO_SAVE, saved);
    SetFault("endpoints", "player/promo/fetch/v2", c.fault);
    Fetch();
    EXPECT_EQ(promo->Entries().size(), 2u);
    EXPECT_EQ(promo->GetGameName(1), "Game 1");
    // Forgets the requests so far, so the count below covers this pass alone. The first update
    // after a fetch shows entry 0, which sends its impression once.
    server.ClearRequests();
    Shown(1);
    Settle();
    EXPECT_EQ(server.Count("/files/promo/impression-0"), 1);
  }
}

// The saved text is valid JSON, but its name is a number where a text is needed. The status 500
// forces the fallback to this copy, which is then deleted so that later fetches do not meet it
// again.
TEST_F(CrossPromoTest, AListThatDoesNotFitIsDroppedWithTheSavedCopy) {
  OfflineData::SetString(CrossPromo::PROMO_SAVE, "[{\"name\": 5}]");
  SetFault("endpoints", "player/promo/fetch/v2", {{"status", 500}});
  Fetch();

  // Without a usable list there is no value at all, rather than an empty list.
  EXPECT_FALSE(promo->Responses().has_value());
  EXPECT_FALSE(OfflineData::ContainsKey(CrossPromo::PROMO_SAVE));
  EXPECT_TRUE(log.Contains("[CROSSPROMOTE]"));
}
