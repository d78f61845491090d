/*
 * Checks the binary form in which Utils keeps objects: CBOR that carries the name of the record's
 * type beside its data. The small records take their stored name from RECORD_TYPE and their field
 * conversions from the nlohmann macro. The tests write a record, read it back as the same, an
 * older or a different type, and then feed the reader damaged bytes, which must end in
 * SerializeError.
 */
#include <gtest/gtest.h>

#include <random>

#include "src/core/utils/utils.h"

namespace {

struct Entry {
  static constexpr const char* RECORD_TYPE = "Test.Entry";
  std::string name;
  std::int64_t time = 0;
  std::vector<int> values;
};
// The WITH_DEFAULT form takes a field missing from the data from a default-made record, where the
// plain form would throw.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Entry, name, time, values)

struct Config {
  static constexpr const char* RECORD_TYPE = "Test.Config";
  int reviewLevel = 10;
  float ratio = 0.5f;
  bool enabled = false;
  std::string debugCode;
  std::vector<std::string> levels;
  Entry last;
  std::vector<Entry> history;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Config, reviewLevel, ratio, enabled, debugCode, levels, last, history)

// An older version of Config that lacked most fields.
struct OldConfig {
  // The same name as Config on purpose: the type check lets the bytes through, and only the
  // missing fields are tested.
  static constexpr const char* RECORD_TYPE = "Test.Config";
  int reviewLevel = 3;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(OldConfig, reviewLevel)

Config Sample() {
  Config c;
  c.reviewLevel = 7;
  // A power of two is exact in binary, so the value stays equal through any change between float
  // and double.
  c.ratio = 0.125f;
  c.enabled = true;
  c.debugCode = "k\xC3\xA9y\n";
  c.levels = {"Cake_1", "Pie_2"};
  c.last = {"first", -5, {1, 2}};
  // 1LL << 40 is 1099511627776, too large for 32 bits, so a time narrowed on the way would be
  // noticed.
  c.history = {{"a", 1, {}}, {"b", 1LL << 40, {3}}};
  return c;
}

void ExpectSame(const Config& a, const Config& b) {
  // The records have no operator==; their JSON forms compare every field listed in the macro.
  EXPECT_EQ(nlohmann::json(a), nlohmann::json(b));
}

}  // namespace

TEST(BinaryObjectSerializer, ReadsBackWhatItWrote) {
  Config original = Sample();
  std::string bytes = Utils::ConvertSerializeObjectToByteArray(original);
  ExpectSame(Utils::ConvertByteArrayToSerializeObject<Config>(bytes), original);

  std::vector<Entry> queue = original.history;
  auto back = Utils::ConvertByteArrayToSerializeObject<std::vector<Entry>>(Utils::ConvertSerializeObjectToByteArray(queue));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[1].time, 1LL << 40);
  EXPECT_EQ(binary_object::RecordType<std::vector<Entry>>(), "List<Test.Entry>");
}

TEST(BinaryObjectSerializer, KeepsDefaultsForFieldsAnOlderFileLacks) {
  OldConfig old;
  old.reviewLevel = 4;
  Config read = Utils::ConvertByteArrayToSerializeObject<Config>(Utils::ConvertSerializeObjectToByteArray(old));
  EXPECT_EQ(read.reviewLevel, 4);
  EXPECT_EQ(read.ratio, 0.5f);
  EXPECT_TRUE(read.levels.empty());
}

TEST(BinaryObjectSerializer, RefusesToReadAnObjectAsAnotherType) {
  // Caught by hand below, as the message must name both the stored and the wanted type.
  std::string bytes = Utils::ConvertSerializeObjectToByteArray(Sample());
  try {
    Utils::ConvertByteArrayToSerializeObject<Entry>(bytes);
    FAIL() << "read a Config as an Entry";
  } catch (const SerializeError& e) {
    EXPECT_STREQ(e.what(), "holds a Test.Config, not a Test.Entry");
  }
  EXPECT_THROW(Utils::ConvertByteArrayToSerializeObject<std::vector<Config>>(bytes), SerializeError);
  EXPECT_THROW(Utils::ConvertByteArrayToSerializeObject<std::string>(bytes), SerializeError);
}

TEST(BinaryObjectSerializer, FailsCleanlyOnBytesThatHoldNoObject) {
  std::string whole = Utils::ConvertSerializeObjectToByteArray(Sample());
  std::string flipped = whole;
  flipped[whole.size() / 2] = static_cast<char>(0xFF);  // a CBOR "break" where a value belongs
  // A record of the right type name whose data does not fit the record.
  std::string misfit = binary_object::Wrap("Test.Config", nlohmann::json{{"reviewLevel", "ten"}});
  // Each 0x81 opens a list of one item, so 100000 lists surround the number 1. The reader has to
  // answer with its error and not use up the stack.
  std::string deep(100000, static_cast<char>(0x81));  // a list holding a list holding ...
  deep += '\x01';
  // Some of these are readable in themselves: 0x05 is a valid CBOR number but no record, and the
  // text with an added x starts with a complete object.
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"truncated", whole.substr(0, whole.size() - 3)},
      {"flipped byte", flipped},
      {"trailing bytes", whole + "x"},
      {"json text", "{\"type\":\"Test.Config\",\"data\":{}}"},
      {"bare number", std::string(1, '\x05')},
      {"misfit record", misfit},
      {"deep nesting", deep},
  };
  for (const auto& [name, bytes] : cases)
    EXPECT_THROW(Utils::ConvertByteArrayToSerializeObject<Config>(bytes), SerializeError) << name;

  // The fixed seed gives the same noise in every run, so a failing round can be repeated. Lengths
  // run from 0 to 63.
  std::mt19937 random(12345);
  for (int round = 0; round < 200; ++round) {
    std::string noise(static_cast<size_t>(random() % 64), '\0');
    for (char& c : noise) c = static_cast<char>(random());
    EXPECT_THROW(Utils::ConvertByteArrayToSerializeObject<Config>(noise), SerializeError) << "round " << round;
  }
}
