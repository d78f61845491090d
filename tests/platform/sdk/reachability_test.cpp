// Network reachability judged from injected facts: a route table, interface
// link states, the latest loopback exchange and a clock.

#include "sdk_test_env.h"

using platform::sdk::Device;

namespace {

// Ipv4() puts this heading above its rows, so the reader has to step over a first line that is no
// route.
const char* IPV4_HEADER = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

class Reachability : public SdkTest {
 protected:
  // Installs the test's facts before the first question, so the real network of the machine plays
  // no part.
  Reachability() { Apply(); }
  // The installed facts hold functions that point at this fixture, so they must be gone before it
  // is.
  ~Reachability() override { Device::ResetNetworkFacts(); }

  // Makes the folders on the way to the file and replaces what the file held before.
  void Write(const std::string& name, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(data.Path(name)).parent_path());
    std::ofstream(data.Path(name)) << text;
  }
  void Ipv4(const std::string& rows) { Write("route", std::string(IPV4_HEADER) + rows); }
  void Ipv6(const std::string& rows) { Write("ipv6_route", rows); }
  void Link(const std::string& name, const std::string& state) { Write("net/" + name + "/operstate", state + "\n"); }

  // The functions read loopback and now when they are called, so changing those members needs no
  // new Apply. Installing facts also has to drop a kept answer: the table tests change the files
  // while the clock stands still.
  void Apply() {
    Device::NetworkFacts facts;
    facts.routeTable = data.Path("route");
    facts.ipv6RouteTable = data.Path("ipv6_route");
    facts.interfaceFolder = data.Path("net");
    facts.loopbackAnswered = [this] { return loopback; };
    facts.clockSeconds = [this] { return now; };
    Device::SetNetworkFacts(facts);
  }

  // Empty means that there has been no loopback exchange yet, otherwise the result of the latest
  // one.
  std::optional<bool> loopback;
  double now = 100;
};

// Destination and mask are both zero, which matches every address and makes this a default route.
// The flags value 3 combines up (1) and gateway (2).
const std::string DEFAULT_VIA_ETH0 = "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n";
const std::string LAN_ON_ETH0 = "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
const std::string LOOPBACK_ONLY = "lo\t0000007F\t00000000\t0001\t0\t0\t0\t000000FF\t0\t0\t0\n";
// The same route with flags 2: the gateway bit is set but the up bit is missing, so it must not
// count.
const std::string ETH0_NOT_UP = "eth0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n";
const std::string V6_DEFAULT_WLAN0 =
    "00000000000000000000000000000000 00 00000000000000000000000000000000 00 fd000000000000000000000000000001 "
    "00000400 00000002 00000000 00000003    wlan0\n";
// Prefix lengths are in hexadecimal, so 40 means 64 bits. The kernel adds such link-local and
// multicast routes by itself, so they say nothing about a wider network.
const std::string V6_LINK_LOCAL_AND_MULTICAST =
    "fe800000000000000000000000000000 40 00000000000000000000000000000000 00 00000000000000000000000000000000 "
    "00000100 00000002 00000000 00000001     eth0\n"
    "ff000000000000000000000000000000 08 00000000000000000000000000000000 00 00000000000000000000000000000000 "
    "00000100 00000003 00000000 00000001     eth0\n";
const std::string V6_LOOPBACK =
    "00000000000000000000000000000001 80 00000000000000000000000000000000 00 00000000000000000000000000000000 "
    "00000000 00000002 00000000 80200001       lo\n";

}  // namespace

TEST_F(Reachability, FollowsTheRouteTableAndTheLinkState) {
  struct Case {
    const char* what;
    // No value means the file isn't written at all, while an empty string writes a table without
    // routes. The two differ: an empty table means offline, but with no table to read the network
    // is assumed reachable.
    std::optional<std::string> ipv4;
    std::optional<std::string> ipv6;
    const char* eth0;  // operstate, nullptr for no file
    bool reachable;
  };
  const std::vector<Case> cases = {
      {"a default route on a live link", DEFAULT_VIA_ETH0 + LAN_ON_ETH0, V6_LOOPBACK, "up", true},
      {"a local network route is enough", LAN_ON_ETH0, std::nullopt, "up", true},
      {"a link that reports no state still carries", DEFAULT_VIA_ETH0, std::nullopt, "unknown", true},
      {"no state file counts as live", DEFAULT_VIA_ETH0, std::nullopt, nullptr, true},
      {"the cable is out", DEFAULT_VIA_ETH0 + LAN_ON_ETH0, V6_LINK_LOCAL_AND_MULTICAST, "down", false},
      {"the lower layer is gone", DEFAULT_VIA_ETH0, std::nullopt, "lowerlayerdown", false},
      {"only loopback", LOOPBACK_ONLY, V6_LOOPBACK, "up", false},
      {"a route that is not up", ETH0_NOT_UP, std::string(), "up", false},
      {"an empty table", std::string(), std::string(), "up", false},
      {"IPv6 only", std::string(), V6_DEFAULT_WLAN0, "down", true},
      {"IPv6 link-local routes say nothing", std::string(), V6_LINK_LOCAL_AND_MULTICAST, "up", false},
      {"garbled lines are skipped", "eth0 zz\n\n" + LOOPBACK_ONLY, "short line\n", "up", false},
      {"no tables to read", std::nullopt, std::nullopt, "down", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every pass starts from clean files, or a case without a table or state file would inherit
    // those of the one before.
    std::filesystem::remove_all(data.Path("net"));
    std::filesystem::remove(data.Path("route"));
    std::filesystem::remove(data.Path("ipv6_route"));
    if (c.ipv4) Ipv4(*c.ipv4);
    if (c.ipv6) Ipv6(*c.ipv6);
    if (c.eth0) Link("eth0", c.eth0);
    // This second link is up throughout, so the IPv6-only case is reachable although eth0 is down.
    Link("wlan0", "up");
    Apply();
    EXPECT_EQ(Device::IsNetworkReachable(), c.reachable);
  }
}

TEST_F(Reachability, APulledCableIsSeenOnceTheKeptAnswerRunsOut) {
  Ipv4(DEFAULT_VIA_ETH0);
  Link("eth0", "up");
  EXPECT_TRUE(Device::IsNetworkReachable());

  Link("eth0", "down");
  now += Device::NETWORK_FACTS_SECONDS / 2;
  EXPECT_TRUE(Device::IsNetworkReachable()) << "kept: no fresh look within the window";
  // One and a half windows have now passed since the first look, so the kept answer has expired
  // and the pulled cable shows.
  now += Device::NETWORK_FACTS_SECONDS;
  EXPECT_FALSE(Device::IsNetworkReachable());

  Link("eth0", "up");
  // Exactly one window after the last look is already enough for a fresh one.
  now += Device::NETWORK_FACTS_SECONDS;
  EXPECT_TRUE(Device::IsNetworkReachable());
}

TEST_F(Reachability, OfflineOverridesEveryFact) {
  Ipv4(DEFAULT_VIA_ETH0);
  loopback = true;
  // The switch wins over a usable route and an answering loopback, even for a back end on this
  // machine. Turning it back on lets the facts decide again.
  Device::SetNetworkReachable(false);
  EXPECT_FALSE(Device::IsNetworkReachable());
  EXPECT_FALSE(Device::IsNetworkReachableFor("http://127.0.0.1:8080/"));
  Device::SetNetworkReachable(true);
  EXPECT_TRUE(Device::IsNetworkReachable());
}

TEST_F(Reachability, ABackEndOnThisMachineNeedsNoRoute) {
  Ipv4(LOOPBACK_ONLY);
  Ipv6(V6_LOOPBACK);
  struct Case {
    const char* url;
    std::optional<bool> loopbackAnswered;
    bool reachable;
  };
  // The host alone decides, after user details, brackets and port are set aside. A name that
  // merely begins with a loopback address is a remote host and needs a route. Loopback is presumed
  // to answer until an exchange says otherwise.
  const std::vector<Case> cases = {
      {"http://127.0.0.1:8080/", std::nullopt, true},  // nothing asked yet
      {"http://127.0.0.1:8080/", true, true},
      {"http://127.0.0.1:8080/", false, false},  // it stopped answering
      {"http://localhost/api/", std::nullopt, true},
      {"http://[::1]:9000/", std::nullopt, true},
      {"https://user:pw@127.0.0.2:1/x", std::nullopt, true},
      {"https://api.example.test/", std::nullopt, false},
      {"https://127.0.0.1.example.test/", std::nullopt, false},
      {"", std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    loopback = c.loopbackAnswered;
    Apply();
    EXPECT_EQ(Device::IsNetworkReachableFor(c.url), c.reachable);
  }

  // An answer from this machine also counts for the network as a whole.
  loopback = true;
  // The routes are still loopback only, so the positive result below can come only from the
  // answered exchange.
  Apply();
  EXPECT_TRUE(Device::IsNetworkReachable());
}
