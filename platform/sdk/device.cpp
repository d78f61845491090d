/*
 * Describes the machine and supplies its ids, reading small system files, uname and the locale
 * variables. Both ids are kept in one static state once found, so later calls return the same text
 * without reading again. The DevicePlugin answers can be replaced by a script, which is looked at
 * before any real source; ClearScript drops it together with the kept ids.
 */
#include <sys/utsname.h>

#include <cctype>
#include <cstdlib>
#include <fstream>

#include "platform/crypto/crypto.h"
#include "platform/fs/fs.h"
#include "platform/log/log.h"
#include "platform/sdk/sdk.h"
#include "platform/sdk/stored_id.h"

namespace platform::sdk {

namespace {

struct DeviceState {
  bool adIdOptOut = false;
  std::string deviceId;  // made once per process
  std::string advertisingId;
  DevicePlugin::Script script;
};

DeviceState& State() {
  static DeviceState state;
  return state;
}

// The first line of a small system file, trimmed; "" when it cannot be read.
std::string FirstLine(const char* path) {
  std::ifstream in(path);
  std::string line;
  if (!in || !std::getline(in, line)) return {};
  while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
  while (!line.empty() && std::isspace(static_cast<unsigned char>(line.front()))) line.erase(line.begin());
  return line;
}

// PRETTY_NAME of os-release, without its quotes.
std::string DistributionName() {
  for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
    std::ifstream in(path);
    std::string line;
    while (in && std::getline(in, line)) {
      // The prefix is 12 characters long, so PRETTY_NAME="Some Linux 1" yields Some Linux 1. The
      // second path is tried if the first file is missing or has no such line.
      if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
      std::string value = line.substr(12);
      if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
      return value;
    }
  }
  return {};
}

// The check LoadOrMakeId gets for the device id: exactly 16 lowercase hex digits.
bool IsHexId(const std::string& text) {
  if (text.size() != 16) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// "de_DE.UTF-8@euro" -> "DE"; "" without a country part.
std::string TerritoryOf(std::string_view locale) {
  // "C.UTF-8" has no underscore and gives "", while "sr_RS@latin" gives "RS". Any other sign
  // within the country part makes the whole answer empty.
  std::size_t underscore = locale.find('_');
  if (underscore == std::string_view::npos) return {};
  std::string_view rest = locale.substr(underscore + 1);
  rest = rest.substr(0, rest.find_first_of(".@"));
  for (char c : rest)
    if (!std::isalnum(static_cast<unsigned char>(c))) return {};
  return std::string(rest);
}

}  // namespace

std::string Device::ApplicationIdentifier() { return "com.doodlewick.game"; }

std::string Device::Model() {
  std::string vendor = FirstLine("/sys/devices/virtual/dmi/id/sys_vendor");
  std::string product = FirstLine("/sys/devices/virtual/dmi/id/product_name");
  // Joins maker and product with a space, or uses whichever one is present. With neither, Model
  // falls back to the hardware name from uname, such as "x86_64".
  std::string model = vendor.empty() ? product : product.empty() ? vendor : vendor + " " + product;
  if (!model.empty()) return model;
  utsname names{};
  if (uname(&names) == 0) return names.machine;
  return "unknown";
}

std::string Device::OsDescription() {
  utsname names{};
  std::string kernel = uname(&names) == 0 ? std::string(names.sysname) + " " + names.release : "Linux";
  std::string distribution = DistributionName();
  return distribution.empty() ? kernel : kernel + " / " + distribution;
}

// The hash depends just on the machine id, so the result is the same on each launch without being
// stored. A stored random id is used when neither machine-id file gives a line.
std::string Device::UniqueDeviceId() {
  DeviceState& state = State();
  if (!state.deviceId.empty()) return state.deviceId;
  std::string machine = FirstLine("/etc/machine-id");
  if (machine.empty()) machine = FirstLine("/var/lib/dbus/machine-id");
  if (!machine.empty()) {
    // The machine id is meant to stay on the machine; an app-specific hash of
    // it is the usual way to give one application a stable id.
    state.deviceId = crypto::Md5Hex("doodlewick-device:" + machine).substr(0, 16);
  } else {
    state.deviceId = detail::LoadOrMakeId("DevicePlugin/device_id", IsHexId,
                                          [] {
                                            // A UUID's 36 characters lose their four dashes, which
                                            // leaves 32 hex digits; the first 16 give the length
                                            // that IsHexId asks for.
                                            std::string uuid = RandomUuidV4();
                                            std::string hex;
                                            for (char c : uuid)
                                              if (c != '-') hex += c;
                                            return hex.substr(0, 16);
                                          },
                                          "Device: ");
  }
  return state.deviceId;
}

void Device::SetAdvertisingIdOptOut(bool optOut) { State().adIdOptOut = optOut; }
bool Device::IsAdvertisingIdOptOut() { return State().adIdOptOut; }

void Device::ShowToast(std::string_view message) { log::Important("Toast: " + std::string(message)); }

// A scripted failure wins over a scripted country, and both win over the environment.
PluginAnswer DevicePlugin::GetCountryCode() {
  const Script& script = State().script;
  if (script.countryFailure) return {{}, *script.countryFailure};
  if (script.countryCode) return {*script.countryCode, {}};
  // The usual locale precedence. The first variable that is not empty decides, even if it names no
  // country: LC_ALL=C with LANG=de_DE.UTF-8 gives "", not "DE".
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return {TerritoryOf(value), {}};
  }
  return {};
}

// The script is asked before the opt-out, so a scripted id is returned even when the player opted
// out. The opt-out answers with neither id nor failure, and it comes before the load so that no id
// is made for it. A kept id is not cleared, so opting in again returns the same one.
PluginAnswer DevicePlugin::GetAdvertisingId() {
  DeviceState& state = State();
  if (state.script.advertisingIdFailure) return {{}, *state.script.advertisingIdFailure};
  if (state.script.advertisingId) return {*state.script.advertisingId, {}};
  if (state.adIdOptOut) return {};
  if (state.advertisingId.empty())
    state.advertisingId =
        detail::LoadOrMakeId("DevicePlugin/advertising_id", [](const std::string& id) { return IsUuidText(id); },
                             RandomUuidV4, "Device: ");
  return {state.advertisingId, {}};
}

void DevicePlugin::SetScript(Script script) { State().script = std::move(script); }

// The opt-out flag is left as it was; only the script and the two kept ids go.
void DevicePlugin::ClearScript() {
  State().script = {};
  // The persistent data folder may have changed (tests): read the ids anew.
  State().advertisingId.clear();
  State().deviceId.clear();
}

}  // namespace platform::sdk
