#pragma once
// The cross-promotion tests' fixture: the services fixture with the
// promotion endpoint, doughnut sprite sheets and beacons on the development
// back-end, a CrossPromo in the running world, a button to hand entries to,
// and a recorder in place of the system's URL opener.

#include <string>
#include <vector>

#include "src/services/crosspromo/crosspromo.h"
#include "src/services/tracking/tracking.h"
#include "tests/src/services/services_test_env.h"

using Plimsa::SDK::CrossPromo;
using Plimsa::SDK::CrossPromoButton;
using Plimsa::SDK::CrossPromoResponse;

class CrossPromoTest : public ServicesTest {
 protected:
  CrossPromoTest() : noApps("XDG_DATA_HOME", apps.Path().c_str()), noSystemApps("XDG_DATA_DIRS", apps.Path("none").c_str()) {
    content["endpoints"]["player/promo/fetch/v2"] = {{"token", "plimsaToken_android"}, {"answer", nlohmann::json::array()}};
    content["endpoints"]["tracking/xpromo"] = {{"token", "plimsaToken"}, {"answer", {{"message", "ok"}}}};
    WriteContent();
    CrossPromo::SetStoreOpener([this](const std::string& address) { opened.push_back(address); });
    promo = engine::GameObject::Create("CrossPromo")->AddComponent<CrossPromo>();
    engine::GameObject* object = engine::GameObject::Create("Button");
    object->AddComponent<engine::RawImage>();
    button = object->AddComponent<CrossPromoButton>();
    button->image = object->GetComponent<engine::RawImage>();
  }

  ~CrossPromoTest() override { CrossPromo::SetStoreOpener({}); }

  // One promoted game, its picture and beacons on the back-end, with a
  // sheet of cols x rows cells of 32 pixels. picture false: no picture file.
  nlohmann::json Game(int i, bool picture = true, int cols = 2, int rows = 1) {
    const std::string n = std::to_string(i);
    if (!picture) content["files"].erase("files/promo/" + n + ".png");
    else
      content["files"]["files/promo/" + n + ".png"] = {
          {"picture", {{"width", cols * 32}, {"height", rows * 32}, {"cell", 32}, {"food", "#f28cb1"}}}};
    content["files"]["files/promo/impression-" + n] = {{"json", {{"message", "ok"}}}};
    content["files"]["files/promo/clicked-" + n] = {{"json", {{"message", "ok"}}}};
    return {{"imageLink", "{base}files/promo/" + n + ".png"},
            {"clickedLink", "{base}files/promo/clicked-" + n},
            {"name", "Game " + n},
            {"impressionLink", "{base}files/promo/impression-" + n},
            {"campaignId", "c" + n},
            {"bundleId", "com.example.game" + n},
            {"resolution", "32x32"}};
  }

  void SetGames(const std::vector<nlohmann::json>& games) {
    content["endpoints"]["player/promo/fetch/v2"]["answer"] = nlohmann::json(games);
    WriteContent();
  }

  // Runs one fetch to its end.
  void Fetch() {
    promo->CheckCrossPromoLink(gameInfo);
    EXPECT_TRUE(StepUntil([this] { return !promo->IsChecking(); })) << "the fetch did not end";
  }

  // The index each of count UpdateButton calls shows (-1 the default, -9 hidden).
  std::vector<int> Shown(int count) {
    std::vector<int> shown;
    for (int i = 0; i < count; ++i) {
      promo->UpdateButton(*button);
      shown.push_back(button->HasContent() ? button->Index() : -9);
    }
    return shown;
  }

  // Lets beacons and event batches reach the back-end.
  void Settle() {
    StepUntil([] { return false; }, 0.3);
  }

  TempFolder apps;
  // Desktop entries only where the test puts them.
  testsupport::ScopedEnv noApps;
  testsupport::ScopedEnv noSystemApps;
  CrossPromo* promo = nullptr;
  CrossPromoButton* button = nullptr;
  std::vector<std::string> opened;
};
