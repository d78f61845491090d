/*
 * Picks a game configuration from three sources and hands it to a callback: a file at an address
 * named by the back-end, the cached copy, or the packaged default. StartLoadingConfig asks for the
 * address and branches to LoadOnlineConfig or LoadOfflineConfig, and a source that fails leads to
 * the next one. Each candidate must pass UnusableReason before it is delivered. The cache file and
 * the stored address belong together: the next answer is compared with that address to decide
 * whether to download again.
 */
#include "src/services/remoteconfig/remoteconfig.h"

#include <stdexcept>

#include "platform/fs/fs.h"
#include "platform/http/http.h"
#include "platform/sdk/sdk.h"
#include "src/core/utils/utils.h"
#include "src/services/backend/backend.h"

namespace Plimsa::SDK {

namespace {

// Looks for "http" anywhere in the message, not just at its start; the text is not checked further
// as an address.
bool NamesAnAddress(const std::string& message) { return message.find("http") != std::string::npos; }

// The address as one query value: everything but the unreserved characters
// percent-encoded, so its own "?", "&" and "#" reach the proxy as part of it.
std::string QueryValue(std::string_view text) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string out;
  // The unsigned type matters: a byte above 0x7F would be negative as a signed char and index HEX
  // out of range. The high half of the byte gives the first digit and the low half the second, so
  // "?" (0x3F) becomes "%3F".
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += HEX[c >> 4];
      out += HEX[c & 0x0f];
    }
  }
  return out;
}

// An empty std::function throws when called, so a caller without a callback is served by this
// check.
void Deliver(const RemoteConfig::ConfigCallback& callbackRes, const GameConfig& config) {
  if (callbackRes) callbackRes(config);
}

// A downloaded configuration, parsed; throws when it cannot run the game.
GameConfig ParseUsableConfig(const std::string& text) {
  GameConfig config = ParseGameConfig(text);
  std::string unusable = RemoteConfig::UnusableReason(config);
  // Thrown so that a file that parses but cannot be used takes the same path as a parse error: the
  // catch in LoadOnlineConfig, then the offline fallback.
  if (!unusable.empty()) throw std::runtime_error("the downloaded configuration is not used: " + unusable);
  return config;
}

// Delivers the cached configuration when it is usable. One that is not (or
// does not decode) is kept aside for a look by hand rather than deleted; the
// next configuration that works writes a fresh cache. Not a routine: the
// work has no wait, and it keeps temporaries out of a coroutine frame.
bool DeliverCache(const RemoteConfig::ConfigCallback& callbackRes) {
  std::string fault;
  // The label for the file set aside. It stays "damaged" if loading throws and becomes "unusable"
  // once the file has been decoded and examined.
  const char* why = "damaged";
  try {
    GameConfig config = Utils::LoadFile<GameConfig>(RemoteConfig::CONFIG_FILE);
    fault = RemoteConfig::UnusableReason(config);
    why = "unusable";
    if (fault.empty()) {
      Deliver(callbackRes, config);
      return true;
    }
  } catch (const std::exception& e) {
    fault = e.what();
  }
  std::string line = "the cached configuration is not used: " + fault;
  std::optional<std::string> path = Utils::GetSaveFilePath(RemoteConfig::CONFIG_FILE);
  std::optional<std::string> aside;
  if (path) aside = platform::fs::SetAside(*path, why);
  // When the file could not be set aside it is deleted instead, so the same bad cache is not tried
  // again on the next load.
  if (aside) line += "; kept as " + *aside;
  else Utils::DeleteSaveFile(RemoteConfig::CONFIG_FILE);
  Logger::Error(line + "; trying the packaged one", "[RemoteConfig]");
  return false;
}

}  // namespace

bool RemoteConfig::IsPlainLevelName(std::string_view name) {
  // The length must be 1 to 128. Since "/" and "." are refused below, neither a folder nor a file
  // extension can get through.
  if (name.empty() || name.size() > 128) return false;
  for (char c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-')) return false;
  return true;
}

bool RemoteConfig::IsLevelScene(std::string_view name) {
  if (!IsPlainLevelName(name)) return false;
  // Index 0 is the start-up scene.
  for (int i = 1; i < engine::SceneManager::SceneCountInBuildSettings(); ++i) {
    // Reduces the scene path to its bare name: "Scenes/Level_1.unity" loses everything up to the
    // last slash, then everything from the last dot, leaving "Level_1". The views point into path,
    // which lives until the end of this pass.
    std::string path = engine::SceneManager::GetScenePathByBuildIndex(i);
    size_t slash = path.find_last_of('/');
    std::string_view stem = slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
    if (size_t dot = stem.rfind('.'); dot != std::string_view::npos) stem = stem.substr(0, dot);
    if (stem == name) return true;
  }
  return false;
}

std::string RemoteConfig::UnusableReason(const GameConfig& config) {
  if (!config.levelsData) return "it has no level list";
  // One valid level is enough; other names in the list may be unknown. An empty list falls through
  // to the message with a count of 0.
  for (const std::string& name : *config.levelsData)
    if (IsLevelScene(name)) return {};
  return "none of its " + std::to_string(config.levelsData->size()) + " level names is a level scene of the build";
}

bool RemoteConfig::IsNewBuild(const GameInfo& gameInfo) {
  // With nothing stored yet the default "" differs from any non-empty build number, so a first run
  // counts as a new build.
  return OfflineData::GetString(BUILD_NUMBER_KEY, "") != gameInfo.buildNumber;
}

std::string RemoteConfig::MakeProxyURL(const std::string& apiBase) {
  std::size_t scheme = apiBase.find("://");
  if (scheme == std::string::npos) return {};
  std::size_t hostEnd = apiBase.find('/', scheme + 3);
  std::string origin = apiBase.substr(0, hostEnd);
  if (origin.size() == scheme + 3) return {};
  return origin + PROXY_PATH;
}

engine::Routine RemoteConfig::StartLoadingConfig(const GameInfo& gameInfo, ConfigCallback callbackRes) {
  // A second call while one is running ends here without calling its callback. The check and the
  // set have no wait between them, so two routines on the main thread cannot both pass.
  if (*isRequestingConfig_) co_return;
  *isRequestingConfig_ = true;
  // Clears the flag however the routine ends, including the early co_return below; a flag left set
  // would block all later requests.
  ClearOnExit clearFlag(isRequestingConfig_);

  bool forceLoadDefault = IsNewBuild(gameInfo);
  std::string apiBase = gameInfo.DecodedApiURL();
  proxyURL_ = MakeProxyURL(apiBase);
  std::optional<int> buildNumber = gameInfo.BuildNumberValue();
  if (!buildNumber) {
    // Without a build number there is no request to make: a settings error.
    Logger::Error("GameInfo.buildNumber \"" + gameInfo.buildNumber + "\" is not a decimal number", "[RemoteConfig]");
    co_await LoadOfflineConfig(callbackRes, forceLoadDefault);
    co_await engine::NextFrame{};
    co_return;
  }

  RemoteConfigRequestInfo info;
  info.bundleId = platform::sdk::Device::ApplicationIdentifier();
  info.plUid = DeviceInfo::Instance().PLUID();
  info.platform = DeviceInfo::Instance().Platform();
  info.buildNumber = *buildNumber;
  platform::http::Request request = GetRequest(apiBase + gameInfo.remoteConfigAPI, "POST", gameInfo.plimsaToken_android,
                                               GetBodyRawFromSerializeClass(info), REQUEST_TIMEOUT_SECONDS);
  SendRequest(request);
  co_await UntilDone(request);

  switch (ClassifyRequest(request)) {
    case RequestOutcome::Failure:
      Logger::Error("Error: " + request.Error(), Logger::TAG);
      co_await LoadOfflineConfig(callbackRes, forceLoadDefault);
      break;
    case RequestOutcome::Success: {
      std::string error;
      std::optional<ResponseData> answer = ReadResponseData(request.Text(), error);
      if (!answer) Logger::Error(error + " (" + gameInfo.remoteConfigAPI + ")", "[RemoteConfig]");
      // Only an address that differs from the stored one is downloaded. After the packaged default
      // was cached the stored address is "", so whatever address comes next counts as new.
      if (answer && NamesAnAddress(answer->message) &&
          answer->message != OfflineData::GetString(CONFIG_URL_KEY, "")) {
        co_await LoadOnlineConfig(answer->message, callbackRes, forceLoadDefault);
      } else {
        // The back-end has answered, so StartCheckingNewConfig will not ask again in this run. The
        // failure and other-status branches leave the flag alone, which allows a later check to
        // retry.
        isOnlineConfigLoaded_ = true;
        // The cached address: the cache is this very file, whatever build wrote it.
        forceLoadDefault = !answer || !NamesAnAddress(answer->message);
        co_await LoadOfflineConfig(callbackRes, forceLoadDefault);
      }
      break;
    }
    case RequestOutcome::OtherStatus:
      co_await LoadOfflineConfig(callbackRes, forceLoadDefault);
      break;
  }
  request = platform::http::Request();
  co_await engine::NextFrame{};
}

engine::Routine RemoteConfig::StartCheckingNewConfig(const GameInfo& gameInfo, ConfigCallback callbackRes) {
  if (!isOnlineConfigLoaded_) co_await StartLoadingConfig(gameInfo, std::move(callbackRes));
}

// The strings and the callback are taken by value because the routine outlives the call
// expression; the copies stay in its frame across the waits.
engine::Routine RemoteConfig::LoadOnlineConfig(std::string url, ConfigCallback callbackRes, bool forceLoadDefault) {
  platform::http::Request request = GetRequest(url, "GET", std::nullopt, std::nullopt, DOWNLOAD_TIMEOUT_SECONDS);
  SendRequest(request);
  co_await UntilDone(request);

  std::string result;
  // Only a failed request goes to the proxy. With any other outcome the received text goes on to
  // the parser, which decides whether it is a configuration.
  if (ClassifyRequest(request) == RequestOutcome::Failure) {
    // The address may carry a signature in its query: log it without values.
    Logger::Error("Error: " + request.Error() + " - url: " + platform::http::UrlForLog(url), Logger::TAG);
    // result is captured by reference; it lives in this frame, and the retry is awaited before it
    // is read.
    co_await RetryingWithProxyURL(url, [&result](const std::string& text) { result = text; });
  } else {
    result = request.Text();
  }

  // Empty means that both downloads failed or that the file had no content.
  if (result.empty()) {
    co_await LoadOfflineConfig(callbackRes, forceLoadDefault);
    co_return;
  }

  // Carries the outcome out of the try block, because co_await is not allowed inside a catch
  // handler. It is set after the callback returns, so an exception from the callback also leads to
  // the offline fallback.
  bool delivered = false;
  try {
    GameConfig config = ParseUsableConfig(result);
    // The address is stored only after the file has been saved; otherwise the next run would take
    // an older cache for this download. If saving fails the cache file is removed.
    if (Utils::SaveFile(config, CONFIG_FILE)) {
      OfflineData::SetString(CONFIG_URL_KEY, url);
    } else {
      Utils::DeleteSaveFile(CONFIG_FILE);
    }
    Deliver(callbackRes, config);
    isOnlineConfigLoaded_ = true;
    delivered = true;
  } catch (const std::exception& e) {
    Logger::Error(std::string(e.what()) + " (" + platform::http::UrlForLog(url) + ")", "[RemoteConfig]");
    isOnlineConfigLoaded_ = false;
  }
  if (!delivered) co_await LoadOfflineConfig(callbackRes, forceLoadDefault);

  co_await engine::NextFrame{};
}

// Calls callbackDone once on each path, with "" when there is no proxy or the request fails, so
// the caller needs only one test for emptiness.
engine::Routine RemoteConfig::RetryingWithProxyURL(std::string URL,
                                                   std::function<void(const std::string&)> callbackDone) {
  if (proxyURL_.empty()) {
    Logger::Error("no back-end host known for the proxy", "[ProxyRetry-RemoteConfig]");
    callbackDone("");
    co_return;
  }
  platform::http::Request request =
      GetRequest(proxyURL_ + QueryValue(URL), "GET", std::nullopt, std::nullopt, DOWNLOAD_TIMEOUT_SECONDS);
  SendRequest(request);
  co_await UntilDone(request);
  if (ClassifyRequest(request) == RequestOutcome::Failure) {
    Logger::Error(request.Error(), "[ProxyRetry-RemoteConfig]");
    callbackDone("");
  } else {
    callbackDone(request.Text());
  }
}

engine::Routine RemoteConfig::LoadOfflineConfig(ConfigCallback callbackRes, bool forceLoadDefault) {
  // With forceLoadDefault the cache is skipped but not deleted here; LoadStreamingAssetConfig
  // replaces it once the packaged default has proved usable.
  if (Utils::IsSaveFileExist(CONFIG_FILE) && !forceLoadDefault) {
    bool delivered = DeliverCache(callbackRes);
    if (delivered) {
      co_await engine::NextFrame{};
      co_return;
    }
  }
  co_await LoadStreamingAssetConfig(callbackRes);
  co_await engine::NextFrame{};
}

engine::Routine RemoteConfig::LoadStreamingAssetConfig(ConfigCallback callbackRes) {
  std::string path = platform::fs::StreamingAssetsPath() + "/" + PACKAGED_CONFIG;
  // Captures copies, so the record handler does not depend on this routine's parameters.
  std::function<void(const GameConfig&)> onRecord = [callbackRes, path](const GameConfig& record) {
    std::string unusable = UnusableReason(record);
    if (!unusable.empty()) {
      Logger::Error("the packaged configuration " + path + " is not used: " + unusable, "[RemoteConfig]");
      return;
    }
    Deliver(callbackRes, record);
    if (!Utils::SaveFile(record, CONFIG_FILE)) Utils::DeleteSaveFile(CONFIG_FILE);
    // The cache now holds the packaged default, which came from no address. Clearing the key makes
    // the next address from the back-end count as new and be downloaded.
    OfflineData::SetString(CONFIG_URL_KEY, "");
  };
  co_await Utils::GetStreamingAssetData<GameConfig>(path, std::move(onRecord));
}

engine::Routine RunStartupRequests(const GameInfo& gameInfo, RemoteConfig::ConfigCallback callbackRes) {
  DeviceInfo& device = DeviceInfo::Instance();
  device.Init(nullptr);
  if (PlimsaSDK::IsInternetConnected()) {
    // Awaited first because StartLoadingConfig copies the PLUID into its request body before its
    // own first wait; an id that came later would not be sent.
    if (device.PLUID().empty()) co_await device.RequestingPLUID(gameInfo, false);
    co_await RemoteConfig::Instance().StartLoadingConfig(gameInfo, std::move(callbackRes));
  } else {
    co_await RemoteConfig::Instance().LoadOfflineConfig(std::move(callbackRes), RemoteConfig::IsNewBuild(gameInfo));
  }
}

}  // namespace Plimsa::SDK
