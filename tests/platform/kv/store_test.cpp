/*
 * Drives the key-value store through its public calls: values go in, the store is closed and
 * opened again on the same path, and what comes back is compared with what was written or with the
 * caller's default. The fixture opens its store before each test, while the recovery tests first
 * put something unusable at the path and then open it, reading the captured log to see what was
 * reported. The last test works on the process-wide default store, which picks its folder when it
 * is next used after a reset, so it changes the data path first and resets second.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <cmath>
#include <fstream>
#include <functional>
#include <filesystem>

#include "platform/fs/fs.h"
#include "platform/kv/kv.h"
#include "platform/log/log.h"
#include "tests/support/support.h"

using testsupport::TempFolder;
using testsupport::QuietConsole;

namespace fs = platform::fs;
namespace kv = platform::kv;

namespace {

class Store : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so the tests can use the store without
  // checking that it opened.
  void SetUp() override { ASSERT_TRUE(store.Open(path)); }

  // Closing and opening the same object means later reads have to be answered from the file. A
  // failed assertion leaves only this helper; the calling test runs on.
  void Reopen() {
    store.Close();
    ASSERT_TRUE(store.Open(path));
  }

  // The order of these members matters: path is computed from dir, and store is destroyed first,
  // before the folder that holds its file.
  TempFolder dir;
  std::string path = dir.Path("prefs.sqlite");
  kv::KeyValueStore store;
};

// A failed read becomes a marker text instead of an empty string, so a missing file cannot compare
// equal to an empty one.
std::string Slurp(const std::string& file) { return fs::ReadFile(file).value_or("<missing>"); }

}  // namespace

TEST_F(Store, KeepsOneTypePerKey) {
  store.SetInt("k", 5);
  EXPECT_EQ(store.GetInt("k", -1), 5);
  EXPECT_EQ(store.GetFloat("k", 1.5f), 1.5f);
  EXPECT_EQ(store.GetString("k", "fallback"), "fallback");

  // Writing another type replaces the integer: GetInt now gives its default -1, not the old 5.
  // Each default differs from the written values, so a fallback can't pass for a hit.
  store.SetString("k", "text");
  EXPECT_EQ(store.GetInt("k", -1), -1);
  EXPECT_EQ(store.GetFloat("k", 1.5f), 1.5f);
  EXPECT_EQ(store.GetString("k", "fallback"), "text");

  store.SetFloat("k", 2.25f);
  EXPECT_EQ(store.GetInt("k", -1), -1);
  EXPECT_EQ(store.GetFloat("k", 1.5f), 2.25f);
  EXPECT_EQ(store.GetString("k", "fallback"), "fallback");

  // The type written last is the one that survives a reopen.
  Reopen();
  EXPECT_EQ(store.GetFloat("k", 1.5f), 2.25f);
  EXPECT_EQ(store.GetInt("k", -1), -1);
}

TEST_F(Store, MissingKeysGiveTheDefaults) {
  EXPECT_FALSE(store.HasKey("LANGUAGE"));
  EXPECT_EQ(store.GetInt("LANGUAGE", 42), 42);
  EXPECT_EQ(store.GetFloat("LANGUAGE", -3.5f), -3.5f);
  EXPECT_EQ(store.GetString("LANGUAGE", "en"), "en");
  EXPECT_EQ(store.GetString("LANGUAGE"), "");
}

TEST_F(Store, KeepsEveryValueExactlyAcrossReopen) {
  // The explicit lengths here and for keyWithNul carry the bytes past the NUL, which a plain C
  // string would drop.
  const std::string binary("a\0b\xff\x01", 5);
  const std::string big(1 << 20, 'z');
  // Pasted into SQL text, this key would end the statement early. It has to be handled as data,
  // and the other values still being readable afterwards shows the table survived.
  const std::string hostileKey = "x'); DROP TABLE kv; --";
  const std::string keyWithNul("PL\0UID", 6);

  store.SetInt("min", INT_MIN);
  store.SetInt("max", INT_MAX);
  store.SetFloat("tenth", 0.1f);
  store.SetFloat("tiny", 1e-40f);  // subnormal
  store.SetFloat("nan", std::nanf(""));
  store.SetFloat("infinity", -INFINITY);
  store.SetString("empty", "");
  store.SetString("binary", binary);
  store.SetString("big", big);
  store.SetString("utf8", "Kẹo 糖");
  store.SetString(hostileKey, "harmless");
  store.SetString(keyWithNul, "with nul");
  store.SetInt("", 9);
  ASSERT_TRUE(store.Save());
  Reopen();

  EXPECT_EQ(store.GetInt("min", 0), INT_MIN);
  EXPECT_EQ(store.GetInt("max", 0), INT_MAX);
  EXPECT_EQ(store.GetFloat("tenth", 0), 0.1f);
  EXPECT_EQ(store.GetFloat("tiny", 0), 1e-40f);
  // NaN is unequal to itself, so an equality check would fail even on a correct value.
  EXPECT_TRUE(std::isnan(store.GetFloat("nan", 0)));
  EXPECT_EQ(store.GetFloat("infinity", 0), -INFINITY);
  // An empty string is a value, not a missing key.
  EXPECT_TRUE(store.HasKey("empty"));
  EXPECT_EQ(store.GetString("empty", "default"), "");
  EXPECT_EQ(store.GetString("binary"), binary);
  // Comparing inside EXPECT_TRUE keeps a failure from printing a megabyte of text.
  EXPECT_TRUE(store.GetString("big") == big);
  EXPECT_EQ(store.GetString("utf8"), "Kẹo 糖");
  EXPECT_EQ(store.GetString(hostileKey), "harmless");
  EXPECT_EQ(store.GetString(keyWithNul), "with nul");
  EXPECT_FALSE(store.HasKey("PL"));  // the NUL is part of the key, not its end
  EXPECT_EQ(store.GetInt("", 0), 9);
}

TEST_F(Store, DeletesOneKeyOrAll) {
  store.SetInt("INSTALL_TIME", 1);
  store.SetString("PLUID", "abc");
  EXPECT_TRUE(store.DeleteKey("INSTALL_TIME"));
  // The result tells whether something was removed, so a second delete of the same key reports
  // false.
  EXPECT_FALSE(store.DeleteKey("INSTALL_TIME"));
  EXPECT_FALSE(store.HasKey("INSTALL_TIME"));
  EXPECT_TRUE(store.HasKey("PLUID"));

  store.SetFloat("MAX_LTV", 0.5f);
  EXPECT_TRUE(store.DeleteAll());
  // The reopen shows that the file was emptied too, not just the values held by the open store.
  Reopen();
  EXPECT_FALSE(store.HasKey("PLUID"));
  EXPECT_FALSE(store.HasKey("MAX_LTV"));
}

TEST_F(Store, ClosedStoreGivesDefaultsAndRefusesWrites) {
  store.SetInt("kept", 1);
  store.Close();
  QuietConsole quiet;
  platform::log::Capture capture;
  EXPECT_FALSE(store.IsOpen());
  EXPECT_FALSE(store.SetInt("k", 1));
  EXPECT_EQ(store.GetInt("kept", 7), 7);
  EXPECT_FALSE(store.HasKey("kept"));
  EXPECT_FALSE(store.DeleteKey("kept"));
  // Only the two refused writes are logged as errors; the reads on the closed store quietly give
  // their defaults.
  EXPECT_EQ(capture.AtLeast(platform::log::Level::Error),
            (std::vector<std::string>{"Store: set k: the store is not open", "Store: delete kept: the store is not open"}));
}

// Files that are not a store of ours: each is moved aside whole and a fresh,
// working store takes its place.
TEST(StoreRecovery, SetsABadFileAsideAndStartsFresh) {
  struct BadFile {
    const char* what;
    std::function<void(const std::string&)> make;
  };
  const std::string garbage = "\x13\x37 this is not a database, just bytes \x00\xff" + std::string(5000, 'g');
  const BadFile cases[] = {
      {"garbage bytes", [&](const std::string& p) { std::ofstream(p, std::ios::binary) << garbage; }},
      {"another program's database",
       [](const std::string& p) {
         sqlite3* db = nullptr;
         sqlite3_open(p.c_str(), &db);
         // This is a valid SQLite file whose table has the expected name but other columns, so
         // recognising it as foreign takes a look at the table's layout.
         sqlite3_exec(db, "CREATE TABLE kv(name TEXT, amount REAL)", nullptr, nullptr, nullptr);
         sqlite3_close(db);
       }},
      {"a store cut in half",
       [](const std::string& p) {
         {
           // The inner scope destroys the store before the file is cut, so no open store is
           // working on it during the resize.
           kv::KeyValueStore full;
           full.Open(p);
           for (int i = 0; i < 2000; ++i) full.SetString("key" + std::to_string(i), std::string(100, 'v'));
         }
         std::filesystem::resize_file(p, std::filesystem::file_size(p) / 2);
       }},
  };
  for (const BadFile& bad : cases) {
    SCOPED_TRACE(bad.what);
    TempFolder dir;
    std::string path = dir.Path("prefs.sqlite");
    bad.make(path);
    std::string before = Slurp(path);

    QuietConsole quiet;
    platform::log::Capture capture;
    kv::KeyValueStore store;
    EXPECT_TRUE(store.Open(path));
    std::vector<std::string> errors = capture.AtLeast(platform::log::Level::Warning);
    ASSERT_EQ(errors.size(), 1u);
    // rfind with position 0 tests for a prefix, which leaves the reason given in the parentheses
    // open.
    EXPECT_EQ(errors[0].rfind("Store: " + path + " is not a usable store (", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find("moved it to " + path + ".corrupt"), std::string::npos) << errors[0];
    EXPECT_TRUE(Slurp(path + ".corrupt") == before) << "the file set aside is not the file found";

    EXPECT_FALSE(store.HasKey("key1"));
    EXPECT_TRUE(store.SetInt("fresh", 3));
    store.Close();
    ASSERT_TRUE(store.Open(path));
    EXPECT_EQ(store.GetInt("fresh", 0), 3);
  }
}

TEST(StoreRecovery, UnopenableFileKeepsValuesInMemoryForTheRun) {
  TempFolder dir;
  std::string path = dir.Path("prefs.sqlite");
  fs::CreateDirectories(path);  // a folder where the file should be

  QuietConsole quiet;
  platform::log::Capture capture;
  kv::KeyValueStore store;
  EXPECT_FALSE(store.Open(path));
  ASSERT_EQ(capture.AtLeast(platform::log::Level::Warning).size(), 1u);
  EXPECT_EQ(capture.Lines()[0].text.rfind("Store: cannot open " + path + ": ", 0), 0u) << capture.Lines()[0].text;
  EXPECT_TRUE(std::filesystem::is_directory(path));  // nothing was moved or deleted

  // Open returned false, yet the store counts as open: it has no path and keeps its values in
  // memory.
  EXPECT_TRUE(store.IsOpen());
  EXPECT_EQ(store.Path(), "");
  EXPECT_TRUE(store.SetString("LANGUAGE", "vi"));
  EXPECT_EQ(store.GetString("LANGUAGE"), "vi");
}

TEST(DefaultStore, OpensInThePersistentDataFolderOfTheMoment) {
  TempFolder first;
  TempFolder second;
  fs::SetPersistentDataPath(first.Path("data"));
  kv::ResetDefault();
  kv::KeyValueStore& store = kv::Default();
  EXPECT_EQ(store.Path(), first.Path("data/prefs.sqlite"));
  store.SetString("PLUID", "player-1");

  fs::SetPersistentDataPath(second.Path());
  kv::ResetDefault();
  EXPECT_EQ(&kv::Default(), &store);  // the same object: references stay valid
  EXPECT_EQ(store.Path(), second.Path("prefs.sqlite"));
  EXPECT_FALSE(store.HasKey("PLUID"));

  // Going back to the first folder finds the value again, so the resets in between moved the store
  // without losing data.
  fs::SetPersistentDataPath(first.Path("data"));
  kv::ResetDefault();
  EXPECT_EQ(kv::Default().GetString("PLUID"), "player-1");

  // Lets go of the store while its temporary folder still exists, then clears the process-wide
  // path for the tests that follow.
  kv::ResetDefault();
  fs::SetPersistentDataPath("");
}
