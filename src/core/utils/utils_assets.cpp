/*
 * Reads whole files from the packaged assets folder and hands their bytes to a callback. The text
 * and data routines share one path, which checks the name, reads and delivers, with an empty
 * string standing for a failed read. The bundle routine goes through the steps itself, logs under
 * its own tag and skips the callback on failure.
 */
#include "platform/fs/fs.h"
#include "src/core/utils/utils.h"

namespace {

// The bytes of a packaged asset, or "" with one error line.
std::string ReadPackaged(const std::string& dataPath) {
  if (!Utils::IsSafeRelativeName(dataPath)) {
    Logger::Error("Utils: refusing the packaged asset name \"" + dataPath + "\"", Logger::TAG);
    return {};
  }
  std::string path = platform::fs::StreamingAssetsPath() + "/" + dataPath;
  std::optional<std::string> bytes = Utils::LoadDataFile(path);
  if (!bytes) {
    Logger::Error("Utils: cannot read the packaged asset " + path, Logger::TAG);
    return {};
  }
  return std::move(*bytes);
}

void Deliver(const std::function<void(const std::string&)>& callback, const std::string& value) {
  try {
    // Calling an empty std::function throws, so the callback is tested first.
    if (callback) callback(value);
  } catch (const std::exception& e) {
    Logger::Error(e.what(), Logger::TAG);
  }
}

}  // namespace

engine::Routine Utils::GetStreamingAssetText(std::string dataPath, std::function<void(const std::string&)> callback) {
  // An empty file also arrives as "", so only the log line tells it from a failed read.
  Deliver(callback, ReadPackaged(dataPath));
  co_return;
}

engine::Routine Utils::GetStreamingAssetData(std::string dataPath, std::function<void(const std::string&)> callback) {
  Deliver(callback, ReadPackaged(dataPath));
  co_return;
}

void Utils::LogDeliveryFailure(std::string_view what) { Logger::Error(what, Logger::TAG); }

engine::Routine Utils::GetStreamingAssetBundle(std::string dataPath, std::function<void(const std::string&)> callback) {
  constexpr const char* BUNDLE_TAG = "[AssetBundle]";
  if (!IsSafeRelativeName(dataPath)) {
    Logger::Error("Utils: refusing the asset bundle name \"" + dataPath + "\"", BUNDLE_TAG);
  } else {
    std::string path = platform::fs::StreamingAssetsPath() + "/" + dataPath;
    std::optional<std::string> bytes = LoadDataFile(path);
    if (!bytes) {
      Logger::Error("Utils: cannot load the asset bundle " + path, BUNDLE_TAG);
    } else {
      try {
        if (callback) callback(*bytes);
      } catch (const std::exception& e) {
        Logger::Error(e.what(), BUNDLE_TAG);
      }
    }
  }
  // A refused name and a failed read get here too, so the routine takes a frame in those cases as
  // well.
  co_await engine::NextFrame{};
}
