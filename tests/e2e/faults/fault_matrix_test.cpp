// The real game, headless with the autoplay bot and a fixed frame time,
// against a development back-end that fails one endpoint in one way per
// run. Every cell must still reach and win its levels, never hold a frame
// that began with a request in flight for more than FRAME_BUDGET_MS of wall
// time (frames the scheduler preempted aside), log a line that names the
// endpoint and what went wrong, and keep every completed level the save
// file held before the run.
//
// Slice/...: every endpoint once and every fault once, for the quick suite,
// which prints the frame report instead of holding it to the budget.
// DISABLED_Matrix/...: every endpoint crossed with every fault (make faults).

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/support.h"
#include "tools/devserver/devserver.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr double FRAME_BUDGET_MS = 20.0;

// One endpoint of the back-end the game calls: where its entry sits in the
// development back-end's content and the path the game's log names.
// config holds settings of the configuration file the run needs so that
// the game asks the endpoint within its levels; logged replaces what a
// fault's line must say where the endpoint's answer is no JSON the game
// reads (a picture, or an answer whose status alone counts).
struct Endpoint {
  const char* name;     // for the test name
  const char* section;  // "endpoints" or "files"
  const char* key;      // the entry's key, also the path after the base address
  json config = json::object();
  std::map<std::string, const char*> logged = {};
};

// The answer is taken by its status; its body is never read.
constexpr const char* TAKEN_BY_STATUS = R"(-> 200, [0-9]+ bytes)";

const std::vector<Endpoint> ENDPOINTS = {
    {"Identity", "endpoints", "player/auth/v2"},
    {"Configuration", "endpoints", "game/config"},
    {"ConfigurationFile", "files", "files/config/v1.json"},
    {"Impressions", "endpoints", "tracking/impression", json::object(), {{"NotJson", TAKEN_BY_STATUS}}},
    {"CrossPromoFetch", "endpoints", "player/promo/fetch/v2"},
    // A download streams to a file with no cap of its own: a long one may
    // still be under way when the run ends.
    {"CrossPromoPicture", "files", "files/promo/sheet-0.png", json::object(),
     {{"NotJson", "is not a PNG or JPEG"},
      {"Oversized", R"((failed \(DataProcessingError\))|(is not a PNG or JPEG)|(gave up waiting for))"}}},
    {"Version", "endpoints", "rc/build"},
    {"PushRegistration", "endpoints", "player/push/registration", {{"pushNotificationMinLevel", 1}},
     {{"NotJson", TAKEN_BY_STATUS}}},
};

// The configuration file the back-end's content serves.
constexpr const char* CONFIG_FILE = "files/config/v1.json";

// One way to fail. fault is the entry's fault; refused points the game at a
// port that refuses every connection instead. logged is what the game's log
// line about the endpoint must say, as a regular expression.
struct Fault {
  const char* name;
  json fault;
  const char* logged;
  bool refused = false;
};

// The time-out and the drip outlast the run's cap on every request's wait.
const std::vector<Fault> FAULTS = {
    {"Refused", nullptr, R"(failed \(ConnectionError\).*(refused|connect))", true},
    {"TimeOut", {{"delayMs", 40000}}, R"((failed \(ConnectionError\).*[Tt]ime)|(gave up waiting for))"},
    {"Status500", {{"status", 500}}, R"(failed \(ProtocolError\).*500)"},
    {"NoContent204", {{"status", 204}}, R"(-> 204, 0 bytes)"},
    {"NotJson", {{"malformed", true}}, R"((not a JSON)|(not (valid )?JSON)|(-> 200, [0-9]+ bytes, text/html))"},
    {"Truncated", {{"truncated", true}}, R"(failed \(ConnectionError\))"},
    {"Oversized", {{"oversizedBytes", 6 * 1024 * 1024}}, R"(failed \(DataProcessingError\))"},
    {"SlowDrip", {{"dripMs", 400}}, R"((failed \(ConnectionError\).*[Tt]ime)|(gave up waiting for))"},
    {"WrongContentType", {{"contentType", "text/html"}}, R"(-> 200, [0-9]+ bytes, text/html)"},
};

struct Cell {
  Endpoint endpoint;
  Fault fault;
};

void PrintTo(const Cell& cell, std::ostream* out) { *out << cell.endpoint.key << " / " << cell.fault.name; }

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The completed levels of a save file (see game_application.h for its
// layout): 16-byte entries after a 4-byte head. Empty for a missing file.
std::set<std::string> SavedLevels(const fs::path& file) {
  std::string bytes = Read(file);
  std::set<std::string> levels;
  if (bytes.size() < 4) return levels;
  std::uint16_t count = static_cast<std::uint8_t>(bytes[2]) | (static_cast<std::uint8_t>(bytes[3]) << 8);
  for (std::size_t i = 0; i < count && 4 + (i + 1) * 16 <= bytes.size(); ++i) levels.insert(bytes.substr(4 + i * 16, 16));
  return levels;
}

// A save file with completed levels of another configuration: the game
// must keep them though it does not know their names.
void WriteSeedSave(const fs::path& file, int levels) {
  std::string bytes(4 + 16 * levels, '\0');
  bytes[0] = 1;  // the save file's version
  bytes[2] = static_cast<char>(levels);
  for (int i = 0; i < levels; ++i)
    for (int b = 0; b < 16; ++b) bytes[4 + i * 16 + b] = static_cast<char>(b == 15 ? 0x10 * (i + 1) : 0x5a + b);
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

struct GameRun {
  int status = -1;
  std::string log;
};

constexpr int LEVELS = 3;

// The run plays LEVELS levels: the ads, and with them the impression
// reports, start after the second. No request waits more than
// NET_TIMEOUT_SECONDS, so a silent back-end is given up on within the run;
// the start-up's waits are on the real clock, so the bound on simulated
// time is far: a frame at the splash takes microseconds.
constexpr int NET_TIMEOUT_SECONDS = 2;

GameRun PlayLevels(const fs::path& work, const std::string& server) {
  fs::path log = work / "game.log";
  std::string command = std::string("\"") + DW_GAME_BINARY +
                        "\" --headless --autoplay --seed 1 --verbose --report-frames --fixed-dt 0.02 --seconds 36000" +
                        " --levels " + std::to_string(LEVELS) + " --net-timeout " + std::to_string(NET_TIMEOUT_SECONDS) +
                        " --data-dir \"" + (work / "data").string() + "\" --server " + server + " >\"" +
                        log.string() + "\" 2>&1";
  GameRun run;
  run.status = std::system(command.c_str());
  run.log = Read(log);
  return run;
}

// The lines of log that name path (the endpoint's own lines name it
// without the base address).
std::vector<std::string> LinesNaming(const std::string& log, const std::string& path) {
  std::vector<std::string> lines;
  std::stringstream in(log);
  for (std::string line; std::getline(in, line);)
    if (line.find(path) != std::string::npos) lines.push_back(line);
  return lines;
}

// The game's frame report: the longest frame that began with a request in
// flight (the frames a blocking network call would hold), and the line.
double LongestNetworkFrameMs(const std::string& log, std::string& line) {
  static const std::regex FRAMES(R"(frames: .*; ([0-9]+) with a request in flight, longest ([0-9.]+) ms)");
  std::smatch m;
  if (!std::regex_search(log, m, FRAMES)) return -1;
  line = m[0];
  return std::stoi(m[1]) > 0 ? std::stod(m[2]) : -1;
}

class FaultMatrix : public ::testing::TestWithParam<Cell> {};

TEST_P(FaultMatrix, TheGamePlaysOnLogsTheFaultAndKeepsTheProgress) {
  const Cell& cell = GetParam();
  testsupport::TempFolder work("dw-faults");
  testsupport::TempFolder site("dw-faults-site");
  fs::copy(DW_DEVSERVER_CONTENT, site.Path(), fs::copy_options::recursive);
  json content = json::parse(Read(fs::path(site.Path()) / "server.json"));
  ASSERT_TRUE(content[cell.endpoint.section].contains(cell.endpoint.key)) << "the back-end's content names the endpoint";
  if (!cell.fault.refused) content[cell.endpoint.section][cell.endpoint.key]["fault"] = cell.fault.fault;
  std::ofstream(fs::path(site.Path()) / "server.json") << content.dump(2);
  if (!cell.endpoint.config.empty()) {
    const fs::path config = fs::path(site.Path()) / content["files"][CONFIG_FILE]["file"].get<std::string>();
    json settings = json::parse(Read(config));
    settings.update(cell.endpoint.config);
    std::ofstream(config) << settings.dump(2);
  }

  const fs::path save = fs::path(work.Path()) / "data" / "game.bin";
  WriteSeedSave(save, 3);
  const std::set<std::string> before = SavedLevels(save);
  ASSERT_EQ(before.size(), 3u);

  devserver::Server server(site.Path());
  server.SetLog(nullptr);
  std::string error;
  ASSERT_TRUE(server.Start(0, error)) << error;
  testsupport::RefusingPort refusing;
  const std::string base = cell.fault.refused ? refusing.Url() : server.BaseUrl();
  GameRun run = PlayLevels(work.Path(), base);
  server.Stop();

  const std::string excerpt = run.log.size() > 6000 ? run.log.substr(run.log.size() - 6000) : run.log;
  ASSERT_EQ(run.status, 0) << excerpt;
  EXPECT_NE(run.log.find("autoplay: " + std::to_string(LEVELS) + " won"), std::string::npos)
      << "the levels were reached and won\n" << excerpt;

  std::string frames;
  const double longest = LongestNetworkFrameMs(run.log, frames);
  ASSERT_GE(longest, 0) << "no frame report, or no frame with a request in flight\n" << excerpt;
  // On a shared, busy machine a frame's wall time also holds the waits of
  // others, so the quick suite reports it and the whole matrix (run on a
  // quiet machine by make faults) holds it to the budget.
  if (std::string(::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()).starts_with("Slice")) {
    std::printf("%s\n", frames.c_str());
  } else {
    EXPECT_LE(longest, FRAME_BUDGET_MS) << "a frame blocked while the back-end was asked: " << frames;
  }

  // The endpoint was asked (else the cell tests nothing) and one line names it and the fault.
  if (!cell.fault.refused) {
    EXPECT_GT(server.Count(std::string("/") + cell.endpoint.key), 0) << "the game never asked";
  }
  auto special = cell.endpoint.logged.find(cell.fault.name);
  const std::string expected = special == cell.endpoint.logged.end() ? cell.fault.logged : special->second;
  const std::regex logged(expected);
  std::vector<std::string> lines = LinesNaming(run.log, cell.endpoint.key);
  bool named = false;
  for (const std::string& line : lines) named = named || std::regex_search(line, logged);
  std::string seen;
  for (const std::string& line : lines) seen += line + "\n";
  EXPECT_TRUE(named) << "no line names " << cell.endpoint.key << " and /" << expected << "/; its lines:\n" << seen;

  // Nothing stored is lost: every level completed before is still there, and the one won now too.
  const std::set<std::string> after = SavedLevels(save);
  for (const std::string& level : before) EXPECT_TRUE(after.count(level)) << "a completed level was lost";
  EXPECT_GT(after.size(), before.size()) << "the won level was not saved";
}

Endpoint Named(const std::string& name) {
  for (const Endpoint& e : ENDPOINTS)
    if (name == e.name) return e;
  return {};
}

Fault FaultNamed(const std::string& name) {
  for (const Fault& f : FAULTS)
    if (name == f.name) return f;
  return {};
}

std::vector<Cell> Slice() {
  // Every fault once and every endpoint at least once; the waits go to
  // the start-up's requests, which a short run sees end.
  const std::vector<std::pair<const char*, const char*>> pairs = {
      {"Identity", "Refused"},          {"Configuration", "TimeOut"},         {"ConfigurationFile", "Status500"},
      {"Impressions", "NoContent204"},  {"CrossPromoFetch", "NotJson"},       {"Configuration", "Truncated"},
      {"Version", "Oversized"},         {"PushRegistration", "SlowDrip"},     {"CrossPromoPicture", "WrongContentType"},
  };
  std::vector<Cell> cells;
  for (const auto& [endpoint, fault] : pairs) cells.push_back({Named(endpoint), FaultNamed(fault)});
  return cells;
}

std::vector<Cell> Matrix() {
  std::vector<Cell> cells;
  for (const Fault& fault : FAULTS)
    for (const Endpoint& endpoint : ENDPOINTS)
      if (!fault.refused || &endpoint == &ENDPOINTS.front()) cells.push_back({endpoint, fault});
  return cells;
}

std::string CellName(const ::testing::TestParamInfo<Cell>& info) {
  return std::string(info.param.endpoint.name) + "_" + info.param.fault.name;
}

INSTANTIATE_TEST_SUITE_P(Slice, FaultMatrix, ::testing::ValuesIn(Slice()), CellName);
INSTANTIATE_TEST_SUITE_P(DISABLED_Matrix, FaultMatrix, ::testing::ValuesIn(Matrix()), CellName);

}  // namespace
