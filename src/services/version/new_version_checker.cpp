/*
 * Sends the game's bundle id and platform to the back-end and compares the build number in the
 * answer with the running one. The start-up and the screens reach the checker through hooks that
 * Awake installs and OnDestroy takes back. StartCheckingNewVersion launches the request as a
 * routine, and its result stays in two flags that the hooks and accessors read.
 */
#include <charconv>

#include "platform/sdk/sdk.h"
#include "src/core/boot/boot.h"
#include "src/services/backend/backend.h"
#include "src/services/version/version.h"
#include "src/ui/screens/screens.h"

namespace Plimsa::SDK {

namespace {

// Accepts digits only, so signs, spaces and dots give none. Ten characters are enough for the
// largest 32-bit int, 2147483647; "2147483648" passes the length test but from_chars reports it as
// out of range. Leading zeros are allowed: "0045" is 45.
std::optional<int> PlainInt(std::string_view text) {
  if (text.empty() || text.size() > 10) return std::nullopt;
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<bool> NewVersionChecker::IsNewerBuild(std::string_view ownBuild, std::string_view storeBuild) {
  std::optional<int> own = PlainInt(ownBuild), store = PlainInt(storeBuild);
  if (!own || !store) return std::nullopt;
  return *store > *own;
}

void NewVersionChecker::Awake() {
  SingletonSceneComponent::Awake();
  // A second instance installs nothing, so its installed_ flags stay false and its OnDestroy
  // leaves the hooks of the first one alone.
  if (Instance() != this) return;
  BootHooks& boot = Boot::Hooks();
  if (!boot.startCheckingNewVersion) {
    // The hooks look the instance up at each call instead of capturing this, so a call without a
    // checker does nothing.
    boot.startCheckingNewVersion = [](const GameInfo& info) {
      if (NewVersionChecker* checker = Instance()) checker->StartCheckingNewVersion(info);
    };
    installed_.start = true;
  }
  ScreenHooks& screens = ScreenHooks::Get();
  // The three screen hooks are taken together or not at all, so the screens never get answers from
  // a mix of sources.
  if (!screens.isVersionChecking && !screens.hasNewVersionOnStore && !screens.resetVersionChecker) {
    screens.isVersionChecking = [] { return Instance() && Instance()->IsChecking(); };
    screens.hasNewVersionOnStore = [] { return Instance() && Instance()->HasNewVersionOnStore(); };
    screens.resetVersionChecker = [] {
      if (NewVersionChecker* checker = Instance()) checker->ResetChecker();
    };
    installed_.screens = true;
  }
}

void NewVersionChecker::OnDestroy() {
  // Only hooks recorded in installed_ are cleared; those set by someone else stay.
  if (installed_.start) Boot::Hooks().startCheckingNewVersion = {};
  if (installed_.screens) {
    ScreenHooks::Get().isVersionChecking = {};
    ScreenHooks::Get().hasNewVersionOnStore = {};
    ScreenHooks::Get().resetVersionChecker = {};
  }
  installed_ = {};
}

void NewVersionChecker::StartCheckingNewVersion(const GameInfo& gameInfo) {
  if (isNewVersionChecked || checkingRoutine.IsRunning()) return;
  checkingRoutine = StartRoutine(
      CheckingNewVersion(gameInfo.DecodedApiURL() + UPDATER_API, gameInfo.plimsaToken_android, gameInfo.buildNumber));
}

// The strings are taken by value because the routine goes on after its caller has returned;
// references could dangle after the co_await.
engine::Routine NewVersionChecker::CheckingNewVersion(std::string url, std::string token, std::string ownBuild) {
  VersionData body;
  body.bundleId = platform::sdk::Device::ApplicationIdentifier();
  body.platform = PLATFORM;
  platform::http::Request request =
      GetRequest(url, "POST", token, GetBodyRawFromSerializeClass(body), REQUEST_TIMEOUT_SECONDS);
  SendRequest(request);
  co_await UntilDone(request);
  switch (ClassifyRequest(request)) {
    case RequestOutcome::Failure:
      Logger::Error("Error: " + request.Error() + " (" + std::string(UPDATER_API) + ")", "[Plimsa]");
      break;
    case RequestOutcome::Success: {
      std::string error;
      std::optional<ResponseData> answer = ReadResponseData(request.Text(), error);
      if (!answer) {
        Logger::Error(std::string(UPDATER_API) + ": " + error, TAG);
        break;
      }
      Logger::Info("Response data: " + request.Text() + " vs data: " + answer->message, TAG);
      if (std::optional<bool> newer = IsNewerBuild(ownBuild, answer->message)) {
        // Set only once both numbers could be read. On the other paths it stays false, so a later
        // StartCheckingNewVersion may ask again.
        isNewVersionChecked = true;
        hasNewBuildVersion = *newer;
      } else {
        Logger::Warning(std::string(UPDATER_API) + ": the build numbers \"" + ownBuild + "\" and the store's are not both decimal; asked again later",
                        TAG);
      }
      break;
    }
    case RequestOutcome::OtherStatus:
      break;
  }
}

DW_REGISTER_COMPONENT(NewVersionChecker, "NewVersionChecker") {}

}  // namespace Plimsa::SDK
