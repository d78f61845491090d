// Which entry a button gets, the sprite-sheet grid and the animation.

#include "tests/src/services/crosspromo/crosspromo_test_env.h"

using Plimsa::SDK::CrossPromoData;
using Plimsa::SDK::UpdateCrossPromoImageInfo;

TEST_F(CrossPromoTest, RoundRobinShowsOnlyEntriesWithAPictureAndFallsBackToTheDefault) {
  struct Case {
    const char* why;
    std::vector<bool> pictures;
    bool withDefault;
    // What successive updates show: an entry's index, -1 for the default, -9 for nothing at all.
    // With pictures {true, false, true}, four updates give 0, 2, 0, 2: index 1 is skipped and the
    // round starts over after 2.
    std::vector<int> shown;
  };
  const std::vector<Case> cases = {
      {"all three pictures", {true, true, true}, false, {0, 1, 2, 0, 1}},
      {"the middle one missing", {true, false, true}, false, {0, 2, 0, 2}},
      {"only the last", {false, false, true}, false, {2, 2, 2}},
      {"none, with the default", {false, false}, true, {-1, -1}},
      {"none, no default", {false, false}, false, {-9, -9}},
      {"an empty list, with the default", {}, true, {-1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // A new CrossPromo for each row starts the round from the beginning and forgets a default
    // loaded by the row before.
    engine::DestroyImmediate(promo->GetGameObject());
    promo = engine::GameObject::Create("CrossPromo")->AddComponent<CrossPromo>();
    // A picture saved by an earlier row must not stand in for one that this row leaves missing.
    std::filesystem::remove_all(CrossPromo::GetDirectoryPath());
    if (c.withDefault) Run(promo->LoadDefaultData());
    std::vector<nlohmann::json> games;
    for (std::size_t i = 0; i < c.pictures.size(); ++i) games.push_back(Game(int(i), c.pictures[i]));
    SetGames(games);
    platform::sdk::Attribution::ResetForNewLaunch();
    platform::sdk::Attribution::CreateInstance();
    int impressions = 0;
    // Filters by name, since other events may pass through the same hook. The counter is captured
    // by reference and belongs to this row alone.
    platform::sdk::Attribution::AddEventHook([&impressions](const platform::sdk::AttributionEvent& e) {
      if (e.name == CrossPromo::IMPRESSION_EVENT) ++impressions;
    });
    Fetch();
    // From here on the server's list holds what showing the entries causes, without the downloads
    // of the fetch.
    server.ClearRequests();

    EXPECT_EQ(Shown(int(c.shown.size())), c.shown);
    int expected = 0;
    // The comparison adds 1 for an entry and 0 for a negative marker: {0, 1, 2, 0, 1} expects 5
    // impressions, {-1, -1} expects none.
    for (int index : c.shown) expected += index >= 0;
    EXPECT_EQ(impressions, expected) << "one impression per entry shown, none for the default";
    // The beacons travel over HTTP, so they need time to arrive before they are counted.
    Settle();
    int beacons = 0;
    for (const auto& r : server.Requests()) beacons += r.path.starts_with("/files/promo/impression-");
    EXPECT_EQ(beacons, expected);
  }
}

TEST_F(CrossPromoTest, AnInstalledGameIsDroppedAndTheNextOneTakesItsCachePosition) {
  std::filesystem::create_directories(apps.Path("applications"));
  std::ofstream(apps.Path("applications/com.example.game0.desktop")) << "[Desktop Entry]\n";
  SetGames({Game(0), Game(1)});
  Fetch();

  ASSERT_EQ(promo->Entries().size(), 1u);
  EXPECT_EQ(promo->GetGameName(0), "Game 1");
  // Cache positions follow the entries that are kept, not the server's list: Game 1 is second
  // there but is saved at position 0. The installed game is left out before its picture is
  // requested.
  EXPECT_TRUE(std::filesystem::exists(CrossPromo::CacheFilePath(0)));
  EXPECT_FALSE(std::filesystem::exists(CrossPromo::CacheFilePath(1)));
  EXPECT_EQ(server.Count("/files/promo/0.png"), 0);
}

// The number before the first x is the side of a square cell and divides both width and height.
// For "128x999" that gives 1024 / 128 = 8 and 512 / 128 = 4; the 999 plays no part.
TEST(CrossPromoGrid, CellSizeComesFromTheWidthBeforeTheFirstX) {
  struct Case {
    int width, height;
    const char* resolution;
    // Cells across and down, kept as fractions here: 640 / 256 = 2.5 and 896 / 256 = 3.5. Rounding
    // happens later, when the button takes the grid.
    engine::Vector2 grid;
  };
  const std::vector<Case> cases = {
      {1024, 512, "256x256", {4, 2}},
      {1024, 512, "128x999", {8, 4}},
      {512, 256, "", {2, 1}},         // the 256 default
      {512, 256, "abc", {2, 1}},      // not a number: the default stays
      {512, 256, "0x0", {2, 1}},      // a cell of nothing: the default stays
      {640, 896, "256x256", {2.5f, 3.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.resolution);
    CrossPromoData data;
    data.response = CrossPromoResponse{.resolution = c.resolution};
    auto image = std::make_shared<engine::gfx::Image>();
    image->width = c.width;
    image->height = c.height;
    data.texture = image;
    UpdateCrossPromoImageInfo(data);
    EXPECT_EQ(data.gridSize, c.grid);
  }
}

TEST_F(CrossPromoTest, TheButtonPlaysCellsLeftToRightTopRowFirst) {
  // 4 x 2 cells: frame 5 is column 1 of the bottom row.
  SetGames({Game(0, true, 4, 2)});
  Fetch();
  promo->UpdateButton(*button);
  ASSERT_EQ(button->Cols(), 4);
  ASSERT_EQ(button->Rows(), 2);
  struct Step {
    // Time added to what went before. The running sums 0, 0.051, 0.251, 0.351 and 0.401 fit frames
    // of 0.05 s; the extra millisecond keeps them off the frame borders, where float rounding
    // could decide the result.
    float seconds;
    int frame;
    // Scale x and y, then offset x and y. Four by two cells give a scale of 0.25 by 0.5. Offsets
    // count from the bottom, so the top row sits at 0.5: frame 5 is column 5 % 4 = 1, row 5 / 4 =
    // 1, at (0.25, 0).
    engine::Vector4 st;
  };
  const std::vector<Step> steps = {
      {0.0f, 0, {0.25f, 0.5f, 0.0f, 0.5f}},
      {0.051f, 1, {0.25f, 0.5f, 0.25f, 0.5f}},
      {0.2f, 5, {0.25f, 0.5f, 0.25f, 0.0f}},
      {0.1f, 7, {0.25f, 0.5f, 0.75f, 0.0f}},
      {0.05f, 0, {0.25f, 0.5f, 0.0f, 0.5f}},  // wraps after the eighth frame
  };
  for (const Step& s : steps) {
    button->Advance(s.seconds);
    EXPECT_EQ(button->Frame(), s.frame);
    EXPECT_EQ(button->TextureST(), s.st) << "frame " << s.frame;
  }
  const engine::Rect uv = button->image->uvRect;
  // The rectangle is taken apart because TextureST puts the scale first, while a Rect names its
  // position and its size separately.
  EXPECT_EQ((engine::Vector4{uv.width, uv.height, uv.x, uv.y}), button->TextureST()) << "the picture shows the same cell";
}

TEST_F(CrossPromoTest, AGridOfHalvesRoundsToTheEvenNeighbour) {
  // 80 x 112 pixels in cells of 32: 2.5 x 3.5 cells.
  content["files"]["files/promo/odd.png"] = {{"picture", {{"width", 80}, {"height", 112}, {"cell", 16}, {"food", "#f28cb1"}}}};
  nlohmann::json game = Game(0, false);
  game["imageLink"] = "{base}files/promo/odd.png";
  SetGames({game});
  Fetch();
  promo->UpdateButton(*button);
  // 2.5 goes down to 2 and 3.5 goes up to 4. Rounding halves up would give 3 columns, and cutting
  // off the fraction would give 3 rows.
  EXPECT_EQ(button->Cols(), 2);
  EXPECT_EQ(button->Rows(), 4);
}

TEST_F(CrossPromoTest, HideClearsTheButtonAndShowsTheReplacement) {
  engine::GameObject* replacement = engine::GameObject::Create("Replacement");
  // Starts inactive, so that finding it active later proves that hiding the button switched it on.
  replacement->SetActive(false);
  button->replacementObject = replacement;
  promo->UpdateButton(*button);  // nothing at all: hidden

  EXPECT_FALSE(button->HasContent());
  EXPECT_FALSE(button->GetGameObject()->IsActiveSelf());
  EXPECT_TRUE(replacement->IsActiveSelf());
  // Calls the handler directly, although the button's object is inactive, so the handler itself
  // has to cope with having no content.
  button->OnButtonPressed();
  EXPECT_TRUE(opened.empty()) << "a hidden button opens nothing";
}
