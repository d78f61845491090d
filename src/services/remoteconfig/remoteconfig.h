#pragma once
// RemoteConfig: delivers the game's configuration (GameConfig) to its
// consumer, online, cached or packaged (namespace Plimsa::SDK).
//
// The back-end answers the configuration request with the address of a
// configuration file; the file is downloaded (through the back-end's proxy
// when the direct download fails), parsed, cached as "save.bin" in the
// persistent data folder with its address in the store key "ConfigURL", and
// delivered. Whenever that does not work the cached copy is delivered, and
// when there is none, or it belongs to an older build, the default packaged
// as "Config/data.bin" in the streaming assets:
//
//   back-end outcome                    delivered
//   failure or status other than 200    cache if present and build unchanged, else packaged default
//   200, message is a new address       the downloaded file; if both downloads fail or the file
//                                       is unusable: cache if present and build unchanged, else default
//   200, message is the cached address  cache if present, else default (also after a build change)
//   200, message without "http", or     packaged default, which also replaces the cache
//   an unreadable answer
//
// ("build unchanged": the stored "BUILD_NUMBER" equals GameInfo.buildNumber.)
// A configuration that cannot run the game (UnusableReason) counts as an
// unusable file at every step: it is logged, not cached, and the next
// fallback is tried; an unusable cache is set aside as "save.bin.unusable-*"
// (a damaged one as "save.bin.damaged-*"). When even the packaged default is
// unusable nothing is delivered.
// Every failure is logged and leads to the next fallback; nothing throws to
// the caller, who sees only whether and with what its callback is called.
// The operations are routines: start them on the component that owns the
// wait (or co_await them in one of its routines). Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/core.h"
#include "src/core/settings/settings.h"
#include "src/core/singleton/singleton.h"

namespace Plimsa::SDK {

// Body of the configuration request, fields in this order.
struct RemoteConfigRequestInfo {
  std::string bundleId;
  std::string plUid;     // DeviceInfo's PLUID (may be "" early in start-up)
  std::string platform;  // DeviceInfo's Platform
  int buildNumber = 0;   // GameInfo.buildNumber
};
PLIMSA_JSON_RECORD(RemoteConfigRequestInfo, bundleId, plUid, platform, buildNumber)

class RemoteConfig : public Utilities::Singleton<RemoteConfig> {
 public:
  using ConfigCallback = std::function<void(const GameConfig&)>;

  static constexpr const char* CONFIG_FILE = "save.bin";
  static constexpr const char* CONFIG_URL_KEY = "ConfigURL";
  static constexpr const char* BUILD_NUMBER_KEY = "BUILD_NUMBER";
  // The packaged default, relative to the streaming assets.
  static constexpr const char* PACKAGED_CONFIG = "Config/data.bin";
  // Path and query key of the back-end's download proxy, after its host.
  static constexpr const char* PROXY_PATH = "/game/proxy?link=";
  static constexpr int REQUEST_TIMEOUT_SECONDS = 5;
  // Downloads of the configuration file give up after this long, so that a
  // stalled file server leads to the cached copy instead of a start-up that
  // never ends.
  static constexpr int DOWNLOAD_TIMEOUT_SECONDS = 30;

  // Ask the back-end which configuration to use and deliver it (table
  // above). Ends at once, delivering nothing, while another one runs.
  // gameInfo is read before the first wait only.
  engine::Routine StartLoadingConfig(const GameInfo& gameInfo, ConfigCallback callbackRes);
  // StartLoadingConfig, unless the back-end has already been asked
  // successfully in this run.
  engine::Routine StartCheckingNewConfig(const GameInfo& gameInfo, ConfigCallback callbackRes);
  // Download the configuration file at url (then through the proxy) and
  // deliver it; on failure fall back to LoadOfflineConfig.
  engine::Routine LoadOnlineConfig(std::string url, ConfigCallback callbackRes, bool forceLoadDefault);
  // Deliver the cached configuration, or the packaged default when there is
  // no usable cache or forceLoadDefault is true. An unreadable cache is
  // deleted. When the packaged default cannot be read either, nothing is
  // delivered (and the reader logs why).
  engine::Routine LoadOfflineConfig(ConfigCallback callbackRes, bool forceLoadDefault);

  // True when the stored "BUILD_NUMBER" differs from gameInfo.buildNumber:
  // the first run of a new build ignores the cache of an older one.
  static bool IsNewBuild(const GameInfo& gameInfo);

  // Why a configuration cannot run the game ("" when it can): it has no
  // level list, or none of its names is a level scene of the build (a plain
  // scene name, see IsPlainLevelName, other than the start-up scene's). Such
  // a configuration is treated as none: logged, never cached, and the next
  // fallback is tried. Costs one look at the build's scene list per name.
  static std::string UnusableReason(const GameConfig& config);
  // Whether a level name that came from outside (the configuration, the
  // --level option) is a plain scene name: letters, digits, "_" and "-"
  // only, so that it can never name a path.
  static bool IsPlainLevelName(std::string_view name);
  // Whether name is a level scene of the build (plain, and not the start-up scene).
  static bool IsLevelScene(std::string_view name);

  // The proxy address for a back-end base address: its scheme and host (with
  // the port) followed by PROXY_PATH. "" for an address without a host.
  static std::string MakeProxyURL(const std::string& apiBase);
  // The proxy in use: set from the GameInfo of the last StartLoadingConfig.
  const std::string& ProxyURL() const { return proxyURL_; }

  bool IsOnlineConfigLoaded() const { return isOnlineConfigLoaded_; }
  bool IsRequestingConfig() const { return *isRequestingConfig_; }

  // Forgets the instance so that the next Instance() is a fresh one, as in a
  // new launch (tests). Only while none of its routines runs.
  static void ResetInstance() { _instance.reset(); }

 private:
  engine::Routine RetryingWithProxyURL(std::string URL, std::function<void(const std::string&)> callbackDone);
  engine::Routine LoadStreamingAssetConfig(ConfigCallback callbackRes);

  bool isOnlineConfigLoaded_ = false;
  // Shared with the running routine, which clears it when it ends or is stopped.
  std::shared_ptr<bool> isRequestingConfig_ = std::make_shared<bool>(false);
  std::string proxyURL_;
};

// The start-up's network steps for a run without the start-up screens (the
// headless app): the device identity, then, when the network is reachable,
// the authentication request while no player id is known and the
// configuration request; offline, the cached or packaged configuration.
// callbackRes receives each configuration delivered (it is also cached).
// gameInfo must outlive the routine (the shared asset does).
engine::Routine RunStartupRequests(const GameInfo& gameInfo, RemoteConfig::ConfigCallback callbackRes);

}  // namespace Plimsa::SDK
