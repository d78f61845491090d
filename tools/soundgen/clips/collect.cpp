// Collect chimes: quick rising bell notes from one major scale, so any of
// the four drawn at random sits well with the others and with the music.

#include <vector>

#include "tools/soundgen/clips/clips.h"
#include "tools/soundgen/synth/instruments.h"

namespace soundgen {

Clip CollectItem(Rng&, int variant) {
  struct Note {
    double at;
    int midi;
  };
  static const std::vector<Note> NOTES[] = {
      {{0.0, 81}, {0.07, 88}},               // A5 E6
      {{0.0, 84}, {0.07, 91}},               // C6 G6
      {{0.0, 88}, {0.05, 91}, {0.10, 96}},   // E6 G6 C7
      {{0.0, 86}, {0.06, 93}, {0.12, 98}},   // D6 A6 D7
  };
  const auto& notes = NOTES[variant < 0 || variant > 3 ? 0 : variant];
  Buffer out;
  for (size_t k = 0; k < notes.size(); ++k) {
    double hz = MidiHz(notes[k].midi);
    bool last = k + 1 == notes.size();
    float gain = last ? 1.0f : 0.7f;
    MixAt(out, Chime(hz, last ? 0.28 : 0.12, 0.8), notes[k].at, gain);
    // A slightly sharp octave above shimmers against the note.
    MixAt(out, Chime(hz * 2.0 * 1.002, last ? 0.12 : 0.06, 0.3), notes[k].at, gain * 0.22f);
  }
  AddReverb(out, 0.22, 0.45, 0.5, 0.35);
  return FinishOneShot(std::move(out), 0.04);
}

}  // namespace soundgen
