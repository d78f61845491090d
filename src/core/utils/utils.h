#pragma once
// The game's small shared services: the guarded key-value store
// (OfflineData), the tagged log (Logger), the static helpers of Utils (time
// stamps and dates, files in the persistent data folder with the binary
// object serialiser, packaged-asset readers, Base64 and MD5, delays, list
// and scene helpers), the local player record (SaveGameData with
// SyncGameData) and its display component DataUpdater, JsonHelper for
// top-level JSON arrays, HapticFeedback, and UIRectExtension's screen
// rectangle arithmetic.
//
// Files: names given to the persistent-data functions are relative to the
// persistent data folder ("save.bin", "CrossPromoData/x.png"); an absolute
// name or one with a ".." part is refused, so a name that came from outside
// cannot reach other folders. Whole-file writes go through a temporary file
// renamed over the old one, so a crash leaves the old or the new content.
// Nothing here throws except LoadFile, LoadFileFullPath and
// ConvertByteArrayToSerializeObject, whose callers handle the failure.
// Main thread only.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/core.h"
#include "engine/gfx/gfx.h"
#include "src/core/utils/binary_object.h"
#include "src/core/utils/data_updater.h"
#include "src/core/utils/haptic_feedback.h"
#include "src/core/utils/json_helper.h"
#include "src/core/utils/logger.h"
#include "src/core/utils/offline_data.h"
#include "src/core/utils/save_game_data.h"
#include "src/core/utils/ui_rect_extension.h"

class Utils {
 public:
  // A moment in time; the conversions below read and write it as UTC.
  using DateTime = std::chrono::system_clock::time_point;

  static constexpr const char* DATE_TIME_FORMAT = "MM/dd/yyyy HH:mm:ss";
  static constexpr const char* SHORT_DATE_FORMAT = "MM/dd/yyyy";

  // ---- Time ------------------------------------------------------------------

  // Milliseconds from 1970-01-01 00:00 UTC to now, fraction dropped.
  static std::int64_t GetTimeStamp();
  // The same for a given moment (1970-01-01 00:00:01.9 gives 1900).
  static std::int64_t ToTimeStamp(DateTime time);
  // 1970-01-01 00:00 UTC plus timestamp seconds.
  static DateTime ConvertTimestampToDateTime(std::int64_t timestamp);
  // "MM/dd/yyyy HH:mm:ss" of the UTC time, seconds rounded down.
  static std::string ConvertDateTimeToString(DateTime time);
  // Reads exactly "MM/dd/yyyy HH:mm:ss" (two-digit fields, real calendar
  // dates); false and `out` untouched otherwise.
  static bool TryParseDateTimeExact(std::string_view time, DateTime& out);
  static std::string ConvertDateTimeToShortDateString(DateTime time);
  static bool TryParseShortDateString(std::string_view time, DateTime& out);
  // "h:mm:ss" from one hour of whole seconds on (3725 gives "1:02:05"), else
  // "m:ss" (125.9 gives "2:05"). A negative time reads as 0.
  static std::string GetTimeString(double totalSeconds);

  // ---- Files in the persistent data folder --------------------------------------

  // Whether a name stays inside the folder it is relative to: not empty, not
  // absolute, no ".." part.
  static bool IsSafeRelativeName(std::string_view name);
  // The full path of a file in the persistent data folder; nullopt (and an
  // error line) for a name that is empty, absolute or has a ".." part.
  static std::optional<std::string> GetSaveFilePath(std::string_view fileName);
  static bool IsSaveFileExist(std::string_view fileName);
  // False when the file does not exist (no log line); deletes it and returns
  // true; a failure to delete is logged ("[Plimsa]...") and returns false.
  static bool DeleteSaveFile(std::string_view fileName);

  // Writes one object with the binary object serialiser, replacing the file
  // whole (two fsyncs: milliseconds on a disk). True on success; any failure
  // is logged with the tag "[Exception Catched]" and returns false.
  template <class T>
  static bool SaveFile(const T& data, std::string_view fileName);
  // Reads one object of type T from the file. Throws (std::runtime_error or
  // SerializeError) for a missing or unreadable file and for an object of
  // another type or damaged bytes; callers test IsSaveFileExist first.
  template <class T>
  static T LoadFile(std::string_view fileName);
  // LoadFile with a full path, as the caller built it.
  template <class T>
  static T LoadFileFullPath(const std::string& dataPath);
  // One object of type T from serialised bytes; throws SerializeError.
  template <class T>
  static T ConvertByteArrayToSerializeObject(std::string_view data) {
    return binary_object::Decode<T>(data);
  }
  // The serialised bytes of one object (tools write packaged defaults with it).
  template <class T>
  static std::string ConvertSerializeObjectToByteArray(const T& data) {
    return binary_object::Encode(data);
  }

  // The text of a file at a full path, or "" when it does not exist.
  static std::string LoadTextFile(const std::string& dataPath);
  // The bytes of a file at a full path, or nullopt when it cannot be read.
  static std::optional<std::string> LoadDataFile(const std::string& dataPath);

  // ---- Packaged assets (routines) ---------------------------------------------
  //
  // dataPath is relative to the packaged read-only assets folder
  // (platform::fs::StreamingAssetsPath(); a name with ".." or an absolute
  // one is refused like a missing file). The callback is called whether the
  // read worked or not: a failed read delivers "" (and logs one line). A
  // failure while delivering, including one thrown by the callback, is
  // logged as "[Plimsa]<message>". Bytes travel in a std::string. The files
  // are read in one go, so these routines finish as soon as they start;
  // they stay routines because callers wait on them as on any other load.

  static engine::Routine GetStreamingAssetText(std::string dataPath, std::function<void(const std::string&)> callback);
  static engine::Routine GetStreamingAssetData(std::string dataPath, std::function<void(const std::string&)> callback);
  // Reads the bytes at fullPath (unchanged) and calls the callback with the
  // object they hold. When the bytes hold no such object the failure is
  // logged ("[Plimsa]...") and the callback is not called.
  template <class T>
  static engine::Routine GetStreamingAssetData(std::string fullPath, std::function<void(const T&)> callback);

  // Reads the packaged file at dataPath (relative to the packaged assets
  // folder, whole, as bytes: the engine packs no other kind of bundle) and
  // calls the callback with it, then waits one frame. A missing or
  // unreadable file, or a name with ".." or an absolute one, is logged with
  // the tag "[AssetBundle]" and the callback is not called.
  static engine::Routine GetStreamingAssetBundle(std::string dataPath, std::function<void(const std::string&)> callback);

  // ---- Downloads (routines) ----------------------------------------------------

  using Picture = std::shared_ptr<const engine::gfx::Image>;

  // Downloads the PNG or JPEG at url on the default HTTP client and calls the
  // callback with the decoded picture (what UI Image and RawImage take). An
  // error status, a network error, a 30 second time-out or bytes that are not
  // a picture log "[Plimsa][Load Texture Error]<reason> (<url as logged>)"
  // and skip the callback. The routine polls the default client once per
  // frame while it waits, so it needs no polling system (an extra poll in a
  // frame only advances transfers further and never waits). The request is
  // released when the routine ends, also when it is stopped. Costs one
  // image decode on the main thread once the answer is in.
  static engine::Routine GetTextureFromURL(std::string url, std::function<void(Picture)> callback);

  static constexpr int TEXTURE_TIMEOUT_SECONDS = 30;

  // ---- Encodings and hashes -------------------------------------------------------

  // The UTF-8 text of the Base64-decoded bytes; "" and an error line for
  // text that is not Base64.
  static std::string DecodeBase64(std::string_view encodeStr);
  static std::string EncodeBase64(std::string_view content);
  // MD5 of the file's bytes as 32 lower-case hexadecimal digits; "" when the
  // file cannot be read.
  static std::string GetMD5(const std::string& filePath);
  static std::string EncodeMd5(std::string_view content);

  // ---- Scene helpers --------------------------------------------------------------

  // Destroys every child of paramParent, last child first: at once with
  // paramInstant, else each is deactivated now and destroyed at the end of
  // the frame. Nothing for a null parent. (Memory of destroyed objects and
  // assets no longer named is freed by the engine itself; there is no
  // separate collection to run.)
  static void RemoveAllChildren(engine::Transform* paramParent, bool paramInstant);
  // Destroys every child object of tf at the end of the frame.
  static void DestroyChildren(engine::Transform* tf);
  // A routine: waits timer seconds of game time, then calls the callback
  // if there is one. Start it on the component that owns the wait.
  static engine::Routine DelayRun(float timer, std::function<void()> callback);

  // ---- Numbers and lists ----------------------------------------------------------

  // The engine's integer random number in [paramMin, paramMax).
  static int Random(int paramMin, int paramMax);
  static engine::Vector3 getMiddlePoint(engine::Vector3 a, engine::Vector3 b);
  // Starts at the midpoint of a and b and halves its distance to a until it
  // is within length of a. A length of 0 or less gives a itself (the halving
  // would never get there in floating point).
  static engine::Vector3 getMiddlePointWithLengh(engine::Vector3 a, engine::Vector3 b, float length);

  // Shuffles in place: for each i but the last, swaps item i with a uniformly
  // chosen item of [i, size - 1]. The generator is made fresh per call from
  // the engine's seeded random numbers, so a seeded run repeats.
  template <class T>
  static void Randomize(std::vector<T>& items);
  // Exchanges two entries; out-of-range indices change nothing and log.
  template <class T>
  static void Swap(std::vector<T>& list, int indexA, int indexB);
  template <class T>
  static std::vector<T>& SwapIList(std::vector<T>& list, int indexA, int indexB) {
    Swap(list, indexA, indexB);
    return list;
  }

 private:
  // Throw std::runtime_error naming the file and the reason.
  static std::string ReadWholeFile(const std::string& path);
  static void WriteSaveFileBytes(std::string_view fileName, std::string_view bytes);
  static std::string RequireSaveFilePath(std::string_view fileName);
  static void LogSwapOutside(std::size_t size, int index);
  static std::uint64_t FreshSeed();
  static void LogDeliveryFailure(std::string_view what);
};

// ---- Template definitions -----------------------------------------------------------

template <class T>
bool Utils::SaveFile(const T& data, std::string_view fileName) {
  try {
    WriteSaveFileBytes(fileName, binary_object::Encode(data));
    return true;
  } catch (const std::exception& e) {
    Logger::Error(e.what(), "[Exception Catched]");
    return false;
  }
}

template <class T>
T Utils::LoadFile(std::string_view fileName) {
  return LoadFileFullPath<T>(RequireSaveFilePath(fileName));
}

template <class T>
T Utils::LoadFileFullPath(const std::string& dataPath) {
  std::string bytes = ReadWholeFile(dataPath);
  try {
    return binary_object::Decode<T>(bytes);
  } catch (const SerializeError& e) {
    throw SerializeError(dataPath + ": " + e.what());
  }
}

template <class T>
engine::Routine Utils::GetStreamingAssetData(std::string fullPath, std::function<void(const T&)> callback) {
  std::optional<std::string> bytes = LoadDataFile(fullPath);
  try {
    T value = binary_object::Decode<T>(bytes ? *bytes : std::string());
    if (callback) callback(value);
  } catch (const std::exception& e) {
    LogDeliveryFailure(fullPath + ": " + e.what());
  }
  co_return;
}

template <class T>
void Utils::Randomize(std::vector<T>& items) {
  if (items.size() < 2) return;
  std::mt19937_64 generator(FreshSeed());
  for (std::size_t i = 0; i + 1 < items.size(); ++i) {
    std::uniform_int_distribution<std::size_t> pick(i, items.size() - 1);
    using std::swap;
    swap(items[i], items[pick(generator)]);
  }
}

template <class T>
void Utils::Swap(std::vector<T>& list, int indexA, int indexB) {
  auto inside = [&list](int i) { return i >= 0 && static_cast<std::size_t>(i) < list.size(); };
  if (!inside(indexA) || !inside(indexB)) return LogSwapOutside(list.size(), inside(indexA) ? indexB : indexA);
  using std::swap;
  swap(list[static_cast<std::size_t>(indexA)], list[static_cast<std::size_t>(indexB)]);
}
