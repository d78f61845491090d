/*
 * Checks how Utils keeps objects in the data folder and how it reads files packaged with the game.
 * SaveFilesTest covers the first part: a failed save returns false and logs, while a failed load
 * throws to its caller. StreamingAssetsTest covers the second, where routines run by the world
 * hand their result to a callback. WriteRaw puts bytes on disk without the serializer, which gives
 * the tests files that SaveFile would not write. Both fixtures also read the log, since part of
 * the behaviour shows only there.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <filesystem>

#include "src/core/utils/utils.h"
#include "tests/src/core/core_test_env.h"

using platform::log::Level;

namespace {

struct Queue {
  static constexpr const char* RECORD_TYPE = "Test.Queue";
  std::vector<std::string> events;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Queue, events)

struct Other {
  static constexpr const char* RECORD_TYPE = "Test.Other";
  int x = 0;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Other, x)

void WriteRaw(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

}  // namespace

class SaveFilesTest : public CoreTest {};

TEST_F(SaveFilesTest, SavesAndLoadsObjectsInTheDataFolder) {
  Queue q{{"level_start", "level_end"}};
  EXPECT_FALSE(Utils::IsSaveFileExist("tracking.bin"));
  ASSERT_TRUE(Utils::SaveFile(q, "tracking.bin"));
  EXPECT_TRUE(Utils::IsSaveFileExist("tracking.bin"));
  // Looks at the disk without Utils, to show that the name was placed in the data folder.
  EXPECT_TRUE(platform::fs::Exists(DataFile("tracking.bin")));
  EXPECT_EQ(Utils::LoadFile<Queue>("tracking.bin").events, q.events);

  // Saving again replaces the whole file.
  ASSERT_TRUE(Utils::SaveFile(Queue{{"x"}}, "tracking.bin"));
  EXPECT_EQ(Utils::LoadFile<Queue>("tracking.bin").events, std::vector<std::string>{"x"});
  // This one takes the path as it stands, whereas LoadFile looks for the name in the data folder.
  EXPECT_EQ(Utils::LoadFileFullPath<Queue>(DataFile("tracking.bin")).events, std::vector<std::string>{"x"});

  // A name with a folder gets its folder.
  ASSERT_TRUE(Utils::SaveFile(Other{3}, "CrossPromoData/list.bin"));
  EXPECT_EQ(Utils::LoadFile<Other>("CrossPromoData/list.bin").x, 3);
  EXPECT_TRUE(log.AtLeast(Level::Warning).empty());
}

TEST_F(SaveFilesTest, LoadingPassesEveryFailureToTheCaller) {
  EXPECT_THROW(Utils::LoadFile<Queue>("missing.bin"), std::runtime_error);
  ASSERT_TRUE(Utils::SaveFile(Other{1}, "save.bin"));
  // A file that can be read but holds no Queue gives SerializeError, whether it has another type,
  // stray bytes or nothing in it.
  EXPECT_THROW(Utils::LoadFile<Queue>("save.bin"), SerializeError);
  WriteRaw(DataFile("garbage.bin"), "not an object at all");
  EXPECT_THROW(Utils::LoadFile<Queue>("garbage.bin"), SerializeError);
  WriteRaw(DataFile("empty.bin"), "");
  EXPECT_THROW(Utils::LoadFile<Queue>("empty.bin"), SerializeError);
  try {
    Utils::LoadFile<Queue>("save.bin");
  } catch (const SerializeError& e) {
    // The caller logs the message: it names the file and the mismatch.
    EXPECT_NE(std::string(e.what()).find("save.bin: holds a Test.Other, not a Test.Queue"), std::string::npos);
  }
}

TEST_F(SaveFilesTest, ReportsAFailedSaveAndReturnsFalse) {
  // A file where the folder should be makes the write fail.
  WriteRaw(DataFile("CrossPromoData"), "in the way");
  EXPECT_FALSE(Utils::SaveFile(Other{1}, "CrossPromoData/list.bin"));
  std::vector<std::string> errors = log.AtLeast(Level::Error);
  ASSERT_FALSE(errors.empty());
  // rfind from position 0 can match only at the very start, so this checks for a prefix.
  EXPECT_EQ(errors.back().rfind("[Exception Catched]", 0), 0u) << errors.back();
}

TEST_F(SaveFilesTest, DeletesOnlyFilesThatExist) {
  EXPECT_FALSE(Utils::DeleteSaveFile("save.bin"));
  // A missing file is no error for a delete: it returns false and logs nothing.
  EXPECT_TRUE(log.Lines().empty());
  ASSERT_TRUE(Utils::SaveFile(Other{1}, "save.bin"));
  EXPECT_TRUE(Utils::DeleteSaveFile("save.bin"));
  EXPECT_FALSE(Utils::IsSaveFileExist("save.bin"));
}

TEST_F(SaveFilesTest, RefusesNamesOutsideTheDataFolder) {
  TempFolder outside;
  WriteRaw(outside.Path("victim.bin"), "keep");
  std::string relative = "../" + std::filesystem::path(outside.Path()).filename().string() + "/victim.bin";
  // The names stand for a climb into another folder, an absolute path, the parent itself, a climb
  // behind a harmless start and no name at all. In a/../../b the first .. only undoes a, and the
  // second leaves the data folder.
  for (const std::string& name : {relative, outside.Path("victim.bin"), std::string(".."), std::string("a/../../b"),
                                  std::string()}) {
    // Emptied for each name, so that the error found at the end of the round belongs to this name.
    log.Clear();
    EXPECT_FALSE(Utils::SaveFile(Other{1}, name)) << name;
    EXPECT_FALSE(Utils::IsSaveFileExist(name)) << name;
    EXPECT_FALSE(Utils::DeleteSaveFile(name)) << name;
    EXPECT_THROW(Utils::LoadFile<Other>(name), std::runtime_error) << name;
    EXPECT_FALSE(log.AtLeast(Level::Error).empty()) << name;
  }
  // The content is compared because a refused save could still have left a file of that name with
  // other bytes in it.
  EXPECT_EQ(platform::fs::ReadFile(outside.Path("victim.bin")), "keep");
  // Dots inside a name are fine.
  EXPECT_TRUE(Utils::SaveFile(Other{1}, "..cache/v1..bin"));
}

TEST_F(SaveFilesTest, ReadsPlainFilesAtFullPaths) {
  // The length of 10 is 4 + 1 + 5 and has to be given: made from the bare literal, the string
  // would end at the zero byte. The reads below must not stop there either.
  WriteRaw(DataFile("a.txt"), std::string("line\0bytes", 10));
  EXPECT_EQ(Utils::LoadTextFile(DataFile("a.txt")), std::string("line\0bytes", 10));
  EXPECT_EQ(Utils::LoadTextFile(DataFile("none.txt")), "");
  EXPECT_EQ(Utils::LoadDataFile(DataFile("a.txt"))->size(), 10u);
  // A missing file gives no value here but an empty string from LoadTextFile, so a caller that
  // must notice the absence needs this one.
  EXPECT_FALSE(Utils::LoadDataFile(DataFile("none.txt")));
  // The hash is taken over the file's bytes, zero included, so it equals the hash of the same
  // bytes in memory.
  EXPECT_EQ(Utils::GetMD5(DataFile("a.txt")), Utils::EncodeMd5(std::string("line\0bytes", 10)));
}

// ---- Packaged assets -----------------------------------------------------------------

class StreamingAssetsTest : public CoreTest {
 protected:
  // Names given to the routines are looked up in the streaming folder below the assets path, so
  // the folder is made there.
  StreamingAssetsTest() {
    std::filesystem::create_directories(assets.Path("streaming/Config"));
    platform::fs::SetAssetsPath(assets.Path());
  }
  // The path belongs to the process. Left set, it would lead later tests to a folder that goes
  // away with this fixture.
  ~StreamingAssetsTest() override { platform::fs::SetAssetsPath(""); }

  // Runs a routine as the game would and lets a frame pass.
  void Run(engine::Routine routine) {
    engine::StartGlobalRoutine(std::move(routine));
    // The step lets the routine run to its callback, so a test can check the result as soon as
    // this returns.
    world.Step(0.02);
  }

  TempFolder assets;
};

TEST_F(StreamingAssetsTest, DeliversTextBytesAndObjects) {
  WriteRaw(assets.Path("streaming/cp_def.bin"), "{\"games\":[]}");
  WriteRaw(assets.Path("streaming/Config/data.bin"), Utils::ConvertSerializeObjectToByteArray(Other{9}));

  std::vector<std::string> got;
  Run(Utils::GetStreamingAssetText("cp_def.bin", [&](const std::string& text) { got.push_back(text); }));
  Run(Utils::GetStreamingAssetData("Config/data.bin", [&](const std::string& bytes) { got.push_back(bytes); }));
  int x = 0;
  // The typed form takes a full path and unpacks the object itself; the two calls above take a
  // name and pass the content on as it is.
  Run(Utils::GetStreamingAssetData<Other>(platform::fs::StreamingAssetsPath() + "/Config/data.bin",
                                          [&](const Other& o) { x = o.x; }));
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], "{\"games\":[]}");
  EXPECT_EQ(Utils::ConvertByteArrayToSerializeObject<Other>(got[1]).x, 9);
  EXPECT_EQ(x, 9);
  EXPECT_TRUE(log.AtLeast(Level::Warning).empty());
}

TEST_F(StreamingAssetsTest, StillCallsBackWithNothingWhenTheReadFails) {
  std::vector<std::string> got;
  Run(Utils::GetStreamingAssetText("missing.txt", [&](const std::string& text) { got.push_back("text:" + text); }));
  Run(Utils::GetStreamingAssetData("../outside.bin", [&](const std::string& b) { got.push_back("data:" + b); }));
  // A failed read still calls back once, with an empty string, so code that waits for the answer
  // can go on. The name that climbs out of the folder ends the same way as the missing file.
  EXPECT_EQ(got, (std::vector<std::string>{"text:", "data:"}));
  EXPECT_EQ(log.AtLeast(Level::Error).size(), 2u);
}

TEST_F(StreamingAssetsTest, LogsDeliveryFailuresAndSkipsAnObjectThatIsNotThere) {
  WriteRaw(assets.Path("streaming/cp_def.bin"), "x");
  WriteRaw(assets.Path("streaming/Config/data.bin"), Utils::ConvertSerializeObjectToByteArray(Queue{}));
  // What the callback throws is caught and logged with the [Plimsa] prefix, so it doesn't leave
  // the routine and reach the world's step.
  Run(Utils::GetStreamingAssetText("cp_def.bin", [](const std::string&) { throw std::runtime_error("bad promo"); }));
  ASSERT_EQ(log.AtLeast(Level::Error).size(), 1u);
  EXPECT_EQ(log.AtLeast(Level::Error)[0], "[Plimsa]bad promo");

  bool called = false;
  log.Clear();
  // With no object to hand over, the typed form skips the callback instead of passing a default
  // one. This file holds a Queue where an Other is wanted, and the next one is missing.
  Run(Utils::GetStreamingAssetData<Other>(platform::fs::StreamingAssetsPath() + "/Config/data.bin",
                                          [&](const Other&) { called = true; }));
  Run(Utils::GetStreamingAssetData<Other>(platform::fs::StreamingAssetsPath() + "/Config/none.bin",
                                          [&](const Other&) { called = true; }));
  EXPECT_FALSE(called);
  std::vector<std::string> errors = log.AtLeast(Level::Error);
  // One error for each run, in the order of the runs, so errors[0] belongs to the file with the
  // wrong type.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].rfind("[Plimsa]", 0), 0u);
  EXPECT_NE(errors[0].find("not a Test.Other"), std::string::npos) << errors[0];
}
