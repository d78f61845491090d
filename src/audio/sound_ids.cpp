/*
 * Supplies the tables that pair sound ids and sound types with their names. The two EnumNames
 * overloads are told apart by the type of their unnamed parameter, whose value is not read. Each
 * returns a view of a static table, so callers copy nothing and free nothing. A new sound id needs
 * an enumerator, a raised SOUND_ID_COUNT and a row here.
 */
#include "src/audio/audio.h"

// With EMPTY in front, a row's index is its id + 1: SFX_WIN, id 4, sits at index 5.
std::span<const std::pair<SoundIDs, const char*>> EnumNames(SoundIDs) {
  // Must be static: the returned span only points at the array and would dangle if it were an
  // ordinary local.
  static constexpr std::pair<SoundIDs, const char*> NAMES[] = {
      {SoundIDs::EMPTY, "EMPTY"},
      {SoundIDs::SFX_SONIC_BRAND, "SFX_SONIC_BRAND"},
      {SoundIDs::BGM_MUSIC, "BGM_MUSIC"},
      {SoundIDs::SFX_COMPLETED_CHEER, "SFX_COMPLETED_CHEER"},
      {SoundIDs::SFX_COMPLETED_THUMP, "SFX_COMPLETED_THUMP"},
      {SoundIDs::SFX_WIN, "SFX_WIN"},
      {SoundIDs::SFX_LOSE, "SFX_LOSE"},
      {SoundIDs::SFX_UI_ACCEPT, "SFX_UI_ACCEPT"},
      {SoundIDs::SFX_UI_BACK, "SFX_UI_BACK"},
      {SoundIDs::SFX_UI_RESET, "SFX_UI_RESET"},
      {SoundIDs::SFX_WHOOP_SMALL_1, "SFX_WHOOP_SMALL_1"},
      {SoundIDs::SFX_WHOOP_SMALL_2, "SFX_WHOOP_SMALL_2"},
      {SoundIDs::SFX_WHOOP_SMALL_3, "SFX_WHOOP_SMALL_3"},
      {SoundIDs::SFX_WHOOP_SMALL_4, "SFX_WHOOP_SMALL_4"},
      {SoundIDs::SFX_IMPACT_SOFT_1, "SFX_IMPACT_SOFT_1"},
      {SoundIDs::SFX_IMPACT_HARD_1, "SFX_IMPACT_HARD_1"},
      {SoundIDs::SFX_IMPACT_HARD_2, "SFX_IMPACT_HARD_2"},
      {SoundIDs::SFX_IMPACT_HARD_3, "SFX_IMPACT_HARD_3"},
      {SoundIDs::SFX_SPRING_BOUNCE, "SFX_SPRING_BOUNCE"},
      {SoundIDs::SFX_IMPACT_SQUISHY_1, "SFX_IMPACT_SQUISHY_1"},
      {SoundIDs::SFX_IMPACT_SQUISHY_2, "SFX_IMPACT_SQUISHY_2"},
      {SoundIDs::SFX_IMPACT_SQUISHY_3, "SFX_IMPACT_SQUISHY_3"},
      {SoundIDs::SFX_COLLECT_ITEM_1, "SFX_COLLECT_ITEM_1"},
      {SoundIDs::SFX_COLLECT_ITEM_2, "SFX_COLLECT_ITEM_2"},
      {SoundIDs::SFX_COLLECT_ITEM_3, "SFX_COLLECT_ITEM_3"},
      {SoundIDs::SFX_COLLECT_ITEM_4, "SFX_COLLECT_ITEM_4"},
      {SoundIDs::AMB_WATER_POUR, "AMB_WATER_POUR"},
      {SoundIDs::AMB_TATTOO_GUN_LOOP, "AMB_TATTOO_GUN_LOOP"},
      {SoundIDs::SFX_IMPACT_PUNCH_1, "SFX_IMPACT_PUNCH_1"},
      {SoundIDs::SFX_POP_BUBBLE_1, "SFX_POP_BUBBLE_1"},
      {SoundIDs::SFX_KNIFE_SLICE_1, "SFX_KNIFE_SLICE_1"},
      {SoundIDs::SFX_DONUT_DOWN_1, "SFX_DONUT_DOWN_1"},
      {SoundIDs::SFX_DONUT_UP_1, "SFX_DONUT_UP_1"},
      {SoundIDs::SFX_ICE_POUR_1, "SFX_ICE_POUR_1"},
      {SoundIDs::SFX_ICE_POUR_2, "SFX_ICE_POUR_2"},
      {SoundIDs::SFX_TOILET_EAT_1, "SFX_TOILET_EAT_1"},
  };
  // 35 ids and EMPTY make 36 rows. This stops the build when rows and count drift apart, but it
  // does not check the order or the spelling of names.
  static_assert(std::size(NAMES) == SOUND_ID_COUNT + 1);
  return NAMES;
}

// Here the index equals the value, AMBIENCE being 2 in both.
std::span<const std::pair<SoundType, const char*>> EnumNames(SoundType) {
  static constexpr std::pair<SoundType, const char*> NAMES[] = {
      {SoundType::MUSIC, "MUSIC"},
      {SoundType::SFX, "SFX"},
      {SoundType::AMBIENCE, "AMBIENCE"},
  };
  return NAMES;
}
