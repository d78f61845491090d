// The game with its house ads, played by the autoplay bot as a whole: ads
// are paced as the rules say and every paid impression reaches the back-end
// once; with the network off or without fill every level is still played;
// the banner never takes a tap meant for the play.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/support.h"
#include "tools/devserver/devserver.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, not an error, so a missing game log reads as
// a log without lines.
std::string Read(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

int Count(const std::string& text, const std::string& fragment) {
  int n = 0;
  // The search resumes one character after the start of each hit, so overlapping matches count
  // too: "aa" occurs twice in "aaa". Text without the fragment gives 0.
  for (std::size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) ++n;
  return n;
}

// A copy of the packaged assets where the ad stand-in's settings differ: the
// other folders and files are links to the packaged ones.
fs::path AssetsWithFill(const fs::path& work, double fillRate) {
  fs::path packaged = getenv("DOODLEWICK_ASSETS");
  fs::path assets = work / "assets";
  // resources and Settings are made as real folders, since a file written below a linked folder
  // would land in the packaged assets. Everything beside them can be linked whole.
  fs::create_directories(assets / "resources" / "Settings");
  for (const auto& entry : fs::directory_iterator(packaged))
    if (entry.path().filename() != "resources") fs::create_directory_symlink(entry.path(), assets / entry.path().filename());
  for (const auto& entry : fs::directory_iterator(packaged / "resources"))
    if (entry.path().filename() != "Settings")
      fs::create_directory_symlink(entry.path(), assets / "resources" / entry.path().filename());
  for (const auto& entry : fs::directory_iterator(packaged / "resources" / "Settings")) {
    fs::path target = assets / "resources" / "Settings" / entry.path().filename();
    // The one settings file that changes is written anew at the target. Writing through a link
    // would alter the packaged file for every later run.
    if (entry.path().filename() != "AdsStandIn.json") {
      fs::create_symlink(entry.path(), target);
      continue;
    }
    nlohmann::json settings = nlohmann::json::parse(Read(entry.path()));
    settings["fillRate"] = fillRate;
    // Audio ads follow the same switch: a fill rate of 1.0 turns them on, 0.0 turns them off. The
    // other settings keep their packaged values.
    settings["audioFill"] = fillRate > 0;
    std::ofstream(target) << settings.dump(2);
  }
  return assets;
}

// The status stays -1 until the game has been run; the log holds its standard output and error
// together.
struct GameRun {
  int status = -1;
  std::string log;
};

// The frame time of the headless campaign test, which every shipped level's solver wins at.
constexpr const char* CAMPAIGN_FRAME = "0.0166667";

// Runs the game as a child process and returns once it has ended, so the log is complete when
// read. The data folder lies under work, so a fresh work folder means a start without saved
// progress. The options go to the shell as they are: callers must quote paths themselves.
GameRun PlayGame(const fs::path& work, const std::string& options, const char* frame = "0.02") {
  fs::path log = work / "game.log";
  std::string command = std::string("\"") + DW_GAME_BINARY + "\" --headless --autoplay --seed 1 --verbose --fixed-dt " + frame + " " +
                        "--data-dir \"" + (work / "data").string() + "\" " + options + " >\"" + log.string() +
                        "\" 2>&1";
  GameRun run;
  run.status = std::system(command.c_str());
  run.log = Read(log);
  return run;
}

// The final tally line of the bot: wins and losses.
std::pair<int, int> Tally(const std::string& log) {
  static const std::regex TALLY(R"(autoplay: ([0-9]+) won, ([0-9]+) lost)");
  std::smatch m;
  std::string last;
  for (const std::string& line : Lines(log))
    if (std::regex_search(line, m, TALLY)) last = line;
  // The kept line is matched again because m points into the loop's string, which no longer exists
  // here. "autoplay: 10 won, 0 lost" gives {10, 0}; a log without a tally gives {-1, -1}, which no
  // finished run can equal.
  if (!std::regex_search(last, m, TALLY)) return {-1, -1};
  return {std::stoi(m[1]), std::stoi(m[2])};
}

std::set<std::string> PackagedLevels() {
  return testsupport::LevelScenes((fs::path(getenv("DOODLEWICK_ASSETS")) / "scenes").string());
}

}  // namespace

TEST(AdRuns, TenLevelsOnlineAreInterruptedOnlyAtResultScreensAndEveryImpressionIsReportedOnce) {
  testsupport::TempFolder work;
  testsupport::TempFolder site;
  // The interval is read from the same copy the server is given, so the pacing checks follow the
  // configured value instead of repeating a number.
  fs::copy(DW_DEVSERVER_CONTENT, site.Path(), fs::copy_options::recursive);
  // The interval the back-end's configuration sets.
  const double interval =
      nlohmann::json::parse(Read(fs::path(site.Path()) / "files" / "config-v1.json"))["adsFrequencyDef"]["Interstitial"];
  devserver::Server server(site.Path());
  server.SetLog(nullptr);
  std::string error;
  ASSERT_TRUE(server.Start(0, error)) << error;
  fs::path assets = AssetsWithFill(work.Path(), 1.0);
  GameRun run = PlayGame(work.Path(), "--levels 10 --seconds 1500 --assets \"" + assets.string() + "\" --server " +
                                      server.BaseUrl());
  // The game has exited by now, so no report can still be on its way when the requests are counted
  // below.
  server.Stop();
  ASSERT_EQ(run.status, 0) << run.log.substr(0, 4000);
  EXPECT_EQ(Tally(run.log), std::make_pair(10, 0));

  // Every full-screen ad the bot met, with its time.
  static const std::regex AD(R"(Autoplay: (an interstitial|a rewarded ad) at ([0-9.]+) s over (.*))");
  std::vector<double> interstitials;
  for (const std::string& line : Lines(run.log)) {
    std::smatch m;
    // Group 1 is the kind of ad, group 2 its time in seconds and group 3 what it covered.
    if (!std::regex_search(line, m, AD)) continue;
    EXPECT_EQ(m[1], "an interstitial") << "no level needed a skip";
    EXPECT_EQ(m[3], "the result screen") << line;
    interstitials.push_back(std::stod(m[2]));
  }
  // This must stop the test when it fails, as front() below needs at least one entry.
  ASSERT_FALSE(interstitials.empty()) << "ten levels last longer than one interval";
  EXPECT_GT(interstitials.front(), interval) << "an interstitial within the first interval";
  // Gaps are measured from one ad to the next and must exceed the interval. Were it 60 s, ads at
  // 70 and 131 s would pass, but ads at 70 and 125 s would fail.
  for (std::size_t i = 1; i < interstitials.size(); ++i)
    EXPECT_GT(interstitials[i] - interstitials[i - 1], interval) << "interstitials " << i - 1 << " and " << i;
  EXPECT_EQ(Count(run.log, "Banner Clicked"), 0) << "a tap of the play landed on the banner";

  // The back-end heard each paid impression once, as the game reported it.
  std::vector<nlohmann::ordered_json> reports;
  for (const devserver::SeenRequest& request : server.Requests())
    if (request.path == "/tracking/impression") reports.push_back(nlohmann::ordered_json::parse(request.body));
  // The fragment also matches the banner's lines, so paid covers every kind of ad, as the reports
  // do.
  int paid = Count(run.log, "OnAdRevenuePaidEvent");
  EXPECT_EQ(static_cast<int>(reports.size()), paid);
  int banners = 0, shownInterstitials = 0;
  const std::vector<std::string> KEYS = {"adUnitId", "adUnitName", "adUnit", "currency", "revenue", "adNetwork",
                                         "placement", "adgroupPriority", "country", "precision", "impressions", "date",
                                         "timestamp", "advertisingId", "advertisingIdType", "userId", "mediation",
                                         "platform", "bundleId", "eId"};
  std::set<std::string> creatives;
  for (const auto& report : reports) {
    std::vector<std::string> keys;
    // The ordered JSON type keeps the keys as they were sent, so this comparison checks their
    // order as well as their names.
    for (const auto& item : report.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, KEYS);
    EXPECT_EQ(report["mediation"], "max");
    EXPECT_EQ(report["platform"], "android");
    EXPECT_EQ(report["currency"], "USD");
    EXPECT_EQ(report["impressions"], 1);
    EXPECT_GT(report["revenue"].get<double>(), 0.0);
    EXPECT_FALSE(report["userId"].get<std::string>().empty());
    banners += report["adUnit"] == "banner";
    if (report["adUnit"] == "interstitial") {
      ++shownInterstitials;
      // insert yields false for an eId already in the set, which exposes an interstitial reported
      // twice even if the totals happen to agree.
      EXPECT_TRUE(creatives.insert(report["eId"].get<std::string>()).second) << "one creative reported twice";
    }
  }
  EXPECT_EQ(banners, 1);
  EXPECT_EQ(shownInterstitials, static_cast<int>(interstitials.size()));
}

TEST(AdRuns, WithTheNetworkOffOrNoFillEveryLevelIsStillPlayed) {
  const int levels = static_cast<int>(PackagedLevels().size());
  ASSERT_GT(levels, 0);
  struct Case {
    const char* what;
    double fill;
    const char* options;
  };
  // Both cases run offline and without a server; only the fill rate differs, which separates a
  // missing network from missing ads.
  for (const Case& c : {Case{"network off", 1.0, "--offline"}, Case{"the stand-in never fills", 0.0, "--offline"}}) {
    SCOPED_TRACE(c.what);
    testsupport::TempFolder work;
    fs::path assets = AssetsWithFill(work.Path(), c.fill);
    // The time limit grows with the number of levels: 10 levels would get 1200 s of game time.
    GameRun run = PlayGame(work.Path(), std::string(c.options) + " --seconds " + std::to_string(levels * 120) +
                                        " --assets \"" + assets.string() + "\"",
                          CAMPAIGN_FRAME);
    ASSERT_EQ(run.status, 0) << run.log.substr(0, 4000);
    std::pair<int, int> tally = Tally(run.log);
    EXPECT_EQ(tally.first, levels) << "every level won";
    EXPECT_EQ(tally.second, 0);
    EXPECT_EQ(Count(run.log, "Banner Clicked"), 0) << "a tap of the play landed on the banner";
    if (c.fill == 0) {
      EXPECT_EQ(Count(run.log, "OnAdRevenuePaidEvent"), 0) << "no ad without fill";
      // The logged failures prove that ads were requested, so the zero above does not merely mean
      // that none were tried.
      EXPECT_GT(Count(run.log, "Failed to load with error code: NO_FILL"), 0);
    } else {
      EXPECT_GT(Count(run.log, "Banner OnAdRevenuePaidEvent"), 0) << "house ads need no network";
    }
  }
}
