// The cross-promotion button as the result, settings and update screens
// place it: present and wired to its view, playing the promotion's sprite
// sheet, hidden when there is nothing to show, and a click that opens the
// store page with the referrer and reports once. The promotions come from
// the saved list and the cached pictures, as on a launch without a network.

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/sdk/sdk.h"
#include "src/core/settings/settings.h"
#include "src/core/utils/offline_data.h"
#include "src/services/ads/ads.h"
#include "src/services/crosspromo/crosspromo.h"
#include "src/services/tracking/tracking.h"
#include "tests/src/ui/screens/screens_test_env.h"
#include "tools/devserver/devserver.h"

namespace screenstest {
namespace {

using Plimsa::SDK::CrossPromo;
using Plimsa::SDK::CrossPromoButton;

// A screen that places the button, and where its view keeps it.
struct Placement {
  const char* path;
  engine::GameObject* (*field)(UIView*);
};

const Placement PLACEMENTS[] = {
    {"UI/Views/Result", [](UIView* v) { return static_cast<ResultView*>(v)->crossPromoButton.Get(); }},
    {"UI/Views/Setting", [](UIView* v) { return static_cast<SettingView*>(v)->crossPromoButton.Get(); }},
    {"UI/Views/Update", [](UIView* v) { return static_cast<UpdateView*>(v)->crossPromoButton.Get(); }},
};

class CrossPromoPlacement : public ScreensTest {
 protected:
  CrossPromoPlacement()
      : noApps("XDG_DATA_HOME", apps.Path().c_str()), noSystemApps("XDG_DATA_DIRS", apps.Path("none").c_str()) {}

  void SetUp() override {
    ScreensTest::SetUp();
    platform::sdk::Device::SetNetworkReachable(false);
    platform::sdk::Attribution::ResetForNewLaunch();
    platform::sdk::Attribution::CreateInstance();
    CrossPromo::SetStoreOpener([this](const std::string& address) { opened.push_back(address); });
    promo = engine::GameObject::Create("CrossPromo")->AddComponent<CrossPromo>();
  }

  void TearDown() override {
    CrossPromo::SetStoreOpener({});
    platform::sdk::Attribution::ResetForNewLaunch();
    platform::sdk::Device::SetNetworkReachable(true);
    ScreensTest::TearDown();
  }

  // One promoted game whose 4 x 2 sheet of 32-pixel cells is in the cache at its position.
  static nlohmann::json Game(int i) {
    const std::string n = std::to_string(i);
    std::ofstream(CrossPromo::CacheFilePath(i), std::ios::binary) << devserver::MakeFoodSheet(4, 2, 32, "#f28cb1");
    return {{"imageLink", ""}, {"clickedLink", ""}, {"name", "Game " + n}, {"impressionLink", ""},
            {"campaignId", "c" + n}, {"bundleId", "com.example.game" + n}, {"resolution", "32x32"}};
  }

  // The list a launch finds saved (none when save is false); then one fetch, which uses it.
  void Offer(const std::vector<nlohmann::json>& games, bool save = true) {
    if (save) OfflineData::SetString(CrossPromo::PROMO_SAVE, nlohmann::json(games).dump());
    promo->CheckCrossPromoLink(Plimsa::GameInfo{});
    ASSERT_TRUE(StepUntil([this] { return !promo->IsChecking(); }));
  }

  void Install(const std::string& bundleId) {
    std::filesystem::create_directories(apps.Path("applications"));
    std::ofstream(apps.Path("applications/" + bundleId + ".desktop")) << "[Desktop Entry]\n";
  }

  // The button a pushed screen holds: it must lie inside the screen's own tree.
  CrossPromoButton* ButtonOf(const Placement& placement, UIView*& view) {
    view = Push(placement.path);
    EXPECT_NE(view, nullptr) << placement.path;
    if (!view) return nullptr;
    engine::GameObject* object = placement.field(view);
    EXPECT_NE(object, nullptr) << placement.path << " does not wire crossPromoButton";
    if (!object) return nullptr;
    bool inside = false;
    for (engine::Transform* t = object->GetTransform(); t; t = t->GetParent()) inside |= t == view->GetTransform();
    EXPECT_TRUE(inside) << placement.path << ": the wired button is not part of the screen";
    return object->GetComponent<CrossPromoButton>();
  }

  void Close() {
    manager->PopView(UILayer::FOREGROUND);
    ASSERT_TRUE(StepUntil([&] { return manager->IsReady(); }));
  }

  int XPromoEvents(const std::string& name) {
    const auto& queue = Plimsa::SDK::TrackingManager::Instance()->XPromoQueue();
    return static_cast<int>(std::count_if(queue.begin(), queue.end(), [&](const auto& e) { return e.eventName == name; }));
  }

  testsupport::TempFolder apps{"dw-promo-apps"};
  testsupport::ScopedEnv noApps;
  testsupport::ScopedEnv noSystemApps;
  CrossPromo* promo = nullptr;
  std::vector<std::string> opened;
};

TEST_F(CrossPromoPlacement, EveryScreenThatPlacesTheButtonPlaysThePromotionsSheet) {
  Offer({Game(0), Game(1)});
  for (const Placement& placement : PLACEMENTS) {
    SCOPED_TRACE(placement.path);
    UIView* view = nullptr;
    CrossPromoButton* button = ButtonOf(placement, view);
    ASSERT_NE(button, nullptr) << "the wired object carries no CrossPromoButton";
    EXPECT_TRUE(button->GetGameObject()->IsActiveInHierarchy());
    ASSERT_TRUE(button->HasContent());
    EXPECT_EQ(button->image->GetPicture(), promo->GetTexture(button->Index())) << "the sheet of the entry shown";
    EXPECT_EQ(button->GameName->text, "Game " + std::to_string(button->Index()));
    EXPECT_EQ(button->Cols(), 4);
    EXPECT_EQ(button->Rows(), 2);
    const engine::Vector4 before = button->TextureST();
    const int frame = button->Frame();
    Frames(4);  // 0.067 s: the next cell of the sheet
    EXPECT_EQ(button->Frame(), (frame + 1) % 8);
    EXPECT_NE(button->TextureST(), before) << "the picture moves on to the next cell";
    Close();
  }
}

TEST_F(CrossPromoPlacement, TheButtonHidesWhenThereIsNothingToShow) {
  struct Case {
    const char* why;
    bool saved;             // a saved list exists (its games below)
    bool installAll;        // every promoted game is installed here
  };
  const Case cases[] = {
      {"offline with no saved list", false, false},
      {"an empty list", true, false},
      {"every promoted game installed", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    OfflineData::ClearKey(CrossPromo::PROMO_SAVE);
    std::vector<nlohmann::json> games;
    if (c.installAll) {
      games = {Game(0), Game(1)};
      Install("com.example.game0");
      Install("com.example.game1");
    }
    Offer(games, c.saved);
    for (const Placement& placement : PLACEMENTS) {
      SCOPED_TRACE(placement.path);
      UIView* view = nullptr;
      CrossPromoButton* button = ButtonOf(placement, view);
      ASSERT_NE(button, nullptr);
      EXPECT_FALSE(button->GetGameObject()->IsActiveSelf());
      EXPECT_FALSE(button->HasContent());
      Close();
    }
  }
  // With the packaged default the same screens show it instead.
  promo->StartRoutine(promo->LoadDefaultData());
  ASSERT_TRUE(StepUntil([this] { return promo->HasDefaultCrossPromo(); })) << "the packaged default did not load";
  UIView* view = nullptr;
  CrossPromoButton* button = ButtonOf(PLACEMENTS[0], view);
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->HasContent());
  EXPECT_EQ(button->Index(), -1);
}

TEST_F(CrossPromoPlacement, AClickOpensTheReferrerLinkAndReportsOnce) {
  Offer({Game(0)});
  for (const Placement& placement : PLACEMENTS) {
    SCOPED_TRACE(placement.path);
    opened.clear();
    const int clicksBefore = XPromoEvents(CrossPromo::CLICK_EVENT);
    UIView* view = nullptr;
    CrossPromoButton* button = ButtonOf(placement, view);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->HasContent());
    auto* card = button->normalPanel->GetComponent<engine::RectTransform>();
    Tap(Centre(card->GetScreenRect()));
    EXPECT_EQ(opened, std::vector<std::string>{"market://details?id=com.example.game0&referrer=campaign_id%253Dc0"});
    EXPECT_EQ(XPromoEvents(CrossPromo::CLICK_EVENT) - clicksBefore, 1) << "one click in the cross-promotion queue";
    Close();
  }
}

// At the reference size, with the banner strip up on the overlay layer: the
// button lies above the banner and clear of the next button, the settings
// button, the percent line and the end text.
TEST_F(CrossPromoPlacement, OnTheResultScreenItKeepsClearOfTheNextButtonAndTheScoreWithTheBannerUp) {
  engine::Screen::SetSize(1080, 1920);
  engine::Screen::SetSafeArea({0, 0, 1080, 1920});
  Offer({Game(0)});
  auto* result = PushAs<ResultView>("UI/Views/Result");
  ASSERT_NE(result, nullptr);
  result->EnableNextButton();
  engine::Transform* overlay = manager->LayerRoots[static_cast<int>(UILayer::OVERLAY)].Get();
  ASSERT_NE(overlay, nullptr);
  engine::GameObject* banner = engine::Instantiate(engine::Resources::LoadPrefab("Ads/Banner"), overlay);
  ASSERT_NE(banner, nullptr);
  Frames(2);
  const auto rect = [](engine::GameObject* o) { return o->GetComponent<engine::RectTransform>()->GetCanvasRect(); };
  const auto overlap = [](const engine::Rect& a, const engine::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
  };
  engine::GameObject* promoButton = result->crossPromoButton.Get();
  ASSERT_NE(promoButton, nullptr);
  ASSERT_TRUE(promoButton->IsActiveInHierarchy());
  const engine::Rect mine = rect(promoButton);
  EXPECT_NEAR(rect(banner).height, AdScreens::BANNER_HEIGHT, 0.5f);
  EXPECT_FALSE(overlap(mine, rect(banner))) << "under the banner";
  EXPECT_GE(mine.x, 0.0f);
  const engine::Rect next = rect(result->nextButton.Get());
  EXPECT_FALSE(overlap(next, rect(banner))) << "the next button under the banner";
  const std::pair<const char*, engine::GameObject*> others[] = {
      {"next button", result->nextButton.Get()},
      {"settings button", result->GetGameObject()->GetTransform()->Find("Safe/SettingsButton")->GetGameObject()},
      {"percent line", result->l_smarter->GetGameObject()},
      {"end text's place", result->endTextDialog->GetTransform()->GetParent()->GetGameObject()},
  };
  for (const auto& [what, object] : others) EXPECT_FALSE(overlap(mine, rect(object))) << "lies on the " << what;
}

}  // namespace
}  // namespace screenstest
