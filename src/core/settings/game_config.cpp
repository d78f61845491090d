/*
 * Converts the game configuration to and from JSON, field by field under fixed key names.
 * ParseGameConfig turns text into a JSON value, whose conversion runs from_json and, through it,
 * the two field readers.
 */
#include <stdexcept>

#include "src/core/settings/settings.h"

namespace Plimsa {

namespace {

// A present, non-null key replaces the field; anything else keeps it.
template <class T>
void ReadField(const nlohmann::json& j, const char* key, T& field) {
  auto found = j.find(key);
  if (found != j.end() && !found->is_null()) field = found->get<T>();
}

// Reads the inner T, so a list or record that is present fills the optional, while a missing or
// null key leaves it as it was.
template <class T>
void ReadOptional(const nlohmann::json& j, const char* key, std::optional<T>& field) {
  auto found = j.find(key);
  if (found == j.end() || found->is_null()) return;
  field = found->get<T>();
}

}  // namespace

void to_json(nlohmann::json& j, const GameConfig& c) {
  j = nlohmann::json::object();
  j["cfgId"] = c.cfgId;
  j["debugCode"] = c.debugCode;
  j["pushNotificationMinLevel"] = c.pushNotificationMinLevel;
  j["reviewLevel"] = c.reviewLevel;
  j["showBuildInfo"] = c.showBuildInfo;
  // An absent optional is written as null, which ReadOptional takes as absent again, so the record
  // survives a round trip.
  j["adsFrequencyDef"] = c.adsFrequencyDef ? nlohmann::json(*c.adsFrequencyDef) : nlohmann::json(nullptr);
  j["showCrossPromote"] = c.showCrossPromote;
  j["levelsData"] = c.levelsData ? nlohmann::json(*c.levelsData) : nlohmann::json(nullptr);
  j["discordLink"] = c.discordLink;
  j["attMinLevel"] = c.attMinLevel;
  j["checkiOS145"] = c.checkiOS145;
}

void from_json(const nlohmann::json& j, GameConfig& c) {
  if (!j.is_object()) throw std::runtime_error("a configuration must be a JSON object, not " + std::string(j.type_name()));
  // Starting from a new record gives missing keys their defaults, not whatever c held before.
  GameConfig read;
  ReadField(j, "cfgId", read.cfgId);
  ReadField(j, "debugCode", read.debugCode);
  ReadField(j, "pushNotificationMinLevel", read.pushNotificationMinLevel);
  ReadField(j, "reviewLevel", read.reviewLevel);
  ReadField(j, "showBuildInfo", read.showBuildInfo);
  ReadOptional(j, "adsFrequencyDef", read.adsFrequencyDef);
  ReadField(j, "showCrossPromote", read.showCrossPromote);
  ReadOptional(j, "levelsData", read.levelsData);
  ReadField(j, "discordLink", read.discordLink);
  ReadField(j, "attMinLevel", read.attMinLevel);
  ReadField(j, "checkiOS145", read.checkiOS145);
  c = std::move(read);  // nothing half-read reaches the caller
}

GameConfig ParseGameConfig(std::string_view text) {
  // The false turns off parse exceptions, so bad text comes back as a discarded value. Fields of
  // the wrong kind still throw from the conversion below.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) throw std::runtime_error("the configuration is not valid JSON");
  return j.get<GameConfig>();
}

}  // namespace Plimsa
