// The attribution SDK stand-in: its user id and its local event log.

#include "sdk_test_env.h"
#include <filesystem>

using platform::sdk::AdPlacementType;
using platform::sdk::Attribution;

namespace {

// Reads one JSON object per line. A missing log gives an empty list, while a line that is not JSON
// throws and so fails the test.
std::vector<nlohmann::json> ReadLog() {
  std::vector<nlohmann::json> lines;
  std::ifstream in(Attribution::EventLogPath());
  std::string line;
  while (std::getline(in, line)) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

}  // namespace

class AttributionTest : public SdkTest {};

TEST_F(AttributionTest, TheUserIdAppearsAtStartAndStaysForTheInstallation) {
  EXPECT_EQ(Attribution::UserId(), "");
  Attribution::CreateInstance();
  EXPECT_TRUE(Attribution::HasInstance());
  EXPECT_EQ(Attribution::UserId(), "") << "made but not started";
  Attribution::Start();
  const std::string id = Attribution::UserId();
  EXPECT_TRUE(platform::sdk::IsUuidText(id)) << id;

  // The next launch of the same installation.
  Attribution::ResetForNewLaunch();
  // The new launch forgets the id in memory; it comes back only when Start finds the stored one.
  EXPECT_EQ(Attribution::UserId(), "");
  Attribution::CreateInstance();
  Attribution::Start();
  EXPECT_EQ(Attribution::UserId(), id);

  // Another installation.
  TempFolder other;
  // A different data folder stands for a new installation, so the earlier id is out of reach.
  FreshSdk(other.Path());
  Attribution::CreateInstance();
  Attribution::Start();
  EXPECT_NE(Attribution::UserId(), id);
  // Ordinary starts log no warning, which gives the warning in the damaged-file test below its
  // meaning.
  EXPECT_TRUE(log.AtLeast(platform::log::Level::Warning).empty());
}

TEST_F(AttributionTest, ADamagedIdFileGivesANewIdWithAWarning) {
  std::filesystem::create_directories(data.Path("Attribution"));
  // The file has to be in place before Start, which is where the stored id is read and judged.
  std::ofstream(data.Path("Attribution/user_id")) << "not an id";
  Attribution::CreateInstance();
  Attribution::Start();
  EXPECT_TRUE(platform::sdk::IsUuidText(Attribution::UserId()));
  EXPECT_TRUE(log.Contains("Attribution: the id in"));
}

TEST_F(AttributionTest, ReportsWaitForTheStartAndLandInTheLogInOrder) {
  Attribution::CreateInstance();
  // These two reports come before the start, so they are held back and must become the first two
  // lines of the log, ahead of everything reported later.
  Attribution::LogEvent("sound_mode", "normal");
  Attribution::LevelStart(0, "BallDrop_1");
  EXPECT_FALSE(std::filesystem::exists(Attribution::EventLogPath())) << "nothing is written before the start";
  Attribution::Start();
  Attribution::LevelEnd(0, "BallDrop_1", true);
  Attribution::RateApp();
  Attribution::AdLoad("banner-unit", AdPlacementType::BANNER);
  Attribution::AdImpression("rv-unit", AdPlacementType::REWARDED_VIDEO);
  Attribution::AdClick("int-unit", AdPlacementType::INTERSTITIAL);
  Attribution::AdClose("int-unit", AdPlacementType::INTERSTITIAL);
  Attribution::ReportAdRevenue({"max", "int-unit", "between_levels", AdPlacementType::INTERSTITIAL, 0.0125, "USD"});

  std::vector<nlohmann::json> lines = ReadLog();
  std::vector<std::string> kinds;
  for (const auto& line : lines) {
    kinds.push_back(line["kind"]);
    EXPECT_EQ(line["userId"], Attribution::UserId());
    // Only the type is checked, since the value depends on the clock.
    EXPECT_TRUE(line["time"].is_number_integer());
  }
  EXPECT_EQ(kinds, (std::vector<std::string>{"event", "level_start", "level_end", "rate", "ad_load", "ad_impression",
                                             "ad_click", "ad_close", "ad_revenue"}));
  EXPECT_EQ(lines[0]["name"], "sound_mode");
  EXPECT_EQ(lines[0]["value"], "normal");
  EXPECT_EQ(lines[1]["level"], "BallDrop_1");
  EXPECT_EQ(lines[2]["success"], true);
  EXPECT_EQ(lines[4]["placementType"], "BANNER");
  // The ad load call names no placement, and the log records that as -1. The revenue report below
  // carries a placement text in the same field.
  EXPECT_EQ(lines[4]["placement"], -1);
  EXPECT_EQ(lines[5]["unitId"], "rv-unit");
  EXPECT_EQ(lines[5]["placementType"], "REWARDED_VIDEO");
  EXPECT_EQ(lines[8]["revenue"], 0.0125);
  EXPECT_EQ(lines[8]["network"], "max");
  EXPECT_EQ(lines[8]["placement"], "between_levels");
}

TEST_F(AttributionTest, WithoutAnInstanceReportsAreDroppedWithAWarning) {
  Attribution::LogEvent("fb_login", "");
  // Start does nothing without an instance, so the dropped report cannot turn up in the log
  // afterwards either.
  Attribution::Start();
  EXPECT_FALSE(Attribution::IsStarted());
  EXPECT_TRUE(log.Contains("Attribution: no instance yet; dropped the event report \"fb_login\""));
  EXPECT_FALSE(std::filesystem::exists(Attribution::EventLogPath()));
}

TEST_F(AttributionTest, HooksSeeEveryReportUntilRemoved) {
  Attribution::CreateInstance();
  std::vector<std::string> seen;
  int hook = Attribution::AddEventHook([&seen](const platform::sdk::AttributionEvent& e) { seen.push_back(e.name); });
  Attribution::LogEvent("before_start", "");
  Attribution::Start();
  Attribution::LogEvent("after_start", "1");
  Attribution::RemoveEventHook(hook);
  Attribution::LogEvent("after_removal", "");
  // The early event shows up once: writing the held-back report at the start doesn't call the hook
  // a second time.
  EXPECT_EQ(seen, (std::vector<std::string>{"before_start", "after_start"}));
  // Removing the hook stops only the notifications; the third event is still logged.
  EXPECT_EQ(ReadLog().size(), 3u);
}

TEST_F(AttributionTest, TextsThatAreNotUtf8DoNotLoseTheLine) {
  Attribution::CreateInstance();
  Attribution::Start();
  // The byte 0xff never occurs in valid UTF-8, and the JSON library by default throws when asked
  // to write such text. The line must be written all the same, so the intact value is checked and
  // the form of the name is left open.
  Attribution::LogEvent("odd\xff", "value");
  std::vector<nlohmann::json> lines = ReadLog();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["value"], "value");
}
