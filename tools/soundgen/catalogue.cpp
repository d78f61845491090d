/*
 * Maps each sound id to a name and a function that synthesises the clip. The names and the clips
 * come from the same table, so an id means the same sound in both. Making a clip seeds a fresh
 * random generator from its name, runs the table's function and then normalises the loudness, so
 * the result does not depend on which clips were made before.
 */
#include <string_view>

#include "tools/soundgen/clips/clips.h"
#include "tools/soundgen/soundgen.h"

namespace soundgen {
namespace {

// A plain function pointer lets the table be constexpr. Lambdas without captures convert to it,
// which is how makers that take a variant number fit the same signature.
struct Entry {
  const char* name;
  Clip (*make)(Rng&);
};

// Index = sound id; the game's clip list is built from this order.
constexpr Entry ENTRIES[] = {
    {"SFX_SONIC_BRAND", SonicBrand},
    {"BGM_MUSIC", BackgroundMusic},
    {"SFX_COMPLETED_CHEER", CompletedCheer},
    {"SFX_COMPLETED_THUMP", CompletedThump},
    {"SFX_WIN", Win},
    {"SFX_LOSE", Lose},
    {"SFX_UI_ACCEPT", UiAccept},
    {"SFX_UI_BACK", UiBack},
    {"SFX_UI_RESET", UiReset},
    {"SFX_WHOOP_SMALL_1", [](Rng& r) { return WhoopSmall(r, 0); }},
    {"SFX_WHOOP_SMALL_2", [](Rng& r) { return WhoopSmall(r, 1); }},
    {"SFX_WHOOP_SMALL_3", [](Rng& r) { return WhoopSmall(r, 2); }},
    {"SFX_WHOOP_SMALL_4", [](Rng& r) { return WhoopSmall(r, 3); }},
    {"SFX_IMPACT_SOFT_1", ImpactSoft},
    {"SFX_IMPACT_HARD_1", [](Rng& r) { return ImpactHard(r, 0); }},
    {"SFX_IMPACT_HARD_2", [](Rng& r) { return ImpactHard(r, 1); }},
    {"SFX_IMPACT_HARD_3", [](Rng& r) { return ImpactHard(r, 2); }},
    {"SFX_SPRING_BOUNCE", SpringBounce},
    {"SFX_IMPACT_SQUISHY_1", [](Rng& r) { return ImpactSquishy(r, 0); }},
    {"SFX_IMPACT_SQUISHY_2", [](Rng& r) { return ImpactSquishy(r, 1); }},
    {"SFX_IMPACT_SQUISHY_3", [](Rng& r) { return ImpactSquishy(r, 2); }},
    {"SFX_COLLECT_ITEM_1", [](Rng& r) { return CollectItem(r, 0); }},
    {"SFX_COLLECT_ITEM_2", [](Rng& r) { return CollectItem(r, 1); }},
    {"SFX_COLLECT_ITEM_3", [](Rng& r) { return CollectItem(r, 2); }},
    {"SFX_COLLECT_ITEM_4", [](Rng& r) { return CollectItem(r, 3); }},
    {"AMB_WATER_POUR", WaterPourLoop},
    {"AMB_TATTOO_GUN_LOOP", TattooGunLoop},
    {"SFX_IMPACT_PUNCH_1", Punch},
    {"SFX_POP_BUBBLE_1", PopBubble},
    {"SFX_KNIFE_SLICE_1", KnifeSlice},
    {"SFX_DONUT_DOWN_1", DonutDown},
    {"SFX_DONUT_UP_1", DonutUp},
    {"SFX_ICE_POUR_1", [](Rng& r) { return IcePour(r, 0); }},
    {"SFX_ICE_POUR_2", [](Rng& r) { return IcePour(r, 1); }},
    {"SFX_TOILET_EAT_1", ToiletEat},
};

// FNV-1a of the name: a clip's noise depends on nothing but its own name, so
// reordering or adding clips leaves the others byte for byte the same.
uint64_t SeedFor(std::string_view name) {
  // The hash wraps at 64 bits, as unsigned arithmetic does. Renaming a clip changes its seed and
  // with it its noise.
  uint64_t hash = 0xcbf29ce484222325ULL;
  for (char c : name) {
    // Without the cast, a byte above 127 would be sign-extended where char is signed, and the seed
    // would differ between platforms.
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

}  // namespace

const std::vector<std::string>& ClipNames() {
  // Built once, on the first call; the returned reference stays valid until static objects are
  // destroyed at exit.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> list;
    for (const Entry& entry : ENTRIES) list.emplace_back(entry.name);
    return list;
  }();
  return names;
}

Clip MakeClip(int id) {
  // An id outside the table gives an empty, unnamed clip. The negative test comes first because
  // the cast would turn -1 into a huge index.
  if (id < 0 || static_cast<size_t>(id) >= std::size(ENTRIES)) return {};
  const Entry& entry = ENTRIES[id];
  // A new generator for each call makes repeated calls with one id start from the same random
  // state.
  Rng rng(SeedFor(entry.name));
  Clip clip = entry.make(rng);
  clip.name = entry.name;
  // Loudness is evened out here for all entries, so a level change inside a maker alters the
  // balance within its clip more than how loud it ends up.
  NormaliseLoudness(clip);
  return clip;
}

}  // namespace soundgen
