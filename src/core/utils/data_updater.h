#pragma once
// DataUpdater: the scene component that shows the player's currency. Every
// frame it writes the current Currency of its SaveGameData as decimal text
// into its Currency text (one integer format per frame).

#include "engine/core/core.h"
#include "engine/ui/ui.h"
#include "src/core/utils/save_game_data.h"

class DataUpdater : public engine::Component {
 public:
  engine::AssetRef<SaveGameData> data;
  engine::Ref<engine::Text> Currency;
  // Laid out in the scenes beside Currency; nothing writes it yet.
  engine::Ref<engine::Text> Heart;

  // Logs one line when the record or the text is missing; the component
  // then shows nothing.
  void Start() override;
  void Update() override;

  // Adds increase to the record in memory (SaveGameData::SaveLocal stores it).
  void AddCurrency(int increase);
};
