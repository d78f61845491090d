#pragma once
// NewVersionChecker (namespace Plimsa::SDK): asks the back-end ("rc/build")
// for the newest build number of the game on the store and compares it with
// the running build, so that the game view shows the update screen once per
// run when the store has a newer one.
//
// The answer's message is the store's build number as decimal text:
//
//   own build   message        HasNewVersionOnStore   checked for the run
//   45          "46"           true                   yes
//   45          "45", "44"     false                  yes
//   45          "", "abc",     false (unchanged)      no: a later start asks again
//               "46.1", " 46"
//
// A failed request, another status or an answer that is not JSON leaves
// everything as it was. StartCheckingNewVersion starts no second request
// while one runs, and none after a usable answer. The component lives in
// the start-up scene; when it wakes it installs the start-up's and the
// screens' version hooks (those still empty). Log lines: "[NewVersionChecker]"
// and "[Plimsa]". Main thread only; the check is a routine of the component.

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/core.h"
#include "src/core/settings/settings.h"
#include "src/core/singleton/singleton.h"

namespace Plimsa::SDK {

class NewVersionChecker : public Utilities::SingletonSceneComponent<NewVersionChecker> {
 public:
  static constexpr const char* UPDATER_API = "rc/build";
  static constexpr const char* TAG = "[NewVersionChecker]";
  static constexpr const char* PLATFORM = "android";
  static constexpr int REQUEST_TIMEOUT_SECONDS = 5;

  void Awake() override;
  void OnDestroy() override;

  // Starts the check unless one runs or a usable answer was already read.
  // gameInfo is read before the first wait only.
  void StartCheckingNewVersion(const GameInfo& gameInfo);
  bool IsChecking() const { return checkingRoutine.IsRunning(); }
  bool HasNewVersionOnStore() const { return hasNewBuildVersion; }
  bool IsNewVersionChecked() const { return isNewVersionChecked; }
  void ResetChecker() { hasNewBuildVersion = false; }

  // The store's build number against our own: true when the store's is
  // larger, false when not, none when either is not plain decimal text that
  // fits an int (such an answer never shows the update screen).
  static std::optional<bool> IsNewerBuild(std::string_view ownBuild, std::string_view storeBuild);

 private:
  engine::Routine CheckingNewVersion(std::string url, std::string token, std::string ownBuild);

  bool isNewVersionChecked = false;
  engine::RoutineHandle checkingRoutine;
  bool hasNewBuildVersion = false;
  struct InstalledHooks {
    bool start = false, screens = false;
  } installed_;
};

}  // namespace Plimsa::SDK
