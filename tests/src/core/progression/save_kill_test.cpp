#include <gtest/gtest.h>
#include <unistd.h>

#include <random>

#include "tests/src/core/progression/progression_test_env.h"
#include "tests/support/support.h"

namespace {

std::set<LevelHash> Hashes(std::uint64_t seed, size_t count) {
  std::set<LevelHash> out;
  for (std::uint64_t i = 0; out.size() < count; ++i) out.insert({seed * 1000003 + i, seed ^ (i << 20)});
  return out;
}

// Runs in the forked child (on its copy of the test's GameApplication):
// saves one of two sets in turn forever, tells the parent once the first
// save is on disk, and ends only by SIGKILL.
[[noreturn]] void SaveForever(GameApplication* app, const std::set<LevelHash>& a, const std::set<LevelHash>& b,
                              int readyFd) {
  for (unsigned i = 0;; ++i) {
    app->savedLevelHashes = i % 2 ? a : b;
    app->SaveData();
    if (i == 0) {
      char signal = 's';
      if (::write(readyFd, &signal, 1) != 1) ::_exit(2);
    }
  }
}

}  // namespace

TEST_F(ProgressionTest, AKilledSaveAlwaysLeavesACompleteFile) {
  // Sizes differ so that a torn file could never pass for either set.
  const std::set<LevelHash> first = Hashes(1, 3000);
  const std::set<LevelHash> second = Hashes(2, 1700);
  unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delayUs(0, 30000);

  for (int round = 0; round < 20; ++round) {
    const testsupport::KilledChild child = testsupport::RunAndKill(
        [&](int reportFd) { SaveForever(app, first, second, reportFd); }, std::chrono::microseconds(delayUs(random)));
    ASSERT_TRUE(child.forked);
    ASSERT_FALSE(child.reports.empty()) << "the child died before its first save";
    ASSERT_TRUE(child.killed) << "round " << round;

    log.Clear();
    app->LoadData();
    EXPECT_TRUE(log.AtLeast(platform::log::Level::Error).empty()) << "round " << round;
    ASSERT_TRUE(app->savedLevelHashes == first || app->savedLevelHashes == second)
        << "round " << round << ": loaded " << app->savedLevelHashes.size() << " entries";
  }
}
