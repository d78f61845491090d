#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>

#include "platform/kv/kv.h"
#include "tests/platform/fs/temp_folder.h"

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

// Reads the child's reports until the deadline (or until it is gone) and
// returns the highest number confirmed so far.
int ReadReports(int fd, int confirmed, std::chrono::steady_clock::time_point deadline) {
  while (true) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd waiting{fd, POLLIN, 0};
    if (::poll(&waiting, 1, static_cast<int>(std::max<long>(left.count(), 0))) <= 0) return confirmed;
    int number = 0;
    ssize_t got = ::read(fd, &number, sizeof number);
    if (got != sizeof number) return confirmed;
    confirmed = number;
  }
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
    int reports[2];
    ASSERT_EQ(::pipe(reports), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(reports[0]);
      SetForever(path, next, reports[1]);
    }
    ::close(reports[1]);
    // Wait for a first report so the kill lands inside the loop, then kill
    // at a real, random moment: that moment is the point of the test.
    using Clock = std::chrono::steady_clock;
    int confirmed = next - 1;
    if (::read(reports[0], &confirmed, sizeof confirmed) != sizeof confirmed) confirmed = next - 1;
    confirmed = ReadReports(reports[0], confirmed, Clock::now() + std::chrono::milliseconds(delayMs(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Reports written just before the kill are still in the pipe.
    confirmed = ReadReports(reports[0], confirmed, Clock::now());
    ::close(reports[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself with " << WEXITSTATUS(status);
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
