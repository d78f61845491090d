/*
 * Ties each harness name to the function that runs it, so a caller can walk the whole table or
 * look up one entry and call its `run`. The table is constant, so the spans and pointers handed
 * out stay valid for the whole process. Neither lookup calls Prepare(); that must come before a
 * run, since some readers write under the folder it makes.
 */
#include "tests/fuzz/harness/harness.h"

#include <algorithm>
#include <array>

namespace fuzz {

// Declared here and not in the header, so a new harness needs its definition, a declaration here
// and a table entry.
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
Verdict CrossPromoAnswer(std::string_view bytes);
Verdict CrossPromoCache(std::string_view bytes);
Verdict GraphAnswer(std::string_view bytes);
Verdict SocialLogin(std::string_view bytes);
Verdict SocialTokenStore(std::string_view bytes);
Verdict MessageList(std::string_view bytes);
Verdict GiftClaims(std::string_view bytes);
Verdict VersionAnswer(std::string_view bytes);
Verdict PushMessage(std::string_view bytes);
Verdict ReplayFile(std::string_view bytes);

namespace {
// The length is deduced from the entries; the name order promised by Harnesses() is kept by hand.
constexpr std::array HARNESSES{
    Harness{"animation", Animation},
    Harness{"audio_setting", AudioSetting},
    Harness{"auth_answer", AuthAnswer},
    Harness{"config_answer", ConfigAnswer},
    Harness{"config_json", ConfigJson},
    Harness{"crosspromo_answer", CrossPromoAnswer},
    Harness{"crosspromo_cache", CrossPromoCache},
    Harness{"gift_claims", GiftClaims},
    Harness{"graph_answer", GraphAnswer},
    Harness{"language_file", LanguageFile},
    Harness{"material", Material},
    Harness{"message_list", MessageList},
    Harness{"prefab", Prefab},
    Harness{"push_message", PushMessage},
    Harness{"replay_file", ReplayFile},
    Harness{"save_file", SaveFile},
    Harness{"scene", Scene},
    Harness{"serialiser", Serialiser},
    Harness{"social_login", SocialLogin},
    Harness{"social_token_store", SocialTokenStore},
    Harness{"tracking_file", TrackingFile},
    Harness{"version_answer", VersionAnswer},
};
}  // namespace

std::span<const Harness> Harnesses() { return HARNESSES; }

const Harness* FindHarness(std::string_view name) {
  // Comparing through the string_view matches characters, not addresses, and exactly: "scene" is
  // found, "Scene" gives nullptr.
  auto it = std::find_if(HARNESSES.begin(), HARNESSES.end(), [&](const Harness& h) { return name == h.name; });
  return it == HARNESSES.end() ? nullptr : &*it;
}

}  // namespace fuzz
