#pragma once
// What the localization tests share: a fresh persistent data folder with its
// own key-value store, a running world with the event hub, the build's
// packaged resources, and a read-only assets folder of the test's own whose
// language files each test writes (the packaged CJK font archive is linked
// into it). The table of texts starts empty.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "engine/core/core.h"
#include "platform/fs/fs.h"
#include "platform/kv/kv.h"
#include "platform/log/log.h"
#include "src/core/events/events.h"
#include "src/localization/localization.h"
#include "tests/support/support.h"

namespace l10n_test {

constexpr double STEP = 0.0625;

inline void WriteText(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

using testsupport::ScopedEnv;
using testsupport::TempFolder;

class LocalizationTest : public ::testing::Test {
 protected:
  LocalizationTest()
      : packaged_(platform::fs::AssetsPath()),
        assets_(assetsFolder_.Path()),
        lcAll_("LC_ALL", nullptr),
        lcMessages_("LC_MESSAGES", nullptr),
        lang_("LANG", "en_US.UTF-8") {
    guard_.Quiet();
    guard_.UseDataFolder(data_.Path());
    guard_.UseAssetRoot(packaged_);
    platform::fs::SetAssetsPath(assets_);
    std::filesystem::create_directories(assets_ + "/streaming/Fonts");
    std::error_code ec;
    std::filesystem::create_symlink(packaged_ + "/streaming/Fonts/NotoSansCJK-Regular.ttc",
                                    assets_ + "/streaming/Fonts/NotoSansCJK-Regular.ttc", ec);
    Localization::ResetContents();
    world_ = std::make_unique<engine::World>();
    hub_ = engine::GameObject::Create("EventListener")->AddComponent<EventListener>();
  }
  ~LocalizationTest() override {
    world_.reset();
    Localization::ResetContents();
  }

  // Writes the language file "Localizations/<code>.txt" of the test's assets.
  void WriteLanguage(const std::string& code, const std::string& text) {
    WriteText(assets_ + "/streaming/Localizations/" + code + ".txt", text);
  }

  // The packaged language list, loaded through the world's assets.
  LanguageData* PackagedLanguages() {
    return world_->Assets().Load<LanguageData>("Localization/LanguageData");
  }

  // A manager on its own object using the packaged language list.
  Localization* MakeManager() {
    auto* manager = engine::GameObject::Create("Localization")->AddComponent<Localization>();
    manager->languageData = PackagedLanguages();
    return manager;
  }

  // Loads a language and steps frames until its callback ran (at most 8).
  bool LoadAndWait(Localization& manager, const std::string& code, bool force = false) {
    bool done = false;
    if (!manager.LoadLanguage(code, force, [&done] { done = true; })) return false;
    for (int frame = 0; frame < 8 && !done; ++frame) world_->Step(STEP);
    return done;
  }

  TempFolder data_{"dw-l10n-data"};
  TempFolder assetsFolder_{"dw-l10n-assets"};
  testsupport::StateGuard guard_;  // after the folders: it closes the store before they go
  std::string packaged_;
  std::string assets_;
  ScopedEnv lcAll_, lcMessages_, lang_;
  platform::log::Capture log_;
  std::unique_ptr<engine::World> world_;
  EventListener* hub_ = nullptr;
};

}  // namespace l10n_test
