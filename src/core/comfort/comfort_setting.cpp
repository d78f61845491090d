/*
 * Converts the comfort options to their stored JSON object and back. Reading fills a local copy
 * and hands it over only once every key has passed its check.
 */
#include <algorithm>
#include <cmath>

#include "src/core/comfort/comfort.h"

nlohmann::ordered_json ComfortSetting::ToJson() const {
  nlohmann::ordered_json j;
  j["reducedMotion"] = reducedMotion;
  j["largerTexts"] = largerTexts;
  j["colorBlind"] = colorBlind;
  j["tapDelayMs"] = tapDelayMs;
  return j;
}

bool ComfortSetting::FromJson(const nlohmann::ordered_json& j, ComfortSetting& out, std::string& error) {
  if (!j.is_object()) return error = "not a JSON object", false;
  ComfortSetting read;
  struct Switch {
    const char* key;
    bool ComfortSetting::*field;
  };
  // Pairs each key with the member it fills, so the three switches share one type check.
  for (Switch s : {Switch{"reducedMotion", &ComfortSetting::reducedMotion},
                   Switch{"largerTexts", &ComfortSetting::largerTexts}, Switch{"colorBlind", &ComfortSetting::colorBlind}}) {
    auto it = j.find(s.key);
    if (it == j.end()) continue;
    if (!it->is_boolean()) return error = std::string(s.key) + " is not true or false", false;
    read.*s.field = it->get<bool>();
  }
  if (auto it = j.find("tapDelayMs"); it != j.end()) {
    if (!it->is_number()) return error = "tapDelayMs is not a number", false;
    const double ms = it->get<double>();
    // Clamping before rounding keeps huge numbers out of the integer conversion: 1e300 gives 250
    // and 12.6 gives 13. NaN needs its own case because std::clamp would pass it on to lround.
    read.tapDelayMs = std::isnan(ms) ? 0 : static_cast<int>(std::lround(std::clamp(ms, 0.0, double(MAX_TAP_DELAY_MS))));
  }
  out = read;
  return true;
}
