#include <arpa/inet.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/http/http.h"
#include "platform/sdk/sdk.h"

namespace platform::sdk {

namespace {

struct ReachabilityState {
  bool turnedOff = false;
  Device::NetworkFacts facts;
  bool known = false;
  bool reachable = true;
  double checkedAt = 0;
};

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void FillDefaults(Device::NetworkFacts& facts) {
  if (!facts.loopbackAnswered) facts.loopbackAnswered = [] { return http::LastLoopbackAnswer(); };
  if (!facts.clockSeconds) facts.clockSeconds = SteadySeconds;
}

ReachabilityState& State() {
  static ReachabilityState state = [] {
    ReachabilityState s;
    FillDefaults(s.facts);
    return s;
  }();
  return state;
}

// A link counts as down only when the kernel says so; "unknown" is what
// tunnels and many virtual interfaces report while they carry traffic.
bool LinkIsDown(const std::string& folder, const std::string& name) {
  std::ifstream in(folder + "/" + name + "/operstate");
  std::string state;
  if (!in || !(in >> state)) return false;
  return state == "down" || state == "lowerlayerdown" || state == "notpresent" || state == "dormant";
}

constexpr unsigned ROUTE_UP = 0x0001;  // RTF_UP

// Interfaces of the routes that are up in /proc/net/route ("Iface Destination
// Gateway Flags ..." in hexadecimal, a header line first); nullopt when the
// table cannot be read.
std::optional<std::vector<std::string>> Ipv4RouteInterfaces(const std::string& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::vector<std::string> names;
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string name, destination, gateway, flags;
    if (!(fields >> name >> destination >> gateway >> flags)) continue;
    if (std::strtoul(flags.c_str(), nullptr, 16) & ROUTE_UP) names.push_back(name);
  }
  return names;
}

// The same for /proc/net/ipv6_route ("dest plen src plen nexthop metric
// refcnt use flags iface", no header). Link-local (fe80::/10) and multicast
// (ff00::/8) routes exist on every interface that is merely switched on, so
// they say nothing about reaching a server.
std::optional<std::vector<std::string>> Ipv6RouteInterfaces(const std::string& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::vector<std::string> names;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string destination, plen, source, splen, nexthop, metric, refcnt, use, flags, name;
    if (!(fields >> destination >> plen >> source >> splen >> nexthop >> metric >> refcnt >> use >> flags >> name))
      continue;
    if (destination.rfind("fe8", 0) == 0 || destination.rfind("fe9", 0) == 0 || destination.rfind("fea", 0) == 0 ||
        destination.rfind("feb", 0) == 0 || destination.rfind("ff", 0) == 0)
      continue;
    if (std::strtoul(flags.c_str(), nullptr, 16) & ROUTE_UP) names.push_back(name);
  }
  return names;
}

bool LookAtNetwork(const Device::NetworkFacts& facts) {
  std::optional<bool> answered = facts.loopbackAnswered();
  if (answered.value_or(false)) return true;
  auto v4 = Ipv4RouteInterfaces(facts.routeTable);
  auto v6 = Ipv6RouteInterfaces(facts.ipv6RouteTable);
  if (!v4 && !v6) return true;  // not Linux, or a sandbox: nothing to judge by
  for (const auto* names : {&v4, &v6}) {
    if (!*names) continue;
    for (const std::string& name : **names)
      if (name != "lo" && !LinkIsDown(facts.interfaceFolder, name)) return true;
  }
  return false;
}

// The host of "scheme://user@host:port/path", without brackets.
std::string_view HostOf(std::string_view url) {
  std::size_t start = url.find("://");
  if (start == std::string_view::npos) return {};
  url = url.substr(start + 3);
  url = url.substr(0, url.find_first_of("/?#"));
  if (std::size_t at = url.rfind('@'); at != std::string_view::npos) url = url.substr(at + 1);
  if (!url.empty() && url.front() == '[') return url.substr(1, url.find(']') - 1);
  return url.substr(0, url.find(':'));
}

bool IsLoopbackHost(std::string_view host) {
  if (host == "localhost" || host == "::1") return true;
  in_addr address{};
  return inet_pton(AF_INET, std::string(host).c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

}  // namespace

bool Device::IsNetworkReachableFor(std::string_view serverUrl) {
  ReachabilityState& state = State();
  if (state.turnedOff) return false;
  if (IsLoopbackHost(HostOf(serverUrl)) && state.facts.loopbackAnswered() != false) return true;
  return IsNetworkReachable();
}

bool Device::IsNetworkReachable() {
  ReachabilityState& state = State();
  if (state.turnedOff) return false;
  double now = state.facts.clockSeconds();
  if (!state.known || now - state.checkedAt >= NETWORK_FACTS_SECONDS || now < state.checkedAt) {
    state.reachable = LookAtNetwork(state.facts);
    state.checkedAt = now;
    state.known = true;
  }
  return state.reachable;
}

void Device::SetNetworkReachable(bool reachable) { State().turnedOff = !reachable; }

void Device::SetNetworkFacts(NetworkFacts facts) {
  FillDefaults(facts);
  State().facts = std::move(facts);
  State().known = false;
}

void Device::ResetNetworkFacts() { SetNetworkFacts({}); }

}  // namespace platform::sdk
