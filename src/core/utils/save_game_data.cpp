/*
 * Moves the player record between memory and one JSON text under SAVE_KEY in the local store.
 */
#include "src/core/utils/save_game_data.h"

#include "engine/core/registry.h"
#include "src/core/utils/logger.h"
#include "src/core/utils/offline_data.h"

DW_REGISTER_ASSET(SaveGameData, "SaveGameData") {}

void SaveGameData::LoadLocal() {
  // Reset first, so a missing key leaves a new record and not the values held before the call.
  gameData = SyncGameData();
  if (!OfflineData::ContainsKey(SAVE_KEY)) return;
  // The false makes bad text come back as a discarded value; the throw below then sends it through
  // the same handler as a record that does not fit.
  nlohmann::json parsed = nlohmann::json::parse(OfflineData::GetString(SAVE_KEY), nullptr, false);
  try {
    if (parsed.is_discarded() || !parsed.is_object()) throw std::runtime_error("not a JSON object");
    gameData = parsed.get<SyncGameData>();
  } catch (const std::exception& e) {
    Logger::Error(std::string("SaveGameData: the stored ") + SAVE_KEY + " is not a player record (" + e.what() +
                      "); starting from a new one",
                  Logger::TAG);
    gameData = SyncGameData();
  }
}

void SaveGameData::SaveLocal() const { OfflineData::SetString(SAVE_KEY, GetJSON()); }

std::string SaveGameData::GetJSON() const { return nlohmann::json(gameData).dump(); }
