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

namespace l10n_test {

constexpr double STEP = 0.0625;

inline std::string MakeTempFolder(const char* tag) {
  std::string pattern = ::testing::TempDir() + tag + "-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot make a temporary folder";
  return pattern;
}

inline void WriteText(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Sets an environment variable for one scope (unset when value is null).
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = ::getenv(name)) old_ = old;
    if (value) ::setenv(name, value, 1); else ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_) ::setenv(name_, old_->c_str(), 1); else ::unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class LocalizationTest : public ::testing::Test {
 protected:
  LocalizationTest()
      : packaged_(platform::fs::AssetsPath()),
        data_(MakeTempFolder("dw-l10n-data")),
        assets_(MakeTempFolder("dw-l10n-assets")),
        lcAll_("LC_ALL", nullptr),
        lcMessages_("LC_MESSAGES", nullptr),
        lang_("LANG", "en_US.UTF-8") {
    platform::log::SetConsoleEnabled(false);
    platform::fs::SetPersistentDataPath(data_);
    platform::kv::ResetDefault();
    previousRoot_ = engine::AssetDatabase::Root();
    engine::AssetDatabase::SetRoot(packaged_);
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
    platform::fs::SetAssetsPath("");
    engine::AssetDatabase::SetRoot(previousRoot_);
    platform::kv::ResetDefault();
    platform::fs::SetPersistentDataPath("");
    std::error_code ec;
    std::filesystem::remove_all(data_, ec);
    std::filesystem::remove_all(assets_, ec);
    platform::log::SetConsoleEnabled(true);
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

  std::string packaged_;
  std::string data_;
  std::string assets_;
  std::string previousRoot_;
  ScopedEnv lcAll_, lcMessages_, lang_;
  platform::log::Capture log_;
  std::unique_ptr<engine::World> world_;
  EventListener* hub_ = nullptr;
};

}  // namespace l10n_test
