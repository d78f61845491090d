// The folder watcher: changed files come out of Poll once, relative to the
// root, folders made later are followed, and Poll never waits.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/fs/fs.h"
#include "tests/support/support.h"

namespace {

void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

TEST(FolderWatcher, ReportsEachChangedFileOnceAndNeverWaits) {
  testsupport::TempFolder root("dw-watcher");
  std::filesystem::create_directories(root.Path() + "/scenes");
  Write(root.Path() + "/scenes/A.json", "{}");
  platform::fs::FolderWatcher watcher;
  ASSERT_TRUE(watcher.Start(root.Path()));
  // Nothing changed: an empty answer at once (a blocking read would hang here).
  EXPECT_TRUE(watcher.Poll().empty());

  Write(root.Path() + "/scenes/A.json", "{\"objects\": []}");
  Write(root.Path() + "/scenes/A.json", "{\"objects\": [ ]}");
  Write(root.Path() + "/top.txt", "x");
  std::filesystem::create_directories(root.Path() + "/resources/New");
  Write(root.Path() + "/resources/New/Thing.json", "{}");
  // Saved as editors do: written aside, then moved over the old file.
  Write(root.Path() + "/scenes/.B.json.tmp", "{}");
  std::filesystem::rename(root.Path() + "/scenes/.B.json.tmp", root.Path() + "/scenes/B.json");
  std::filesystem::remove(root.Path() + "/top.txt");

  std::vector<std::string> changed = watcher.Poll();
  auto has = [&](const std::string& name) { return std::count(changed.begin(), changed.end(), name); };
  EXPECT_EQ(has("scenes/A.json"), 1);
  EXPECT_EQ(has("top.txt"), 1);
  EXPECT_EQ(has("scenes/B.json"), 1);
  EXPECT_EQ(has("resources/New/Thing.json"), 1) << "a folder made after Start is followed";
  EXPECT_TRUE(watcher.Poll().empty()) << "each change comes out once";
}

TEST(FolderWatcher, RefusesAFolderThatIsNotThere) {
  platform::fs::FolderWatcher watcher;
  EXPECT_FALSE(watcher.Start("/nonexistent-folder-of-the-watcher-test"));
  EXPECT_FALSE(watcher.IsWatching());
  EXPECT_TRUE(watcher.Poll().empty());
}

}  // namespace
