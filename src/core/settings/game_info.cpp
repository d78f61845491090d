/*
 * Supplies the back-end base address and the build number from the settings asset, and registers
 * the asset's fields for loading. A process-wide override, empty when unset, takes precedence over
 * the asset's address; OverrideServer checks an address fully before storing it, so a refused one
 * changes nothing.
 */
#include <algorithm>
#include <cctype>
#include <charconv>

#include "src/core/settings/settings.h"
#include "src/core/utils/utils.h"

namespace Plimsa {

namespace {

std::string& Override() {
  static std::string override;
  return override;
}

// Only text is lowered, so prefix must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(),
                    [](char p, char t) { return std::tolower(static_cast<unsigned char>(t)) == p; });
}

}  // namespace

// The override is stored as plain text and skips the Base64 step that apiURL needs.
std::string GameInfo::DecodedApiURL() const {
  if (!Override().empty()) return Override();
  return Utils::DecodeBase64(apiURL);
}

// The stop check refuses trailing characters: "12a" parses 12 but stops before the end, giving
// nullopt. Spaces and a leading "+" are refused too, while "-5" gives -5.
std::optional<int> GameInfo::BuildNumberValue() const {
  int value = 0;
  const char* begin = buildNumber.data();
  const char* end = begin + buildNumber.size();
  auto [stop, ec] = std::from_chars(begin, end, value);
  if (buildNumber.empty() || ec != std::errc() || stop != end) return std::nullopt;
  return value;
}

GameInfo* GameInfo::Load() { return engine::World::Current().Assets().Load<GameInfo>(ASSET_PATH); }

std::string GameInfo::OverrideServer(std::string_view url) {
  const std::string shown(url);
  std::string_view rest;
  if (StartsWithNoCase(url, "http://")) {
    rest = url.substr(7);
  } else if (StartsWithNoCase(url, "https://")) {
    rest = url.substr(8);
  } else {
    return "--server: \"" + shown + "\" is not an http or https address";
  }
  // Endpoint paths are appended to the address as they are, so it may hold
  // no query or fragment and nothing that could split the request line.
  for (char c : url) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed and be refused
    // as control characters.
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f || c == '?' || c == '#')
      return "--server: \"" + shown + "\" may hold no spaces, control characters, '?' or '#'";
  }
  std::string_view host = rest.substr(0, rest.find('/'));
  if (host.empty() || host.front() == ':' || host.back() == '@')
    return "--server: \"" + shown + "\" names no host";
  std::string base(url);
  if (base.back() != '/') base += '/';
  Override() = std::move(base);
  return {};
}

void GameInfo::ClearServerOverride() { Override().clear(); }

const std::string& GameInfo::ServerOverride() { return Override(); }

DW_REGISTER_ASSET(GameInfo, "Plimsa.GameInfo") {
  t.Field("apiURL", &GameInfo::apiURL);
  t.Field("remoteConfigAPI", &GameInfo::remoteConfigAPI);
  t.Field("trackingEventAPI", &GameInfo::trackingEventAPI);
  t.Field("trackingConnectAPI", &GameInfo::trackingConnectAPI);
  t.Field("playerAuthAPI", &GameInfo::playerAuthAPI);
  t.Field("MediationKey", &GameInfo::MediationKey);
  t.Field("plimsaToken", &GameInfo::plimsaToken);
  t.Field("plimsaToken_android", &GameInfo::plimsaToken_android);
  t.Field("iOSAppID", &GameInfo::iOSAppID);
  t.Field("FBAppID", &GameInfo::FBAppID);
  t.Field("buildNumber", &GameInfo::buildNumber);
  t.Field("buildVersion", &GameInfo::buildVersion);
}

}  // namespace Plimsa
