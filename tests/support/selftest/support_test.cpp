// The shared test library's own promises: what a killed child leaves, and
// what the state guard and the content folder put back.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/core/core.h"
#include "platform/fs/fs.h"
#include "platform/kv/kv.h"
#include "tests/support/support.h"

namespace {

using testsupport::KilledChild;
using testsupport::RunAndKill;

TEST(KillHarness, TellsAKilledChildFromOneThatEndedByItself) {
  struct Case {
    const char* what;
    testsupport::ChildWork work;
    bool killed;
    int exitStatus;
    bool reported;
  };
  // The statuses tell the endings apart: -1 is the harness's default for a child that did not
  // exit, 100 is its own _exit after the work returns, and 3 comes from the work itself. In the
  // last case the pipe closes without a byte, so the wait for a first report ends and reports
  // stays empty.
  const Case cases[] = {
      {"works until killed",
       [](int fd) {
         for (;;) {
           // A failed write exits with 2, which the check for a kill would then show.
           if (::write(fd, "r", 1) != 1) ::_exit(2);
           ::usleep(100);
         }
       },
       true, -1, true},
      {"reports, then its work returns", [](int fd) { (void)!::write(fd, "r", 1); }, false, 100, true},
      {"dies before its first report", [](int) { ::_exit(3); }, false, 3, false},
  };
  for (const Case& c : cases) {
    const KilledChild child = RunAndKill(c.work, std::chrono::milliseconds(5));
    ASSERT_TRUE(child.forked) << c.what;
    EXPECT_EQ(child.killed, c.killed) << c.what;
    if (!c.killed) {
      EXPECT_EQ(child.exitStatus, c.exitStatus) << c.what;
    }
    EXPECT_EQ(!child.reports.empty(), c.reported) << c.what;
  }
}

TEST(KillHarness, KeepsEveryReportUpToTheKill) {
  const KilledChild child = RunAndKill(
      [](int fd) {
        // Counts from 0 to 99 and starts over, so report 250 must hold 50. Values below 100 fit a
        // char whether it is signed or not.
        for (char n = 0;; n = static_cast<char>((n + 1) % 100))
          if (::write(fd, &n, 1) != 1) ::_exit(2);
      },
      std::chrono::milliseconds(20));
  ASSERT_TRUE(child.killed);
  // More than one report shows that reading went on after the first.
  ASSERT_GT(child.reports.size(), 1u);
  for (size_t i = 0; i < child.reports.size(); ++i)
    ASSERT_EQ(child.reports[i], static_cast<char>(i % 100)) << "report " << i << " lost or out of order";
}

TEST(StateGuard, PutsTheRootBackAndGivesEachDataFolderItsOwnStore) {
  const std::string root = engine::AssetDatabase::Root();
  // Both folders are declared before the guards, so each guard closes its store while the folder
  // still exists.
  testsupport::TempFolder first("dw-guard");
  testsupport::TempFolder second("dw-guard");
  {
    testsupport::StateGuard guard;
    guard.UseAssetRoot(first.Path());
    guard.UseDataFolder(first.Path());
    EXPECT_EQ(engine::AssetDatabase::Root(), first.Path());
    ASSERT_TRUE(platform::kv::Default().SetInt("guarded", 7));
    EXPECT_TRUE(std::filesystem::exists(first.Path("prefs.sqlite")));
  }
  EXPECT_EQ(engine::AssetDatabase::Root(), root);
  testsupport::StateGuard guard;
  guard.UseDataFolder(second.Path());
  // A store still open on the first folder would answer 7 here instead of the default -1.
  EXPECT_EQ(platform::kv::Default().GetInt("guarded", -1), -1) << "the first folder's store was closed";
}

TEST(ContentFolder, IsTheAssetRootWhileItLivesAndGoesAfterwards) {
  const std::string root = engine::AssetDatabase::Root();
  std::string path;
  {
    testsupport::ContentFolder content;
    // Copied, because Root returns a reference into an object that is gone by the last check.
    path = content.Root();
    content.Resource("Items/Cup", "{}");
    EXPECT_EQ(engine::AssetDatabase::Root(), path);
    EXPECT_TRUE(std::filesystem::exists(path + "/resources/Items/Cup.json"));
  }
  EXPECT_EQ(engine::AssetDatabase::Root(), root);
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
