/*
 * Checks how the folders for player data and assets are chosen from explicit settings, environment
 * variables and, for player data, the home folder. The settings are shared by the whole process,
 * so the fixture clears them after each test, and the paths used lie inside its temporary folder.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <optional>
#include <filesystem>

#include "platform/fs/fs.h"
#include "platform/log/log.h"
#include "tests/support/support.h"

using testsupport::TempFolder;

namespace fs = platform::fs;
namespace log = platform::log;

namespace {

using testsupport::ScopedEnv;

// Every test leaves the folder settings as it found them: unset.
class FolderPaths : public ::testing::Test {
 protected:
  void TearDown() override {
    // An empty path means no setting, so the next look-up goes back to the environment.
    fs::SetPersistentDataPath("");
    fs::SetAssetsPath("");
  }
  TempFolder dir;
};

// Masks off the file type, so a folder's mode 040700 becomes 0700. If stat fails, the zeroed
// struct gives 0.
mode_t PermissionsOf(const std::string& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 0777;
}

}  // namespace

TEST_F(FolderPaths, PersistentDataFollowsXdgThenHome) {
  ScopedEnv home("HOME", dir.Path("home").c_str());
  {
    ScopedEnv xdg("XDG_DATA_HOME", dir.Path("xdg").c_str());
    EXPECT_EQ(fs::PersistentDataPath(), dir.Path("xdg/doodlewick"));
  }
  // A relative XDG_DATA_HOME is invalid and ignored, as is an unset one.
  for (const char* xdgValue : {"relative/data", static_cast<const char*>(nullptr)}) {
    ScopedEnv xdg("XDG_DATA_HOME", xdgValue);
    EXPECT_EQ(fs::PersistentDataPath(), dir.Path("home/.local/share/doodlewick"));
  }
}

TEST_F(FolderPaths, PersistentDataIsCreatedOnDemandForThePlayerOnly) {
  std::string chosen = dir.Path("chosen/deeper");
  fs::SetPersistentDataPath(chosen);
  // Setting the path creates nothing; the folder appears when PersistentDataPath is called.
  EXPECT_FALSE(fs::Exists(chosen));
  EXPECT_EQ(fs::PersistentDataPath(), chosen);
  EXPECT_TRUE(fs::Exists(chosen));
  // A usual umask of 022 would give 0755, so the narrow mode has to be asked for.
  EXPECT_EQ(PermissionsOf(chosen), 0700u);
  // Removed while running (a cleared save), it comes back on the next call.
  std::filesystem::remove(chosen);
  EXPECT_EQ(fs::PersistentDataPath(), chosen);
  EXPECT_TRUE(fs::Exists(chosen));
}

TEST_F(FolderPaths, AssetsComeFromTheOptionThenTheEnvironment) {
  fs::CreateDirectories(dir.Path("option"));
  fs::CreateDirectories(dir.Path("env"));
  ScopedEnv env("DOODLEWICK_ASSETS", dir.Path("env").c_str());

  fs::SetAssetsPath(dir.Path("option"));
  EXPECT_EQ(fs::AssetsPath(), dir.Path("option"));
  EXPECT_EQ(fs::StreamingAssetsPath(), dir.Path("option/streaming"));

  // Clearing the option also drops the folder already resolved from it.
  fs::SetAssetsPath("");
  EXPECT_EQ(fs::AssetsPath(), dir.Path("env"));
}

TEST_F(FolderPaths, MissingAssetsOptionFallsBackWithOneLine) {
  fs::CreateDirectories(dir.Path("env"));
  ScopedEnv env("DOODLEWICK_ASSETS", dir.Path("env").c_str());
  fs::SetAssetsPath(dir.Path("no-such-folder"));
  // Opened after the setter, so the line counted comes from AssetsPath.
  log::Capture capture;
  EXPECT_EQ(fs::AssetsPath(), dir.Path("env"));
  EXPECT_EQ(fs::AssetsPath(), dir.Path("env"));  // resolved once: no second line
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0].text,
            "Files: assets folder " + dir.Path("no-such-folder") + " does not exist; using " + dir.Path("env"));
}
