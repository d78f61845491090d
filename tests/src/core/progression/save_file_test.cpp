/*
 * Pins down the save file of completed levels: how a name is hashed, how hashes are ordered and
 * written, and what is recovered from files that are damaged or cannot be read. The layout is a
 * two-byte version, a two-byte count and then 16 bytes per hash, with the low byte first in each
 * number. Tests write raw bytes where the save file belongs, load them and look at the resulting
 * set and the log. Others go through NextLevel or a reset, which save on their own, and then read
 * the file back. A file that did not read cleanly is renamed rather than overwritten.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "tests/src/core/progression/progression_test_env.h"

using platform::log::Level;

namespace {

// Takes ints because bytes above 0x7f in a braced list of char would be rejected as narrowing
// where char is signed. The string keeps embedded zero bytes, which a plain literal would end at.
std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

// MD5("a") and MD5("abc") as the digest bytes.
const std::string MD5_A = Bytes({0x0c, 0xc1, 0x75, 0xb9, 0xc0, 0xf1, 0xb6, 0xa8, 0x31, 0xc3, 0x99, 0xe2, 0x69, 0x77, 0x26, 0x61});
const std::string MD5_ABC = Bytes({0x90, 0x01, 0x50, 0x98, 0x3c, 0xd2, 0x4f, 0xb0, 0xd6, 0x96, 0x3f, 0x7d, 0x28, 0xe1, 0x7f, 0x72});

// Binary mode keeps the bytes untouched on every platform. The temporary stream closes at the end
// of the statement, so a load right after it sees the complete file.
void WriteRaw(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

}  // namespace

TEST(LevelHash, SplitsTheDigestIntoLittleEndianHalves) {
  LevelHash a = LevelHash::Of("a");
  // The first eight digest bytes are 0c c1 75 b9 c0 f1 b6 a8; read with the lowest byte first they
  // give 0xa8b6f1c0b975c10c. The last eight form the high half in the same way.
  EXPECT_EQ(a.low, 0xa8b6f1c0b975c10cULL);
  EXPECT_EQ(a.high, 0x61267769e299c331ULL);
}

TEST(LevelHash, OrdersByHighThenLowAsUnsignedNumbers) {
  // As a signed number this would be negative and sort before 1, so it shows that both halves
  // compare as unsigned.
  const std::uint64_t TOP = 1ULL << 63;
  struct Case {
    LevelHash a, b;
    int order;
  };
  const Case cases[] = {
      {{0, 1}, {0, 2}, -1},  {{5, 2}, {0, 1}, 1},       {{1, 7}, {2, 7}, -1},     {{2, 7}, {2, 7}, 0},
      {{0, TOP}, {0, 1}, 1}, {{TOP, 3}, {1, 3}, 1},     {{~0ULL, 0}, {0, 1}, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a.CompareTo(c.b), c.order);
    EXPECT_EQ(c.b.CompareTo(c.a), -c.order);
    // The set of saved hashes sorts with operator<, so it must agree with CompareTo; the order of
    // entries in the file depends on it.
    EXPECT_EQ(c.a < c.b, c.order < 0);
  }
}

TEST_F(ProgressionTest, WritesTheSaveFileByteForByte) {
  // "abc" is given first on purpose: the set puts "a" in front, since its high half begins with
  // 0x61 and that of "abc" with 0x72.
  app->savedLevelHashes = {LevelHash::Of("abc"), LevelHash::Of("a")};
  app->SaveData();
  // Version 1, count 2, then the entries in ascending order: "a" has the smaller high half.
  EXPECT_EQ(platform::fs::ReadFile(SaveFile()), Bytes({0x01, 0x00, 0x02, 0x00}) + MD5_A + MD5_ABC);

  app->savedLevelHashes.clear();
  app->SaveData();
  EXPECT_EQ(platform::fs::ReadFile(SaveFile()), Bytes({0x01, 0x00, 0x00, 0x00}));

  // Past 65,535 entries the count field wraps; every entry is still written.
  std::set<LevelHash> many;
  for (std::uint64_t i = 0; i < 65537; ++i) many.insert({i, 0});
  std::string bytes = GameApplication::EncodeSaveData(many);
  EXPECT_EQ(bytes.size(), 4 + 16 * 65537u);
  // 65537 is 65536 + 1, so the two-byte count holds 1 although the size shows all 65537 entries.
  EXPECT_EQ(bytes.substr(0, 4), Bytes({0x01, 0x00, 0x01, 0x00}));
}

TEST_F(ProgressionTest, ReadsBackWhatItSaved) {
  app->GenerateLevelList({"Cake_1", "Pie_1", "Cake_2"});
  app->NextLevel();
  app->NextLevel();
  std::set<LevelHash> saved = app->savedLevelHashes;
  ASSERT_EQ(saved.size(), 2u);

  app->LoadData();
  EXPECT_EQ(app->savedLevelHashes, saved);
  app->GenerateLevelList(*app->levelList);
  EXPECT_EQ(app->numPlayedLevels, 2);
  EXPECT_TRUE(log.AtLeast(Level::Warning).empty());
}

TEST_F(ProgressionTest, LoadsWhatADamagedFileHolds) {
  std::string entry = MD5_A;
  // The fixed seed gives the same noise on every run.
  std::mt19937 random(2024);
  std::string noise(1000, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  noise[0] = 1;
  noise[2] = static_cast<char>(0xF0);  // claims 0xF0xx entries, holds 62
  struct Case {
    const char* name;
    std::string bytes;
    size_t entries;
    bool logged;
  };
  // Version 0 yields no entries and no error, while an unknown version is read as usual. If the
  // data ends before the claimed count, the complete entries are kept and one error is logged; a
  // partial entry is dropped. Bytes after the last claimed entry are ignored.
  const Case cases[] = {
      {"four bytes 01 00 00 00", Bytes({1, 0, 0, 0}), 0, false},
      {"version 0", Bytes({0, 0, 5, 0}) + entry, 0, false},
      {"other version", Bytes({7, 0, 1, 0}) + entry, 1, false},
      {"claims 3, holds 1", Bytes({1, 0, 3, 0}) + entry, 1, true},
      {"entry cut short", Bytes({1, 0, 1, 0}) + entry.substr(0, 9), 0, true},
      {"empty file", "", 0, true},
      {"version only", Bytes({1, 0}), 0, true},
      {"half a version", Bytes({1}), 0, true},
      {"huge count", Bytes({1, 0, 0xFF, 0xFF}) + MD5_A + MD5_ABC, 2, true},
      {"random bytes", noise, (1000 - 4) / 16, true},
      {"trailing bytes", Bytes({1, 0, 1, 0}) + entry + "xyz", 1, false},
  };
  for (const Case& c : cases) {
    log.Clear();
    WriteRaw(SaveFile(), c.bytes);
    app->savedLevelHashes = {LevelHash{42, 42}};  // loading starts from an empty set
    app->LoadData();
    EXPECT_EQ(app->savedLevelHashes.size(), c.entries) << c.name;
    std::vector<std::string> errors = log.AtLeast(Level::Error);
    EXPECT_EQ(errors.size(), c.logged ? 1u : 0u) << c.name;
    if (!errors.empty()) {
      // rfind with position 0 can only match at the start, so this tests for a prefix.
      EXPECT_EQ(errors[0].rfind("[Exception Catched]", 0), 0u) << errors[0];
    }
  }

  // The game goes on after the random file: the list builds and the next
  // save rewrites a sound file.
  WriteRaw(SaveFile(), noise);
  app->LoadData();
  app->GenerateLevelList({"x", "y"});
  EXPECT_EQ(Order(), (std::vector<std::string>{"x", "y"}));
  app->NextLevel();
  // The 62 entries recovered from the noise are kept and "x" joins them: 4 + 16 * 63 = 1012 bytes.
  EXPECT_EQ(platform::fs::ReadFile(SaveFile())->size(), 4 + 16 * ((1000 - 4) / 16 + 1));
}

TEST_F(ProgressionTest, TreatsAMissingFileAsNoCompletedLevels) {
  app->savedLevelHashes = {LevelHash{1, 2}};
  app->LoadData();
  EXPECT_TRUE(app->savedLevelHashes.empty());
  // A first launch has no file, so this case must not log anything.
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ProgressionTest, KeepsProgressInMemoryWhenTheFileCannotBeWritten) {
  // A folder where the file belongs makes every write fail.
  std::filesystem::create_directories(SaveFile() + "/in-the-way");
  app->GenerateLevelList({"A_1", "B_1"});
  app->NextLevel();
  EXPECT_EQ(app->savedLevelHashes.size(), 1u);
  std::vector<std::string> errors = log.AtLeast(Level::Error);
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.back().rfind("[Exception Catched]", 0), 0u);

  // The next save tries again.
  std::filesystem::remove_all(SaveFile());
  // Leaves the last level and saves again. The load that follows replaces the set in memory, so
  // finding two entries proves that A_1, whose own save failed, reached the file too.
  app->NextLevel();
  app->LoadData();
  EXPECT_EQ(app->savedLevelHashes.size(), 2u);
}

TEST_F(ProgressionTest, ResetForgetsEveryLevelAndStartsTheListAgain) {
  std::vector<std::string> won;
  GameApplication::Hooks().winGame = [&](engine::Component& game) { won.push_back(game.GetGameObject()->GetName()); };
  app->GenerateLevelList({"A_1", "B_1", "C_1"});
  app->NextLevel();
  app->NextLevel();
  app->SetCurrentGame(engine::GameObject::Create("Level")->AddComponent<engine::Component>());

  app->ResetGame();
  EXPECT_EQ(won, std::vector<std::string>{"Level"});
  // At -1 no level is being left, so the next NextLevel has nothing to mark as played.
  EXPECT_EQ(app->levelIndexPos, -1);
  EXPECT_TRUE(app->savedLevelHashes.empty());
  EXPECT_EQ(platform::fs::ReadFile(SaveFile()), Bytes({1, 0, 0, 0}));
  EXPECT_EQ(Order().size(), 3u);

  // The game view's NextLevel after the win lands on the first level, marking nothing.
  EXPECT_TRUE(app->NextLevel());
  EXPECT_EQ(app->levelIndexPos, 0);
  EXPECT_TRUE(app->savedLevelHashes.empty());
  EXPECT_EQ(app->GetLevelName(), "A_1");
}

TEST_F(ProgressionTest, SetsAsideAFileThatDidNotReadCleanlyAndNeverOverwritesIt) {
  namespace stdfs = std::filesystem;
  // make puts the bad file in place; entries is what the load is still expected to recover from
  // it.
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
    const char* aside;  // the reason in the new name
    size_t entries;
  };
  const Case cases[] = {
      {"damaged", [](const std::string& p) { WriteRaw(p, Bytes({1, 0, 3, 0}) + MD5_A); }, ".damaged-", 1},
      // A folder in its place reads as an unreadable file, even for root.
      {"unreadable", [](const std::string& p) { stdfs::create_directories(p + "/x"); }, ".unreadable-", 0},
      // Sparse: a terabyte claimed, nothing stored; the reader must not reserve it.
      {"oversized", [](const std::string& p) { WriteRaw(p, Bytes({1, 0, 1, 0}) + MD5_A); stdfs::resize_file(p, 1ull << 40); },
       ".damaged-", 0},
  };
  for (const Case& c : cases) {
    log.Clear();
    // Removes the file of the previous case together with its renamed copy, so that exactly one
    // copy can be expected below. remove_all is needed because either may be a folder.
    for (const auto& entry : stdfs::directory_iterator(data.Path()))
      if (entry.path().filename().string().rfind("game.bin", 0) == 0) stdfs::remove_all(entry.path());
    c.make(SaveFile());
    app->LoadData();
    EXPECT_EQ(app->savedLevelHashes.size(), c.entries) << c.name;
    std::vector<std::string> errors = log.AtLeast(Level::Warning);
    ASSERT_EQ(errors.size(), 1u) << c.name << ": one line says what happened";
    EXPECT_NE(errors.back().find("game.bin"), std::string::npos) << errors.back();
    EXPECT_NE(errors.back().find(c.aside), std::string::npos) << errors.back();

    // The next save writes a new file; the one set aside keeps its bytes.
    app->savedLevelHashes.insert(LevelHash::Of("abc"));
    app->SaveData();
    std::vector<std::string> aside;
    for (const auto& entry : stdfs::directory_iterator(data.Path()))
      if (entry.path().filename().string().rfind(std::string("game.bin") + c.aside, 0) == 0) aside.push_back(entry.path());
    ASSERT_EQ(aside.size(), 1u) << c.name;
    if (std::string(c.name) == "damaged") {
      EXPECT_EQ(platform::fs::ReadFile(aside[0]), Bytes({1, 0, 3, 0}) + MD5_A);
    }
    if (std::string(c.name) == "oversized") {
      // Only the size is compared, since reading a terabyte back is out of the question.
      EXPECT_EQ(stdfs::file_size(aside[0]), 1ull << 40);
    }
    // Reads the newly written file, which shows that the save did not go into the one set aside.
    app->LoadData();
    EXPECT_EQ(app->savedLevelHashes.size(), c.entries + 1) << c.name;
  }
}
