#include "platform/fs/fs.h"
#include "src/core/progression/game_application.h"
#include "src/core/utils/utils.h"

namespace {

constexpr const char* EXCEPTION_TAG = "[Exception Catched]";

void PutLittleEndian(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

std::uint64_t GetLittleEndian(std::string_view bytes, size_t at, int count) {
  std::uint64_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
  return value;
}

}  // namespace

std::string GameApplication::EncodeSaveData(const std::set<LevelHash>& hashes) {
  std::string bytes;
  bytes.reserve(4 + 16 * hashes.size());
  PutLittleEndian(bytes, DATA_VERSION, 2);
  // The count field is 16 bits wide; past 65,535 entries it wraps.
  PutLittleEndian(bytes, static_cast<std::uint16_t>(hashes.size()), 2);
  for (const LevelHash& hash : hashes) {
    PutLittleEndian(bytes, hash.low, 8);
    PutLittleEndian(bytes, hash.high, 8);
  }
  return bytes;
}

std::string GameApplication::DecodeSaveData(std::string_view bytes, std::set<LevelHash>& hashes) {
  if (bytes.size() < 2) return std::string(SAVED_FILE_NAME) + ": the file ends before its version";
  if (GetLittleEndian(bytes, 0, 2) == 0) return {};
  if (bytes.size() < 4) return std::string(SAVED_FILE_NAME) + ": the file ends before its count";
  auto count = static_cast<size_t>(GetLittleEndian(bytes, 2, 2));
  for (size_t i = 0; i < count; ++i) {
    size_t at = 4 + 16 * i;
    if (bytes.size() < at + 16)
      return std::string(SAVED_FILE_NAME) + ": the file ends after " + std::to_string(i) + " of " +
             std::to_string(count) + " entries";
    hashes.insert({GetLittleEndian(bytes, at, 8), GetLittleEndian(bytes, at + 8, 8)});
  }
  return {};
}

std::string GameApplication::SaveFilePath() const {
  return platform::fs::PersistentDataPath() + "/" + SAVED_FILE_NAME;
}

void GameApplication::SaveData() {
  // The whole file is replaced through a renamed temporary file: writing in
  // place would lose every completed level if the game died mid-write.
  if (!platform::fs::WriteFileAtomic(SaveFilePath(), EncodeSaveData(savedLevelHashes)))
    Logger::Error(std::string(SAVED_FILE_NAME) + ": could not be saved; progress stays in memory until the next save",
                  EXCEPTION_TAG);
}

void GameApplication::LoadData() {
  savedLevelHashes.clear();
  std::string path = SaveFilePath();
  if (!platform::fs::Exists(path)) return;
  std::optional<std::string> bytes = platform::fs::ReadFile(path);
  if (!bytes) {
    Logger::Error(std::string(SAVED_FILE_NAME) + ": could not be read; starting with no completed levels",
                  EXCEPTION_TAG);
    return;
  }
  std::string fault = DecodeSaveData(*bytes, savedLevelHashes);
  if (!fault.empty()) Logger::Error(fault, EXCEPTION_TAG);
}

void GameApplication::ResetGame() {
  ClearTestLevel();
  WinCurrentGame();
  levelIndexPos = -1;
  savedLevelHashes.clear();
  SaveData();
  UpdateLevelList();
}
