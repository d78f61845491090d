#pragma once
// The background tune's score and instruments. 16 bars of 4/4 at 120 beats a
// minute in C major (32 seconds), an 8-bar verse and an 8-bar lift, ending on
// the dominant with a half-beat break so it falls back into bar 1.

#include <array>
#include <vector>

#include "tools/soundgen/synth/dsp.h"

namespace soundgen::music {

constexpr double BPM = 120.0;
constexpr double BEAT = 60.0 / BPM;  // seconds
constexpr int BARS = 16;
constexpr double LOOP_BEATS = BARS * 4.0;

struct Note {
  double beat;    // from the start of the loop
  double length;  // in beats
  int midi;
};

// The chord under each half bar: bass root and the three notes the strummed
// instrument plays (close voicing around middle C).
struct Chord {
  int root;
  std::array<int, 3> voicing;
};

const std::vector<Note>& Melody();
const Chord& ChordAt(double beat);

// ---- Instruments: each returns the voice from its onset, mono ----

Buffer Lead(double hz, double seconds);
Buffer Bass(double hz, double seconds);
Buffer Kick(Rng& rng);
Buffer Snare(Rng& rng);
Buffer HiHat(Rng& rng, double decay);
Buffer Shaker(Rng& rng);
Buffer Crash(Rng& rng);

}  // namespace soundgen::music
