/*
 * Turns the sound preferences into their stored JSON text and back. Writing passes each volume
 * through Shortest, so a float keeps its short decimal form. Reading fills a local copy, clamps
 * its volumes and hands it over only when each known key that is present has the right type. Both
 * directions spell out the key names, so a renamed key must change in both.
 */
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "src/audio/audio.h"

namespace {

using Json = nlohmann::ordered_json;

// The float as the shortest decimal that reads back the same float, held as
// a double: 0.8f is written 0.8, not 0.800000011920929.
double Shortest(float value) {
  char text[32];
  // One byte is held back because to_chars writes no terminator and strtod needs one.
  auto result = std::to_chars(text, text + sizeof text - 1, value);
  *result.ptr = '\0';
  return std::strtod(text, nullptr);
}

// NaN is tested first because std::clamp would let it through: 1.7 gives 1, -0.2 gives 0, NaN
// gives 0.
float ClampVolume(double value) {
  if (std::isnan(value)) return 0.0f;
  return static_cast<float>(std::clamp(value, 0.0, 1.0));
}

}  // namespace

std::string AudioSetting::ToJson() const {
  Json j;
  j["sfxVolume"] = Shortest(sfxVolume);
  j["musicVolume"] = Shortest(musicVolume);
  j["ambVolume"] = Shortest(ambVolume);
  j["musicEnabled"] = musicEnabled;
  j["sfxEnabled"] = sfxEnabled;
  j["ambEnabled"] = ambEnabled;
  return j.dump();
}

bool AudioSetting::FromJson(std::string_view text, AudioSetting& out, std::string& error) {
  // The false turns parse exceptions off, so bad text comes back as a discarded value.
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded()) return error = "not valid JSON", false;
  if (!j.is_object()) return error = "not a JSON object", false;
  AudioSetting read;
  struct Volume {
    const char* key;
    float AudioSetting::*field;
  };
  for (Volume v : {Volume{"sfxVolume", &AudioSetting::sfxVolume}, Volume{"musicVolume", &AudioSetting::musicVolume},
                   Volume{"ambVolume", &AudioSetting::ambVolume}}) {
    auto it = j.find(v.key);
    if (it == j.end()) continue;
    if (!it->is_number()) return error = std::string(v.key) + " is not a number", false;
    read.*v.field = ClampVolume(it->get<double>());
  }
  struct Switch {
    const char* key;
    bool AudioSetting::*field;
  };
  for (Switch s : {Switch{"musicEnabled", &AudioSetting::musicEnabled}, Switch{"sfxEnabled", &AudioSetting::sfxEnabled},
                   Switch{"ambEnabled", &AudioSetting::ambEnabled}}) {
    auto it = j.find(s.key);
    if (it == j.end()) continue;
    if (!it->is_boolean()) return error = std::string(s.key) + " is not true or false", false;
    read.*s.field = it->get<bool>();
  }
  out = read;
  return true;
}
