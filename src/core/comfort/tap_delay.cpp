/*
 * Turns taps into offsets from their nearest beat, then averages the offsets close to the median.
 * Values stay in seconds until the mean becomes whole milliseconds, and delayMs is written only on
 * success.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "src/core/comfort/comfort.h"

bool TapDelayEstimate::Estimate(std::span<const double> beats, std::span<const double> taps, int& delayMs,
                                std::string* why) {
  const auto fail = [&](std::string reason) {
    if (why) *why = std::move(reason);
    return false;
  };
  if (beats.empty()) return fail("no beat");
  // Half the shortest gap between beats: a tap further than that from its
  // nearest beat belongs to no beat.
  double reach = 0.5;
  // Beats 0.6 s apart give a reach of 0.3 s; beats 2 s apart keep the starting 0.5 s.
  for (std::size_t i = 1; i < beats.size(); ++i) reach = std::min(reach, 0.5 * std::abs(beats[i] - beats[i - 1]));
  std::vector<double> offsets;
  for (double tap : taps) {
    double best = std::numeric_limits<double>::infinity();
    for (double beat : beats)
      if (std::abs(tap - beat) < std::abs(best)) best = tap - beat;
    // The offset is signed, positive for a late tap: -0.02 counts as 0, -0.05 is dropped.
    if (std::abs(best) > reach || best < -EARLY_SLACK) continue;
    offsets.push_back(std::max(0.0, best));
  }
  if (offsets.size() < static_cast<std::size_t>(MIN_TAPS)) return fail("too few taps on the beat");
  std::vector<double> sorted = offsets;
  // Works on a copy and puts only the middle element in place; an even count takes the upper of
  // the two middle ones. Offsets 0.10, 0.11, 0.12, 0.13 and 0.30 have median 0.12, so 0.30 is left
  // out and the result is 115 ms.
  std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
  const double median = sorted[sorted.size() / 2];
  double sum = 0;
  int kept = 0;
  for (double o : offsets)
    if (std::abs(o - median) <= MEDIAN_BAND) sum += o, ++kept;
  if (kept < MIN_TAPS) return fail("the taps are too uneven");
  const double ms = sum / kept * 1000.0;
  delayMs = static_cast<int>(std::lround(std::clamp(ms, 0.0, double(ComfortSetting::MAX_TAP_DELAY_MS))));
  return true;
}
