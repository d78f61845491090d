/*
 * Checks how records travel between memory, JSON text and the key-value store. `SaveGameData`
 * changes its currency in memory, writes it on `SaveLocal` and reads it back on `LoadLocal`, while
 * `JsonHelper` turns arrays of records into text and back. Damaged text must give a default or
 * empty result with one error line.
 */
#include <gtest/gtest.h>

#include "src/core/utils/utils.h"
#include "tests/src/core/core_test_env.h"

using platform::log::Level;

namespace {

// The member initialisers serve as the defaults for keys missing from the JSON.
struct Promo {
  int a = 0;
  std::string name = "none";
};
// Must stand in the same namespace as `Promo`, because the JSON library finds the generated
// functions by the type's namespace.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Promo, a, name)

}  // namespace

class SaveGameDataTest : public CoreTest {};

TEST_F(SaveGameDataTest, StoresThePlayerRecordAsJson) {
  SaveGameData data;
  data.LoadLocal();
  EXPECT_EQ(data.Currency(), SyncGameData::DEFAULT_CURRENCY);
  EXPECT_EQ(data.GetJSON(), "{\"Currency\":0}");

  data.AddCurrency(5);
  data.AddCurrency(-2);
  EXPECT_FALSE(OfflineData::ContainsKey("SAVE_GAME_DATA"));  // adding does not save
  data.SaveLocal();
  EXPECT_EQ(OfflineData::GetString("SAVE_GAME_DATA"), "{\"Currency\":3}");

  // A second object has to get the 3 from the store, as it shares no memory with the first.
  SaveGameData again;
  again.LoadLocal();
  EXPECT_EQ(again.Currency(), 3);
  EXPECT_TRUE(log.AtLeast(Level::Warning).empty());
}

TEST_F(SaveGameDataTest, SynchronisesWithTheCloudCopy) {
  SaveGameData data;
  data.LoadLocal();
  SyncGameData cloud{12};
  EXPECT_TRUE(data.IsConflictWith(cloud));
  data.SyncWithData(cloud);
  EXPECT_FALSE(data.IsConflictWith(cloud));
  EXPECT_EQ(data.GetJSON(), "{\"Currency\":12}");
}

TEST_F(SaveGameDataTest, StartsFromANewRecordWhenTheStoredOneIsDamaged) {
  for (const char* stored : {"{\"Currency\":", "[1]", "{\"Currency\":\"lots\"}"}) {
    log.Clear();
    OfflineData::SetString("SAVE_GAME_DATA", stored);
    SaveGameData data;
    // Gives the object a value first, so the 0 below proves that a failed load resets it.
    data.AddCurrency(4);
    data.LoadLocal();
    EXPECT_EQ(data.Currency(), 0) << stored;
    EXPECT_EQ(log.AtLeast(Level::Error).size(), 1u) << stored;
    // Loading must not overwrite the damaged text in the store.
    EXPECT_EQ(OfflineData::GetString("SAVE_GAME_DATA"), stored);
  }
  OfflineData::SetString("SAVE_GAME_DATA", "{}");
  SaveGameData data;
  data.LoadLocal();
  EXPECT_EQ(data.Currency(), 0);
}

class JsonHelperTest : public CoreTest {};

TEST_F(JsonHelperTest, ReadsTopLevelArraysOfRecords) {
  std::vector<Promo> one = JsonHelper::getJsonArray<Promo>("[{\"a\":1}]");
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].a, 1);
  EXPECT_EQ(one[0].name, "none");  // a missing key keeps the default
  EXPECT_TRUE(JsonHelper::getJsonArray<Promo>("[]").empty());
  EXPECT_EQ(JsonHelper::getJsonArray<Promo>(" [ {\"a\":2, \"extra\":true}, {\"name\":\"x\"} ] ").size(), 2u);
  EXPECT_TRUE(log.AtLeast(Level::Warning).empty());
}

TEST_F(JsonHelperTest, GivesNothingForTextThatIsNotSuchAnArray) {
  // The last text would become valid if it were pasted into a wrapper object such as {"array":
  // ...}, so it shows that the text is judged by itself.
  for (const char* text : {"", "{\"a\":1}", "[{\"a\":1}", "[{\"a\":\"one\"}]", "[1, 2]", "[], \"array\": [{}]"}) {
    log.Clear();
    EXPECT_TRUE(JsonHelper::getJsonArray<Promo>(text).empty()) << text;
    EXPECT_EQ(log.AtLeast(Level::Error).size(), 1u) << text;
  }
}

TEST_F(JsonHelperTest, WritesArraysElementByElement) {
  EXPECT_EQ(JsonHelper::getString(std::vector<Promo>{{1, "a"}, {2, "b"}}),
            "[{\"a\":1,\"name\":\"a\"},{\"a\":2,\"name\":\"b\"}]");
  EXPECT_EQ(JsonHelper::getString(std::vector<Promo>{}), "[]");
  std::vector<Promo> back = JsonHelper::getJsonArray<Promo>(JsonHelper::getString(std::vector<Promo>{{3, "c"}}));
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].name, "c");
}
