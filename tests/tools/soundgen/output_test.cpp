/*
 * Writes the whole clip set into a temporary folder and compares it, first by file names and then
 * byte by byte, with the sounds folder of the built assets, which must therefore exist before the
 * test runs. The other tests cover an output path that cannot become a folder and ids outside the
 * catalogue. Failures of the writer are expected as a false result with a message, not as an
 * exception.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "tools/soundgen/soundgen.h"
#include "wav_reader.h"
#include "tests/support/support.h"

using testsupport::TempFolder;

namespace {

}  // namespace

TEST(ClipWriter, WritesTheSameBytesAsTheBuildDidAndNothingElse) {
  // A second, separate run gives byte-identical files: nothing depends on
  // time, memory or the order clips are made in.
  TempFolder dir;
  std::string error;
  ASSERT_TRUE(soundgen::WriteClips(dir.Path(), error)) << error;
  std::vector<std::string> expected = {"clips.json"};
  for (const std::string& name : soundgen::ClipNames()) expected.push_back(name + ".wav");
  std::vector<std::string> written;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path() + "/sounds"))
    written.push_back(entry.path().filename().string());
  // Directory iteration has no defined order, so both lists are sorted before they are compared.
  std::sort(expected.begin(), expected.end());
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, expected);
  // ReadBytes gives an empty vector for a file it cannot open, so a missing output is caught by
  // the name comparison above.
  for (const std::string& file : expected)
    EXPECT_TRUE(ReadBytes(dir.Path() + "/sounds/" + file) == ReadBytes(SoundsFolder() + "/" + file)) << file;
}

TEST(ClipWriter, ReportsAFolderItCannotMake) {
  TempFolder dir;
  std::string blocker = dir.Path() + "/not-a-folder";
  // The temporary stream closes at the end of this statement, so the file is on disk before
  // WriteClips meets it.
  std::ofstream(blocker) << "a file where the output folder should go";
  std::string error;
  EXPECT_FALSE(soundgen::WriteClips(blocker, error));
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(error.rfind("Soundgen: cannot create ", 0), 0u) << error;
  EXPECT_NE(error.find("not-a-folder"), std::string::npos) << error;
}

TEST(ClipCatalogue, GivesNoSamplesForUnknownIds) {
  for (int id : {-1, static_cast<int>(soundgen::ClipNames().size())}) {
    soundgen::Clip clip = soundgen::MakeClip(id);
    EXPECT_TRUE(clip.samples.empty()) << id;
    EXPECT_EQ(clip.name, "") << id;
  }
}
