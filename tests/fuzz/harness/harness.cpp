#include "tests/fuzz/harness/harness.h"

#include <algorithm>
#include <array>

namespace fuzz {

Verdict SaveFile(std::string_view bytes);
Verdict Serialiser(std::string_view bytes);
Verdict TrackingFile(std::string_view bytes);
Verdict LanguageFile(std::string_view bytes);
Verdict ConfigJson(std::string_view bytes);
Verdict ConfigAnswer(std::string_view bytes);
Verdict AuthAnswer(std::string_view bytes);
Verdict Scene(std::string_view bytes);
Verdict Prefab(std::string_view bytes);
Verdict Animation(std::string_view bytes);
Verdict Material(std::string_view bytes);
Verdict AudioSetting(std::string_view bytes);

namespace {
constexpr std::array HARNESSES{
    Harness{"animation", Animation},         Harness{"audio_setting", AudioSetting},
    Harness{"auth_answer", AuthAnswer},      Harness{"config_answer", ConfigAnswer},
    Harness{"config_json", ConfigJson},      Harness{"language_file", LanguageFile},
    Harness{"material", Material},           Harness{"prefab", Prefab},
    Harness{"save_file", SaveFile},          Harness{"scene", Scene},
    Harness{"serialiser", Serialiser},       Harness{"tracking_file", TrackingFile},
};
}  // namespace

std::span<const Harness> Harnesses() { return HARNESSES; }

const Harness* FindHarness(std::string_view name) {
  auto it = std::find_if(HARNESSES.begin(), HARNESSES.end(), [&](const Harness& h) { return name == h.name; });
  return it == HARNESSES.end() ? nullptr : &*it;
}

}  // namespace fuzz
