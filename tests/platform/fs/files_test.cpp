#include <gtest/gtest.h>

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

std::string EveryByte() {
  std::string bytes;
  for (int repeat = 0; repeat < 3; ++repeat)
    for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  return bytes;
}

void WritePlain(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

}  // namespace

TEST(Files, ReadsBackExactlyTheBytesWritten) {
  TempFolder dir;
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
  ASSERT_TRUE(fs::WriteFileAtomic(path, "short"));
  EXPECT_EQ(fs::ReadFile(path), "short");
  EXPECT_EQ(fs::ListFiles(dir.Path()), std::vector<std::string>{"game.bin"});
}

TEST(Files, AtomicWriteWorksWithAPathWithoutFolder) {
  TempFolder dir;
  std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());
  bool written = fs::WriteFileAtomic("plain.txt", "here");
  std::filesystem::current_path(previous);
  EXPECT_TRUE(written);
  EXPECT_EQ(fs::ReadFile(dir.Path("plain.txt")), "here");
}

TEST(Files, FailuresReturnNothingAndLogOneLineNamingThePath) {
  TempFolder dir;
  WritePlain(dir.Path("file"), "x");
  std::filesystem::create_directory(dir.Path("folder"));
  std::filesystem::create_directory(dir.Path("full"));
  WritePlain(dir.Path("full/inner"), "x");
  std::string missing = dir.Path("missing");
  std::string underFile = dir.Path("file/below");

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
    log::Capture capture;
    EXPECT_TRUE(c.fails()) << c.what;
    ASSERT_EQ(capture.Lines().size(), 1u) << c.what;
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
  EXPECT_FALSE(fs::Remove(dir.Path("save.bin")));
  EXPECT_TRUE(capture.Lines().empty());
}

TEST(Files, ListsOnlyFilesInByteOrder) {
  TempFolder dir;
  for (const char* name : {"b.png", "a.png", "C.json", ".hidden"}) WritePlain(dir.Path(name), "x");
  std::filesystem::create_directory(dir.Path("sub"));
  WritePlain(dir.Path("sub/inner"), "x");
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
