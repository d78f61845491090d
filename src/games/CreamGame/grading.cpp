/*
 * Turns band shares into runs of whole dollops and scores a cone against them. CountMatches and
 * FlavourAt walk the bands with the same lengths and clamping, so the flavour asked for at a slot
 * is the one graded there.
 */
#include <algorithm>
#include <cmath>

#include "src/games/CreamGame/CreamGame.h"

namespace CreamGame {

void CreamLevelData::Fields(engine::RecordFields<CreamLevelData>& f) {
  f.Field("colorID", &CreamLevelData::colorID);
  f.Field("percent", &CreamLevelData::percent);
}

namespace {
// Rounds down, so slots can stay uncovered: three bands of 0.33 over 10 dollops take 3 each and
// leave the last slot to none.
int BandLength(const CreamLevelData& band, int total) {
  // A negative share from content would walk backwards; it covers nothing.
  return std::max(0, static_cast<int>(std::floor(band.percent * static_cast<float>(total))));
}
}  // namespace

int CountMatches(const std::vector<CreamLevelData>& pattern, const std::vector<int>& laid) {
  const int total = static_cast<int>(laid.size());
  int matches = 0, start = 0;
  for (const CreamLevelData& band : pattern) {
    const int end = std::min(start + BandLength(band, total), total);
    for (int i = start; i < end; ++i)
      if (laid[static_cast<size_t>(i)] == band.colorID) ++matches;
    start = end;
  }
  return matches;
}

int GradeOf(const std::vector<CreamLevelData>& pattern, const std::vector<int>& laid) {
  if (laid.empty()) return 0;
  const int total = static_cast<int>(laid.size());
  // With 20 matches in 50 dollops this is 40 * 100 / 50 = 80.
  return std::min(100, (CountMatches(pattern, laid) + CREDIT_DOLLOPS) * 100 / total);
}

int FlavourAt(const std::vector<CreamLevelData>& pattern, int index, int total) {
  int start = 0;
  for (const CreamLevelData& band : pattern) {
    const int end = std::min(start + BandLength(band, total), total);
    if (index >= start && index < end) return band.colorID;
    start = end;
  }
  return -1;
}

}  // namespace CreamGame
