/*
 * Turns the set of completed level hashes into a little-endian byte record and back, and moves
 * that record between savedLevelHashes and the save file. LoadData decides saveBlocked and
 * SaveData obeys it, so the load has to come before the first save for an unreadable file to be
 * kept.
 */
#include "platform/fs/fs.h"
#include "src/core/progression/game_application.h"
#include "src/core/utils/utils.h"

namespace {

constexpr const char* EXCEPTION_TAG = "[Exception Catched]";

void PutLittleEndian(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

// The caller checks that at + count lies within bytes. The cast to unsigned char matters: a byte
// such as 0x80 could otherwise sign-extend and set all the higher bits.
std::uint64_t GetLittleEndian(std::string_view bytes, size_t at, int count) {
  std::uint64_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
  return value;
}

}  // namespace

// Two bytes of version, two of count, then 16 per hash, low half first: three hashes give 4 + 48 =
// 52 bytes.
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

// Returns "" on success. On a fault, the entries read before it stay in hashes, so the caller can
// play on with them. A version of 0 counts as an empty record, and bytes past the last counted
// entry are ignored.
std::string GameApplication::DecodeSaveData(std::string_view bytes, std::set<LevelHash>& hashes) {
  if (bytes.size() < 2) return std::string(SAVED_FILE_NAME) + ": the file ends before its version";
  if (GetLittleEndian(bytes, 0, 2) == 0) return {};
  if (bytes.size() < 4) return std::string(SAVED_FILE_NAME) + ": the file ends before its count";
  auto count = static_cast<size_t>(GetLittleEndian(bytes, 2, 2));
  for (size_t i = 0; i < count; ++i) {
    size_t at = 4 + 16 * i;
    // With a count of 3 in 40 bytes, entry 2 starts at 36 and needs 52, so the message says 2 of
    // 3.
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
  if (saveBlocked) {
    Logger::Error(std::string(SAVED_FILE_NAME) + ": not saved; the file there did not read cleanly and is kept as it is",
                  EXCEPTION_TAG);
    return;
  }
  // The whole file is replaced through a renamed temporary file: writing in
  // place would lose every completed level if the game died mid-write.
  if (!platform::fs::WriteFileAtomic(SaveFilePath(), EncodeSaveData(savedLevelHashes)))
    Logger::Error(std::string(SAVED_FILE_NAME) + ": could not be saved; progress stays in memory until the next save",
                  EXCEPTION_TAG);
}

void GameApplication::LoadData() {
  savedLevelHashes.clear();
  saveBlocked = false;
  std::string path = SaveFilePath();
  if (!platform::fs::Exists(path)) return;
  // The count field is 16 bits wide: no file of this format is larger.
  constexpr std::uint64_t MAX_SAVE_BYTES = 4 + 16 * 65535ull;
  platform::fs::ReadFault readFault = platform::fs::ReadFault::None;
  std::string reason;
  std::optional<std::string> bytes = platform::fs::ReadFile(path, MAX_SAVE_BYTES, readFault, reason);
  // The file can vanish between the Exists check and the read; that counts as having no save.
  if (!bytes && readFault == platform::fs::ReadFault::Missing) return;
  std::string fault;
  const char* why = "damaged";
  if (!bytes) {
    fault = std::string(SAVED_FILE_NAME) + ": could not be read (" + reason + ")";
    if (readFault != platform::fs::ReadFault::TooLarge) why = "unreadable";
  } else {
    fault = DecodeSaveData(*bytes, savedLevelHashes);
  }
  if (fault.empty()) return;
  // Never overwrite what did not read cleanly: the player's progress may
  // still be in it.
  std::string kept = std::to_string(savedLevelHashes.size()) + " completed level(s) read";
  // Once the file is moved away, saveBlocked stays false and the next save writes a new file at
  // the old path.
  if (std::optional<std::string> aside = platform::fs::SetAside(path, why)) {
    Logger::Error(fault + "; kept as " + *aside + ", playing on with " + kept,
                  EXCEPTION_TAG);
  } else {
    saveBlocked = true;
    Logger::Error(fault + " and cannot be set aside; playing on with " + kept +
                      " and saving nothing this run",
                  EXCEPTION_TAG);
  }
}

// The hashes are cleared before UpdateLevelList, which then lists every level as unplayed. From
// position -1, NextLevel moves to 0 without recording a level as completed.
void GameApplication::ResetGame() {
  ClearTestLevel();
  WinCurrentGame();
  levelIndexPos = -1;
  savedLevelHashes.clear();
  SaveData();
  UpdateLevelList();
}
