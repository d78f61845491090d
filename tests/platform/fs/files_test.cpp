/*
 * Exercises the file functions of platform::fs on real folders: reads, atomic writes, listing,
 * removal, setting files aside and clearing up after interrupted writers. Each test has its own
 * TempFolder, so names used again, such as game.bin, never collide. WritePlain puts files in place
 * without going through the code under test, and a log Capture counts the lines a call produces
 * where logging is part of the contract.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <filesystem>

#include "platform/fs/fs.h"
#include "platform/log/log.h"
#include "tests/support/support.h"

using testsupport::TempFolder;
using testsupport::QuietConsole;

namespace fs = platform::fs;
namespace log = platform::log;

namespace {

// Gives 768 bytes with every value three times, so a NUL, a line break or a byte above 127 that is
// mishandled shows up.
std::string EveryByte() {
  std::string bytes;
  for (int repeat = 0; repeat < 3; ++repeat)
    for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  return bytes;
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before the function returns.
void WritePlain(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

}  // namespace

TEST(Files, ReadsBackExactlyTheBytesWritten) {
  TempFolder dir;
  // The empty content must read back as an empty string, not as a failed read; the last one has a
  // NUL inside, which would cut off "tail" if the bytes were handled as a C string.
  for (const std::string& content : {std::string(), EveryByte(), std::string(300000, 'x') + '\0' + "tail"}) {
    std::string path = dir.Path("data.bin");
    ASSERT_TRUE(fs::WriteFileAtomic(path, content));
    EXPECT_EQ(fs::ReadFile(path), content);
    EXPECT_EQ(fs::FileSize(path), content.size());
  }
}

TEST(Files, AtomicWriteReplacesTheFileAndLeavesNothingBeside) {
  TempFolder dir;
  std::string path = dir.Path("game.bin");
  ASSERT_TRUE(fs::WriteFileAtomic(path, "a much longer first content"));
  // Shorter than the first content on purpose: a write in place without truncation would leave the
  // old tail behind.
  ASSERT_TRUE(fs::WriteFileAtomic(path, "short"));
  EXPECT_EQ(fs::ReadFile(path), "short");
  EXPECT_EQ(fs::ListFiles(dir.Path()), std::vector<std::string>{"game.bin"});
}

TEST(Files, AtomicWriteWorksWithAPathWithoutFolder) {
  TempFolder dir;
  std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());
  bool written = fs::WriteFileAtomic("plain.txt", "here");
  // The working folder belongs to the whole process, so it is put back before the checks and
  // before the temporary folder is removed.
  std::filesystem::current_path(previous);
  EXPECT_TRUE(written);
  EXPECT_EQ(fs::ReadFile(dir.Path("plain.txt")), "here");
}

TEST(Files, FailuresReturnNothingAndLogOneLineNamingThePath) {
  TempFolder dir;
  WritePlain(dir.Path("file"), "x");
  std::filesystem::create_directory(dir.Path("folder"));
  // Holds a file, so that removing it must fail: Remove does not delete a folder's contents.
  std::filesystem::create_directory(dir.Path("full"));
  WritePlain(dir.Path("full/inner"), "x");
  std::string missing = dir.Path("missing");
  std::string underFile = dir.Path("file/below");

  // A case passes when fails returns true, meaning the call reported failure. The line is only the
  // start of the expected log text; the reason that follows it is left open.
  struct Case {
    const char* what;
    std::function<bool()> fails;
    std::string line;
  };
  std::vector<Case> cases = {
      {"read missing", [&] { return !fs::ReadFile(missing); }, "Files: read " + missing + ": "},
      {"read folder", [&] { return !fs::ReadFile(dir.Path("folder")); }, "Files: read " + dir.Path("folder") + ": "},
      {"write into missing folder", [&] { return !fs::WriteFileAtomic(missing + "/x", "y"); },
       "Files: write " + missing + "/x: "},
      {"write over folder", [&] { return !fs::WriteFileAtomic(dir.Path("folder"), "y"); },
       "Files: write " + dir.Path("folder") + ": "},
      {"size of missing", [&] { return !fs::FileSize(missing); }, "Files: size " + missing + ": "},
      {"list missing", [&] { return fs::ListFiles(missing).empty(); }, "Files: list " + missing + ": "},
      {"folder under a file", [&] { return !fs::CreateDirectories(underFile); },
       "Files: create folder " + underFile + ": "},
      {"folder where a file is", [&] { return !fs::CreateDirectories(dir.Path("file")); },
       "Files: create folder " + dir.Path("file") + ": "},
      {"remove full folder", [&] { return !fs::Remove(dir.Path("full")); }, "Files: remove " + dir.Path("full") + ": "},
  };
  QuietConsole quiet;
  for (const Case& c : cases) {
    // Made anew for each case, so the count of one belongs to this call alone.
    log::Capture capture;
    EXPECT_TRUE(c.fails()) << c.what;
    ASSERT_EQ(capture.Lines().size(), 1u) << c.what;
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // check.
    EXPECT_EQ(capture.Lines()[0].text.rfind(c.line, 0), 0u) << c.what << ": " << capture.Lines()[0].text;
  }
  // Nothing was left behind by the failed writes.
  EXPECT_EQ(fs::ListFiles(dir.Path()), std::vector<std::string>{"file"});
}

TEST(Files, RemoveIsQuietWhenNothingIsThere) {
  TempFolder dir;
  WritePlain(dir.Path("save.bin"), "x");
  log::Capture capture;
  EXPECT_TRUE(fs::Remove(dir.Path("save.bin")));
  EXPECT_FALSE(fs::Exists(dir.Path("save.bin")));
  // A missing file gives false but no log line, unlike the full folder in the failure cases above.
  EXPECT_FALSE(fs::Remove(dir.Path("save.bin")));
  EXPECT_TRUE(capture.Lines().empty());
}

TEST(Files, ListsOnlyFilesInByteOrder) {
  TempFolder dir;
  for (const char* name : {"b.png", "a.png", "C.json", ".hidden"}) WritePlain(dir.Path(name), "x");
  std::filesystem::create_directory(dir.Path("sub"));
  WritePlain(dir.Path("sub/inner"), "x");
  // In byte order "." comes before capitals and capitals before small letters; the folder "sub"
  // and the file in it are left out.
  EXPECT_EQ(fs::ListFiles(dir.Path()), (std::vector<std::string>{".hidden", "C.json", "a.png", "b.png"}));
}

TEST(Files, CreatesFoldersWithTheirParentsAndAcceptsExistingOnes) {
  TempFolder dir;
  std::string deep = dir.Path("CrossPromoData/images/small");
  EXPECT_TRUE(fs::CreateDirectories(deep));
  EXPECT_TRUE(std::filesystem::is_directory(deep));
  EXPECT_TRUE(fs::CreateDirectories(deep));
  EXPECT_TRUE(fs::Exists(deep));
}

TEST(Files, ReadsAreBoundedAndTellWhyTheyFailed) {
  TempFolder dir;
  WritePlain(dir.Path("small"), "12345");
  // Sparse: claims a terabyte and stores nothing, so reserving its size would throw.
  WritePlain(dir.Path("sparse"), "x");
  std::filesystem::resize_file(dir.Path("sparse"), 1ull << 40);
  std::filesystem::create_directory(dir.Path("folder"));
  struct Case {
    const char* name;
    std::uint64_t limit;
    std::optional<std::string> bytes;
    fs::ReadFault fault;
  };
  // The limit is inclusive: five bytes pass with a limit of 5 and are refused with 4.
  const Case cases[] = {
      {"small", 5, "12345", fs::ReadFault::None},
      {"small", 4, std::nullopt, fs::ReadFault::TooLarge},
      {"sparse", fs::DEFAULT_READ_LIMIT, std::nullopt, fs::ReadFault::TooLarge},
      {"missing", 100, std::nullopt, fs::ReadFault::Missing},
      {"folder", 100, std::nullopt, fs::ReadFault::Unreadable},
  };
  for (const Case& c : cases) {
    log::Capture capture;
    fs::ReadFault fault = fs::ReadFault::None;
    std::string reason;
    // This form hands the fault and its reason to the caller instead of logging them, so the
    // capture must still be empty afterwards.
    EXPECT_EQ(fs::ReadFile(dir.Path(c.name), c.limit, fault, reason), c.bytes) << c.name;
    EXPECT_EQ(fault, c.fault) << c.name << " " << c.limit;
    EXPECT_EQ(reason.empty(), c.fault == fs::ReadFault::None) << reason;
    EXPECT_TRUE(capture.Lines().empty()) << "the caller logs";
    // The plain read logs the same fault in one line.
    EXPECT_EQ(fs::ReadFile(dir.Path(c.name), c.limit), c.bytes) << c.name;
    if (c.fault == fs::ReadFault::TooLarge) {
      // The first read logged nothing, so this single line comes from the plain read.
      ASSERT_EQ(capture.Lines().size(), 1u);
      EXPECT_NE(capture.Lines()[0].text.find("larger than"), std::string::npos) << capture.Lines()[0].text;
    }
  }
}

TEST(Files, SetAsideKeepsTheBytesUnderANameThatSaysWhy) {
  TempFolder dir;
  WritePlain(dir.Path("game.bin"), "old");
  std::optional<std::string> first = fs::SetAside(dir.Path("game.bin"), "damaged");
  ASSERT_TRUE(first);
  // Only the start is compared, because the rest of the name varies from run to run.
  EXPECT_EQ(first->rfind(dir.Path("game.bin.damaged-"), 0), 0u) << *first;
  EXPECT_EQ(fs::ReadFile(*first), "old");
  EXPECT_FALSE(fs::Exists(dir.Path("game.bin")));
  // A second one within the same second gets a name of its own.
  WritePlain(dir.Path("game.bin"), "newer");
  std::optional<std::string> second = fs::SetAside(dir.Path("game.bin"), "damaged");
  ASSERT_TRUE(second);
  EXPECT_NE(*first, *second);
  // Setting the second file aside must not overwrite the first one.
  EXPECT_EQ(fs::ReadFile(*first), "old");
  EXPECT_EQ(fs::ReadFile(*second), "newer");
  log::Capture capture;
  EXPECT_FALSE(fs::SetAside(dir.Path("missing"), "damaged"));
  EXPECT_EQ(capture.Lines().size(), 1u);
}

// A temporary name ends in ".tmp-", a process id, "-" and a number. The sweep removes such a file
// when that process is gone or the file is old, and leaves names that do not fit the pattern.
TEST(Files, RemovesOnlyStaleTemporaryFilesOfInterruptedWrites) {
  TempFolder dir;
  // A finished child is a writer that is surely gone.
  pid_t gone = ::fork();
  // Leaves at once, without running exit handlers or flushing buffers copied from the test
  // process.
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  // The child has been waited for by now; until then it would be a zombie and its id would still
  // exist.
  std::string dead = ".tmp-" + std::to_string(gone) + "-0";
  // The parent of the test process serves as a writer that is still running.
  std::string live = ".tmp-" + std::to_string(::getppid()) + "-3";
  // The last three names must survive: "x" is not a process id, "12" has no number after it, and
  // the final one ends at the dash.
  for (const std::string& name : std::vector<std::string>{"game.bin", "game.bin" + dead, "save.bin" + dead, "game.bin" + live,
                                  "notes.tmp-x-1", "game.bin.tmp-12", "other.tmp-" + std::to_string(gone) + "-"})
    WritePlain(dir.Path(name), "x");
  // A live writer's file counts as stale once it is old.
  WritePlain(dir.Path("old.bin" + live), "x");
  std::filesystem::last_write_time(dir.Path("old.bin" + live),
                                   std::filesystem::file_time_type::clock::now() - std::chrono::hours(2));

  // One folder down too (the stand-in SDKs keep their ids there), not deeper.
  std::filesystem::create_directories(dir.Path("Attribution/deeper"));
  WritePlain(dir.Path("Attribution/user_id" + dead), "x");
  WritePlain(dir.Path("Attribution/deeper/x" + dead), "x");

  // The four are the dead writer's files for game.bin, save.bin and Attribution/user_id, plus the
  // old file of the live writer.
  EXPECT_EQ(fs::RemoveStaleTemporaryFiles(dir.Path()), 4);
  EXPECT_FALSE(fs::Exists(dir.Path("Attribution/user_id" + dead)));
  EXPECT_TRUE(fs::Exists(dir.Path("Attribution/deeper/x" + dead)));
  std::vector<std::string> left{"game.bin", "game.bin" + live, "game.bin.tmp-12", "notes.tmp-x-1",
                                "other.tmp-" + std::to_string(gone) + "-"};
  // Sorted here because the process id decides whether the live file comes before or after
  // "game.bin.tmp-12".
  std::sort(left.begin(), left.end());
  EXPECT_EQ(fs::ListFiles(dir.Path()), left);
  EXPECT_EQ(fs::RemoveStaleTemporaryFiles(dir.Path()), 0);
}
