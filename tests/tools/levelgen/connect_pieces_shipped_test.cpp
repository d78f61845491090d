// The shipped generated connect and pieces levels: enough of them, named in
// an unbroken run, rising in difficulty, and a few regenerated from the
// seed and attempt each file names to the very same bytes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "platform/fs/fs.h"
#include "tests/support/support.h"
#include "tools/levelgen/levelgen.h"

namespace {

std::string Read(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The generated level files of `game`, in name order.
std::vector<std::filesystem::path> Generated(const std::string& game) {
  const std::regex name(game + "_Gen[0-9][0-9]\\.json");
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(DW_SOURCE_SCENES))
    if (std::regex_match(entry.path().filename().string(), name)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

// The packaged assets, which the scratch world builds each level from.
class ShippedGenerated : public ::testing::TestWithParam<std::string> {
 protected:
  ShippedGenerated() {
    guard_.Quiet();
    guard_.UseDataFolder(data_.Path());
    guard_.UseAssetRoot(platform::fs::AssetsPath());
  }
  testsupport::TempFolder data_{"dw-generated-levels"};
  testsupport::StateGuard guard_;
};

TEST_P(ShippedGenerated, ThirtyOrMoreRiseInDifficultyAndRegenerateFromTheirSeeds) {
  const std::string game = GetParam();
  const levelgen::Generator* generator = levelgen::FindGenerator(game);
  ASSERT_NE(generator, nullptr);
  const std::vector<std::filesystem::path> files = Generated(game);
  ASSERT_GE(files.size(), 30u);
  double previous = -1;
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i].filename().string());
    char name[32];
    std::snprintf(name, sizeof name, "%s_Gen%02zu", game.c_str(), i + 1);
    EXPECT_EQ(files[i].stem().string(), name) << "the numbers run unbroken from 01";
    const auto block = nlohmann::json::parse(Read(files[i]))["generated"];
    EXPECT_EQ(block["tool"], "levelgen");
    const double score = block["difficulty"]["score"];
    EXPECT_GE(score, previous) << "gentlest first";
    previous = score;
  }
  // The first, one from the middle and the last, from their seeds alone.
  for (size_t i : {size_t{0}, files.size() / 2, files.size() - 1}) {
    SCOPED_TRACE(files[i].filename().string());
    const std::string shipped = Read(files[i]);
    const auto block = nlohmann::json::parse(shipped)["generated"];
    const std::optional<levelgen::Level> level = levelgen::Regenerate(
        *generator, block["seed"].get<uint64_t>(), block["index"].get<int>(), files[i].stem().string());
    ASSERT_TRUE(level.has_value());
    EXPECT_EQ(level->text, shipped);
  }
}

INSTANTIATE_TEST_SUITE_P(Games, ShippedGenerated, ::testing::Values("Connect", "Pieces"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
