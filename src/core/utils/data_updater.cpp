/*
 * Copies the currency of a shared record into a text each frame. AddCurrency changes only the
 * record, so the new amount shows at the next Update.
 */
#include "src/core/utils/data_updater.h"

#include <string>

#include "engine/core/registry.h"
#include "src/core/utils/logger.h"

DW_REGISTER_COMPONENT(DataUpdater, "DataUpdater") {
  t.Field("data", &DataUpdater::data);
  t.Field("Currency", &DataUpdater::Currency);
  t.Field("Heart", &DataUpdater::Heart);
  t.Method("AddCurrency", &DataUpdater::AddCurrency);
}

void DataUpdater::Start() {
  if (!data) Logger::Error("DataUpdater: " + GetGameObject()->GetName() + " has no SaveGameData", Logger::TAG);
  if (!Currency.Get()) Logger::Error("DataUpdater: " + GetGameObject()->GetName() + " has no Currency text", Logger::TAG);
}

void DataUpdater::Update() {
  // Tested every frame, not just in Start, because the text is a weak reference and may be
  // destroyed later.
  if (!data || !Currency.Get()) return;
  Currency->text = std::to_string(data->Currency());
}

void DataUpdater::AddCurrency(int increase) {
  if (data) data->AddCurrency(increase);
}
