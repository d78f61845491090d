/*
 * Checks the two static services that other code leans on: `OfflineData`, which keeps typed values
 * under string keys, and `Logger`, which joins a tag, an optional user id and a message into one
 * line. The store tests write through `OfflineData` and in places read `platform::kv::Default()`
 * directly, to see what was really stored. The logger tests compare captured lines. The id
 * provider is state shared by all `Logger` calls, so the fixture removes it after each test.
 */
#include <gtest/gtest.h>

#include "platform/kv/kv.h"
#include "src/core/utils/utils.h"
#include "tests/src/core/core_test_env.h"

using platform::log::Level;

class OfflineDataTest : public CoreTest {};

TEST_F(OfflineDataTest, RefusesEmptyKeysWithTheirErrorLine) {
  struct Case {
    std::function<void()> set;
    const char* line;
  };
  const Case cases[] = {
      {[] { OfflineData::SetString("", "x"); }, "[Plimsa]PlimsaOfflineData - SetString: Key can't null"},
      {[] { OfflineData::SetFloat("", 1.5f); }, "[Plimsa]PlimsaOfflineData - SetFloat: Key can't null"},
      {[] { OfflineData::SetInt("", 3); }, "[Plimsa]PlimsaOfflineData - SetInt: Key can't null"},
      {[] { OfflineData::SetBool("", true); }, "[Plimsa]PlimsaOfflineData - SetBool: Key can't null"},
  };
  for (const Case& c : cases) {
    // Clearing first ties the single expected line to this setter alone.
    log.Clear();
    c.set();
    ASSERT_EQ(log.Lines().size(), 1u) << c.line;
    EXPECT_EQ(log.Lines()[0].level, Level::Error);
    EXPECT_EQ(log.Lines()[0].text, c.line);
  }
  // Asks the store itself, since the getters below would hide a stored value behind nothing more
  // than a matching default.
  EXPECT_FALSE(platform::kv::Default().HasKey(""));
  EXPECT_EQ(OfflineData::GetString("", "fallback"), "fallback");
  EXPECT_EQ(OfflineData::GetInt("", 7), 7);
  EXPECT_EQ(OfflineData::GetFloat("", 2.5f), 2.5f);
  EXPECT_TRUE(OfflineData::GetBool("", true));
}

TEST_F(OfflineDataTest, ReadsBooleansAsTheIntOne) {
  OfflineData::SetInt("TWO", 2);
  OfflineData::SetBool("YES", true);
  OfflineData::SetBool("NO", false);
  // The key exists, so the default does not apply, and 2 is not 1, so the answer is false.
  EXPECT_FALSE(OfflineData::GetBool("TWO", true));
  EXPECT_TRUE(OfflineData::GetBool("MISSING", true));
  EXPECT_FALSE(OfflineData::GetBool("MISSING", false));
  // The default of -1 tells a stored 0 from a missing key.
  EXPECT_EQ(platform::kv::Default().GetInt("YES", -1), 1);
  EXPECT_EQ(platform::kv::Default().GetInt("NO", -1), 0);
  EXPECT_TRUE(OfflineData::GetBool("YES", false));
  EXPECT_FALSE(OfflineData::GetBool("NO", true));
  // A key holding a text is no boolean: the default stands.
  OfflineData::SetString("TEXT", "1");
  EXPECT_TRUE(OfflineData::GetBool("TEXT", true));
}

TEST_F(OfflineDataTest, KeepsValuesAcrossReopeningTheStore) {
  OfflineData::SetString("LANGUAGE", "vi");
  OfflineData::SetFloat("VOLUME", 0.25f);
  OfflineData::SetInt("BUILD_NUMBER", 42);
  // Drops the open store, so the reads below have to come from what was persisted.
  platform::kv::ResetDefault();
  EXPECT_EQ(OfflineData::GetString("LANGUAGE", "en"), "vi");
  // 0.25 is exact in binary, so plain equality is fine here.
  EXPECT_EQ(OfflineData::GetFloat("VOLUME", 1), 0.25f);
  EXPECT_EQ(OfflineData::GetInt("BUILD_NUMBER", 0), 42);
  EXPECT_TRUE(OfflineData::ContainsKey("LANGUAGE"));
  OfflineData::ClearKey("LANGUAGE");
  EXPECT_FALSE(OfflineData::ContainsKey("LANGUAGE"));
  EXPECT_EQ(OfflineData::GetString("LANGUAGE", "en"), "en");
  EXPECT_TRUE(log.AtLeast(Level::Warning).empty());
}

// Derives from the plain test base, as a log capture is all these tests need.
class LoggerTest : public ::testing::Test {
 protected:
  // A provider left behind would put its id into the lines of later tests.
  ~LoggerTest() override { Logger::SetUserIdProvider(nullptr); }
  platform::log::Capture log;
};

TEST_F(LoggerTest, PutsTheAttributionIdBetweenTagAndText) {
  Logger::Important("hello", "[Boot]");
  Logger::SetUserIdProvider([] { return std::string("u"); });
  Logger::Important("hello", "[Boot]");
  // An empty id must leave out the brackets too, giving the same line as having no provider.
  Logger::SetUserIdProvider([] { return std::string(); });
  Logger::Important("hello", "[Boot]");
  ASSERT_EQ(log.Lines().size(), 3u);
  EXPECT_EQ(log.Lines()[0].text, "[Boot]hello");
  EXPECT_EQ(log.Lines()[1].text, "[Boot][u]hello");
  EXPECT_EQ(log.Lines()[2].text, "[Boot]hello");
}

TEST_F(LoggerTest, WritesEachOperationAtItsLevel) {
  Logger::Info("a");
  Logger::Warning("b", "GAMELOG");
  Logger::Important("c", "[Boot]");
  Logger::Error("d", "[Exception Catched]");
  ASSERT_EQ(log.Lines().size(), 4u);
  EXPECT_EQ(log.Lines()[0].level, Level::Info);
  // Without a tag argument the default tag is used. Tag and text are joined with nothing between
  // them, hence GAMELOGb below.
  EXPECT_EQ(log.Lines()[0].text, "[Plimsa]a");
  EXPECT_EQ(log.Lines()[1].level, Level::Warning);
  EXPECT_EQ(log.Lines()[1].text, "GAMELOGb");
  EXPECT_EQ(log.Lines()[2].level, Level::Important);
  EXPECT_EQ(log.Lines()[3].level, Level::Error);
  EXPECT_EQ(log.Lines()[3].text, "[Exception Catched]d");
}

TEST_F(LoggerTest, WritesTheTextFormOfAnyMessage) {
  // A null pointer of type `const char*` and a bare `nullptr` are different argument types, so
  // both are tried; each gives an empty text after the tag.
  const char* missing = nullptr;
  Logger::Important(missing, "[T]");
  Logger::Important(nullptr, "[T]");
  Logger::Important(42, "[T]");
  Logger::Important(-7L, "[T]");
  Logger::Important(0.1, "[T]");
  Logger::Important(true, "[T]");
  Logger::Important(std::string("END: Cake_1"), "GAMELOG");
  std::vector<std::string> texts;
  for (const auto& line : log.Lines()) texts.push_back(line.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"[T]", "[T]", "[T]42", "[T]-7", "[T]0.1", "[T]True", "GAMELOGEND: Cake_1"}));
}
