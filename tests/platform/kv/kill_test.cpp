#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <random>

#include "platform/kv/kv.h"
#include "tests/support/support.h"

using testsupport::TempFolder;

namespace kv = platform::kv;

namespace {

std::string TextFor(int i) { return std::to_string(i) + std::string(1500, static_cast<char>('a' + i % 26)); }

// Runs in the forked child: sets values forever and reports each number
// whose values have all been set, until the parent's SIGKILL ends it.
[[noreturn]] void SetForever(const std::string& path, int from, int reportFd) {
  kv::KeyValueStore store;
  store.Open(path);
  for (int i = from;; ++i) {
    bool ok = store.SetInt("n/" + std::to_string(i), i);
    ok = store.SetString("text/" + std::to_string(i), TextFor(i)) && ok;
    ok = store.SetInt("last", i) && ok;
    if (!ok) ::_exit(3);
    if (::write(reportFd, &i, sizeof i) != sizeof i) ::_exit(2);
  }
}

// The highest number of whole reports, or `none` without one.
int LastReport(const std::string& reports, int none) {
  if (reports.size() < sizeof(int)) return none;
  int number = none;
  std::memcpy(&number, reports.data() + (reports.size() / sizeof(int) - 1) * sizeof(int), sizeof number);
  return number;
}

void ExpectValuesUpTo(const kv::KeyValueStore& store, int from, int to) {
  for (int i = from; i <= to; ++i) {
    ASSERT_EQ(store.GetInt("n/" + std::to_string(i), -1), i);
    ASSERT_EQ(store.GetString("text/" + std::to_string(i)), TextFor(i));
  }
}

}  // namespace

TEST(StoreDurability, ValuesSetBeforeAKillAreThereAfterReopen) {
  TempFolder dir;
  const std::string path = dir.Path("prefs.sqlite");
  unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delayMs(1, 60);

  int next = 0;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // The kill comes at a real, random moment after a first report: that
    // moment is the point of the test.
    const testsupport::KilledChild child = testsupport::RunAndKill(
        [&](int reportFd) { SetForever(path, next, reportFd); }, std::chrono::milliseconds(delayMs(random)));
    ASSERT_TRUE(child.forked);
    ASSERT_TRUE(child.killed) << "the child ended by itself with " << child.exitStatus;
    const int confirmed = LastReport(child.reports, next - 1);
    ASSERT_GE(confirmed, next) << "the child confirmed nothing";

    kv::KeyValueStore store;
    ASSERT_TRUE(store.Open(path));
    ExpectValuesUpTo(store, next, confirmed);
    // The kill may have come after a Set but before its report.
    EXPECT_GE(store.GetInt("last", -1), confirmed);
    EXPECT_LE(store.GetInt("last", -1), confirmed + 1);
    next = confirmed + 1;
  }
  // Later kills (some inside a checkpoint) lost nothing of the earlier rounds.
  kv::KeyValueStore store;
  ASSERT_TRUE(store.Open(path));
  ExpectValuesUpTo(store, 0, next - 1);
}
