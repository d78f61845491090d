#include <gtest/gtest.h>
#include <unistd.h>

#include <random>

#include "platform/fs/fs.h"
#include "tests/support/support.h"

using testsupport::TempFolder;

namespace fs = platform::fs;

namespace {

// Large enough that a write takes milliseconds, so kills land inside writes;
// the sizes differ and every byte depends on its position, so a torn file, a
// truncated one or a mixture of the two can never equal either content.
std::string Content(char seed, size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i * 7 + (i >> 10));
  return bytes;
}

// Runs in the forked child: rewrites the file forever, tells the parent once
// the first write is complete, and ends only by the parent's SIGKILL.
[[noreturn]] void RewriteForever(const std::string& path, const std::string& a, const std::string& b, int readyFd) {
  for (unsigned i = 0;; ++i) {
    fs::WriteFileAtomic(path, i % 2 ? a : b);
    if (i == 0) {
      char signal = 'w';
      if (::write(readyFd, &signal, 1) != 1) ::_exit(2);
    }
  }
}

}  // namespace

TEST(AtomicWrite, KilledWriterAlwaysLeavesOneWholeContent) {
  TempFolder dir;
  const std::string path = dir.Path("game.bin");
  const std::string first = Content('a', 3 * 1024 * 1024);
  const std::string second = Content('q', 2 * 1024 * 1024 + 17);
  ASSERT_TRUE(fs::WriteFileAtomic(path, first));

  unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delayUs(0, 40000);

  for (int round = 0; round < 20; ++round) {
    const testsupport::KilledChild child = testsupport::RunAndKill(
        [&](int reportFd) { RewriteForever(path, first, second, reportFd); },
        std::chrono::microseconds(delayUs(random)));
    ASSERT_TRUE(child.forked);
    ASSERT_FALSE(child.reports.empty()) << "the writer died before its first write";
    ASSERT_TRUE(child.killed) << "round " << round;

    std::optional<std::string> content = fs::ReadFile(path);
    ASSERT_TRUE(content) << "round " << round;
    ASSERT_TRUE(*content == first || *content == second)
        << "round " << round << ": torn file of " << content->size() << " bytes";
  }
  // Temporary files of killed writers do not get in the way of the next write.
  EXPECT_TRUE(fs::WriteFileAtomic(path, "after"));
  EXPECT_EQ(fs::ReadFile(path), "after");
}
