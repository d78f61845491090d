#pragma once
// The pure rules of the cream game's grade, apart from the scene so the
// solver and tests share them. Include CreamGame.h, not this file.

#include <vector>

#include "engine/core/core.h"

namespace CreamGame {

// One band of the target pattern: which flavour, for which share of all
// dollops (0 to 1), bottom first.
struct CreamLevelData {
  int colorID = 0;
  float percent = 0;
  static void Fields(engine::RecordFields<CreamLevelData>& f);
};

// Dollops every cone is granted before the grade is worked out, so a cone
// poured in one flavour still earns a few percent.
inline constexpr int CREDIT_DOLLOPS = 20;

// How many laid dollops (flavour ids, bottom first) fall in a band of their
// own flavour. Costs one pass over the dollops.
int CountMatches(const std::vector<CreamLevelData>& pattern, const std::vector<int>& laid);

// The grade in percent: floor((matches + CREDIT_DOLLOPS) * 100 / laid), at
// most 100; 0 for a cone without dollops.
int GradeOf(const std::vector<CreamLevelData>& pattern, const std::vector<int>& laid);

// The flavour the pattern asks for at dollop `index` of `total`, or -1 where
// no band covers it (past the last band's floor). Costs one pass over the
// bands.
int FlavourAt(const std::vector<CreamLevelData>& pattern, int index, int total);

}  // namespace CreamGame
