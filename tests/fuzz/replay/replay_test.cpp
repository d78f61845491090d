// Replays every corpus file through its harness, so the normal build keeps
// the harnesses and the fixes they led to honest. A file named "ok-*" must
// be accepted and one named "bad-*" refused; any other file (an input the
// fuzzer kept) must only be read without a fault.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/fuzz/harness/harness.h"

namespace {

std::vector<std::filesystem::path> CorpusFiles(const std::string& harness) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(DW_FUZZ_CORPUS) + "/" + harness, error))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace

namespace fuzz {
void PrintTo(const Harness& harness, std::ostream* out) { *out << harness.name; }
}  // namespace fuzz

namespace {

class CorpusReplay : public ::testing::TestWithParam<fuzz::Harness> {
 protected:
  static void SetUpTestSuite() { fuzz::Prepare(); }
};

TEST_P(CorpusReplay, EveryFileReadsAsItsNameSays) {
  const fuzz::Harness& harness = GetParam();
  std::vector<std::filesystem::path> files = CorpusFiles(harness.name);
  ASSERT_FALSE(files.empty()) << "no seed files for " << harness.name;
  bool anyAccepted = false;
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    fuzz::Verdict verdict = harness.run(ReadAll(file));
    anyAccepted |= verdict == fuzz::Verdict::Accepted;
    std::string name = file.filename().string();
    if (name.starts_with("ok-")) {
      EXPECT_EQ(verdict, fuzz::Verdict::Accepted);
    } else if (name.starts_with("bad-")) {
      EXPECT_EQ(verdict, fuzz::Verdict::Refused);
    }
  }
  // A corpus with nothing the reader accepts gives the fuzzer no real file to start from.
  EXPECT_TRUE(anyAccepted) << harness.name << " has no seed the reader accepts";
}

INSTANTIATE_TEST_SUITE_P(Harnesses, CorpusReplay, ::testing::ValuesIn(fuzz::Harnesses().begin(), fuzz::Harnesses().end()),
                         [](const ::testing::TestParamInfo<fuzz::Harness>& info) { return std::string(info.param.name); });

}  // namespace
