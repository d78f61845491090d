/*
 * Holds the tune as fixed tables and answers two lookups: the whole melody, and the chord sounding
 * at a given beat. Both count beats from the start of the loop, so moving a phrase means changing
 * its notes and the matching two-beat chord slots together. The returned references point at
 * static data and stay valid between calls.
 */
#include <cmath>

#include "tools/soundgen/clips/music.h"

namespace soundgen::music {
namespace {

// Midi numbers: C4 = 60, C5 = 72, C6 = 84.
constexpr Chord C{36, {60, 64, 67}};
constexpr Chord G{43, {59, 62, 67}};
constexpr Chord AM{45, {60, 64, 69}};
constexpr Chord F{41, {60, 65, 69}};
constexpr Chord EM{40, {59, 64, 67}};
// Leaves out the fifth (D) to make room for the seventh, F (65); the root matches G, so a bass
// line comparing roots sees no change between them.
constexpr Chord G7{43, {59, 65, 67}};

// Two chords a bar; the progression is I V vi IV twice, then a lift through
// IV V iii vi and back home via the dominant seventh.
constexpr const Chord* HALF_BARS[BARS * 2] = {
    &C, &C,  &G, &G, &AM, &AM, &F,  &F,  &C, &C, &G, &G, &F, &G, &C,  &C,
    &F, &F,  &G, &G, &EM, &EM, &AM, &AM, &F, &F, &G, &G, &C, &C, &G7, &G7,
};

}  // namespace

const std::vector<Note>& Melody() {
  static const std::vector<Note> notes = {
      // Verse
      {0, 0.75, 76}, {1, 0.5, 79}, {1.5, 0.5, 76}, {2, 0.75, 72}, {3, 0.5, 74}, {3.5, 0.5, 76},
      {4, 1, 74}, {5, 0.5, 71}, {5.5, 1, 67}, {7.5, 0.5, 67},
      {8, 0.5, 69}, {8.5, 0.5, 72}, {9, 1, 76}, {10, 0.5, 74}, {10.5, 0.5, 72}, {11, 1, 76},
      {12, 1.5, 77}, {13.5, 0.5, 76}, {14, 0.5, 74}, {14.5, 0.5, 72}, {15, 1, 69},
      {16, 0.75, 76}, {17, 0.5, 79}, {17.5, 0.5, 76}, {18, 0.75, 72}, {19, 0.5, 74}, {19.5, 0.5, 76},
      {20, 1, 79}, {21, 0.5, 77}, {21.5, 0.5, 76}, {22, 1.5, 74},
      {24, 0.5, 81}, {24.5, 0.5, 79}, {25, 0.5, 77}, {25.5, 0.5, 81}, {26, 1, 79}, {27, 0.5, 74}, {27.5, 0.5, 71},
      {28, 1, 72}, {29, 0.5, 67}, {29.5, 0.5, 72}, {30, 0.5, 76}, {30.5, 0.5, 79}, {31, 1, 84},
      // Lift
      {32, 1, 81}, {33, 0.5, 81}, {33.5, 0.5, 79}, {34, 0.5, 77}, {34.5, 1, 81}, {35.5, 0.5, 84},
      {36, 1, 83}, {37, 0.5, 79}, {37.5, 0.5, 74}, {38, 1, 79}, {39, 0.5, 81}, {39.5, 0.5, 83},
      {40, 1, 79}, {41, 0.5, 76}, {41.5, 0.5, 71}, {42, 1, 76}, {43, 0.5, 74}, {43.5, 0.5, 76},
      {44, 1.5, 84}, {45.5, 0.5, 83}, {46, 1, 81}, {47, 1, 76},
      {48, 0.5, 77}, {48.5, 0.5, 81}, {49, 1, 84}, {50, 0.5, 81}, {50.5, 0.5, 77}, {51, 1, 81},
      {52, 1, 86}, {53, 0.5, 83}, {53.5, 0.5, 79}, {54, 1, 83}, {55, 0.5, 81}, {55.5, 0.5, 83},
      {56, 1.5, 84}, {57.5, 0.5, 79}, {58, 1, 76}, {59, 1, 72},
      {60, 0.5, 74}, {60.5, 0.5, 76}, {61, 0.5, 77}, {61.5, 0.5, 74}, {62, 1, 71}, {63, 0.45, 67},
  };
  return notes;
}

// Beats outside the loop wrap: 65 becomes 1 and gives slot 0 (C), while -1 becomes 63 and gives
// slot 31 (G7).
const Chord& ChordAt(double beat) {
  double wrapped = std::fmod(beat, LOOP_BEATS);
  if (wrapped < 0) wrapped += LOOP_BEATS;
  auto half = static_cast<int>(wrapped / 2.0);
  // A tiny negative beat can round to exactly LOOP_BEATS after the addition, giving slot 32, so
  // the index is held to the last slot.
  return *HALF_BARS[half < BARS * 2 ? half : BARS * 2 - 1];
}

}  // namespace soundgen::music
