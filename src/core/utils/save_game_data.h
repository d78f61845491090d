#pragma once
// The player record kept in the local store and synchronised with the cloud
// save: SyncGameData (the record, JSON by field name: {"Currency":0}) and
// SaveGameData, the shared asset that holds it and stores it under the key
// "SAVE_GAME_DATA". Reads and writes are one key-value store call each.

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/assets.h"

struct SyncGameData {
  static constexpr int DEFAULT_CURRENCY = 0;

  int Currency = DEFAULT_CURRENCY;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(SyncGameData, Currency)

// The asset file is {"type": "SaveGameData"}; its record comes from the store.
class SaveGameData : public engine::Asset {
 public:
  static constexpr const char* SAVE_KEY = "SAVE_GAME_DATA";

  // The stored record, or a new one (Currency 0) when the key is missing. A
  // stored text that is not such a record logs one error line and gives a
  // new record; the stored text stays until the next SaveLocal.
  void LoadLocal();
  void SaveLocal() const;

  int Currency() const { return gameData.Currency; }
  // Changes the record in memory only; SaveLocal stores it.
  void AddCurrency(int additional) { gameData.Currency += additional; }
  // True when the records differ (their currencies).
  bool IsConflictWith(const SyncGameData& newData) const { return gameData.Currency != newData.Currency; }
  void SyncWithData(const SyncGameData& newData) { gameData = newData; }
  std::string GetJSON() const;

 private:
  SyncGameData gameData;
};
