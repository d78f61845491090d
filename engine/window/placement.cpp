/*
 * Loads and saves the window's size, optional position and fullscreen flag as a small JSON file.
 * Loading is all or nothing: a file that fails one check yields no placement and a logged warning,
 * while a missing file yields none silently. Saving writes the same keys that loading reads, so
 * the two functions must change together.
 */
#include <nlohmann/json.hpp>

#include "engine/window/window.h"
#include "platform/fs/fs.h"
#include "platform/log/log.h"

namespace engine {
namespace {

// Far larger than any screen, small enough that width * height stays in range.
constexpr int MAX_SIDE = 16384;
// A few lines of JSON; anything bigger is not ours.
constexpr std::uint64_t MAX_FILE_BYTES = 4096;

// Leaves `out` untouched on failure. The limit of 65536 either way is tested before narrowing to
// int; negative values pass because a position may lie left of or above the main screen. A number
// written as 800.0 is refused.
bool ReadInt(const nlohmann::json& j, const char* key, int& out) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_number_integer()) return false;
  const auto value = it->get<long long>();
  if (value < -MAX_SIDE * 4LL || value > MAX_SIDE * 4LL) return false;
  out = int(value);
  return true;
}

}  // namespace

std::optional<WindowPlacement> LoadWindowPlacement(const std::string& path) {
  auto damaged = [&](const std::string& why) -> std::optional<WindowPlacement> {
    platform::log::Warning("Window: ignoring the saved window place " + path + ": " + why);
    return std::nullopt;
  };
  platform::fs::ReadFault fault = platform::fs::ReadFault::None;
  std::string reason;
  std::optional<std::string> text = platform::fs::ReadFile(path, MAX_FILE_BYTES, fault, reason);
  if (fault == platform::fs::ReadFault::Missing) return std::nullopt;  // the first run
  if (!text) return damaged(reason.empty() ? "cannot be read" : reason);
  // With exceptions turned off, a syntax error gives a discarded value, tested on the next line.
  const nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return damaged("not a JSON object");
  WindowPlacement placement;
  if (!ReadInt(j, "width", placement.size.x) || !ReadInt(j, "height", placement.size.y))
    return damaged("no whole-number width and height");
  // Tighter than ReadInt's limit: a width of 20000 is read but refused here.
  if (placement.size.x < MIN_WINDOW_SIZE.x || placement.size.y < MIN_WINDOW_SIZE.y || placement.size.x > MAX_SIDE ||
      placement.size.y > MAX_SIDE)
    return damaged("size " + std::to_string(placement.size.x) + "x" + std::to_string(placement.size.y) +
                   " out of range");
  // Either coordinate makes the position present, and then both are required: x without y rejects
  // the whole file.
  placement.hasPosition = j.contains("x") || j.contains("y");
  if (placement.hasPosition && (!ReadInt(j, "x", placement.position.x) || !ReadInt(j, "y", placement.position.y)))
    return damaged("a position that is not two whole numbers");
  if (auto it = j.find("fullscreen"); it != j.end()) {
    if (!it->is_boolean()) return damaged("fullscreen is not true or false");
    placement.fullscreen = it->get<bool>();
  }
  return placement;
}

bool SaveWindowPlacement(const std::string& path, const WindowPlacement& placement) {
  nlohmann::json j = {{"width", placement.size.x}, {"height", placement.size.y}, {"fullscreen", placement.fullscreen}};
  // Without a position the keys are left out, so the next load reports hasPosition as false.
  if (placement.hasPosition) {
    j["x"] = placement.position.x;
    j["y"] = placement.position.y;
  }
  if (platform::fs::WriteFileAtomic(path, j.dump(2) + "\n")) return true;
  platform::log::Warning("Window: cannot save the window place to " + path);
  return false;
}

}  // namespace engine
