// Short musical cues in C major, the key of the music: the brand's sound
// logo, the win fanfare and the lose "wah-wah".

#include <algorithm>
#include <cmath>

#include "tools/soundgen/clips/clips.h"
#include "tools/soundgen/synth/instruments.h"

namespace soundgen {
namespace {

// Marimba-like mallet: the bar's fundamental with the 4th and 10th partials
// that give marimba its wooden knock.
Buffer Mallet(double hz, double decay) {
  Buffer out = Struck(hz, {{1.0, 1.0, decay}, {4.0, 0.22, decay * 0.15}, {10.0, 0.06, decay * 0.05}}, 0.001);
  MixAt(out, Chime(hz * 2.0, decay * 0.6, 0.4), size_t{0}, 0.18f);
  return out;
}

// Soft synth pad: two detuned saws, low-passed, swelling in and out.
Buffer Pad(double hz, double length, double attack, double release) {
  Buffer out(FramesFor(length + release), 0.0f);
  Oscillator a(Wave::SAW, 0.1), b(Wave::SAW, 0.6), sub(Wave::TRIANGLE);
  Svf lp(1800.0, 0.8);
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) * DT;
    double env = t < attack ? t / attack : (t < length ? 1.0 : std::max(0.0, 1.0 - (t - length) / release));
    lp.Set(1400.0 + 1200.0 * std::min(1.0, t / length), 0.8);
    double x = a.Next(hz * 1.0035) + b.Next(hz / 1.0035) + 0.6 * sub.Next(hz * 0.5);
    out[i] = static_cast<float>(env * env * lp.Low(static_cast<float>(x)) * 0.5);
  }
  return out;
}

// Bright brass: detuned saws with a filter that opens on the attack, and
// vibrato that creeps in on held notes.
Buffer Brass(double hz, double length) {
  const double release = 0.1;
  Buffer out(FramesFor(length + release), 0.0f);
  Oscillator a(Wave::SAW, 0.3), b(Wave::SAW, 0.8), c(Wave::SQUARE), lfo(Wave::SINE);
  Svf lp;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) * DT;
    double vib = 1.0 + 0.006 * std::clamp((t - 0.25) / 0.3, 0.0, 1.0) * lfo.Next(5.5);
    double f = hz * vib;
    double amp = t < 0.015 ? t / 0.015 : (t < length ? 0.8 + 0.2 * std::exp(-(t - 0.015) / 0.08)
                                                     : 0.8 * std::max(0.0, 1.0 - (t - length) / release));
    lp.Set(f * (2.0 + 5.0 * AttackDecay(t, 0.03, 0.15)), 0.9);
    double x = a.Next(f * 1.003) + b.Next(f / 1.003) + 0.3 * c.Next(f);
    out[i] = static_cast<float>(amp * lp.Low(static_cast<float>(x)) * 0.4);
  }
  return out;
}

// A muted trombone note: the filter opens and closes on each note ("wah"),
// and the last note wobbles and sags.
Buffer Trombone(double hz, double length, bool last) {
  const double release = last ? 0.3 : 0.06;
  Buffer out(FramesFor(length + release), 0.0f);
  Oscillator a(Wave::SAW, 0.5), b(Wave::SQUARE), lfo(Wave::SINE);
  Svf lp;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) * DT;
    double f = hz;
    double wah = std::sin(PI * std::min(1.0, t / std::min(length, 0.3)));
    if (last) {
      double depth = std::clamp((t - 0.15) / 0.4, 0.0, 1.0);
      f *= 1.0 + 0.025 * depth * lfo.Next(5.0);
      f *= std::pow(2.0, -std::max(0.0, t - length + 0.35) / 12.0 * 2.0);  // sags about a semitone
      wah = 0.5 + 0.5 * std::cos(TWO_PI * 4.0 * std::max(0.0, t - 0.15));
    }
    double amp = t < 0.03 ? t / 0.03 : (t < length ? 1.0 : std::max(0.0, 1.0 - (t - length) / release));
    lp.Set(f * (1.3 + 3.2 * wah), 1.2);
    double x = a.Next(f) + 0.3 * b.Next(f);
    out[i] = static_cast<float>(amp * lp.Low(static_cast<float>(x)) * 0.5);
  }
  return out;
}

}  // namespace

Clip SonicBrand(Rng& rng) {
  // Three rising mallet notes land on a ringing C major chord with a pad
  // swelling under it and a sprinkle of high bells.
  const double land = 0.34;
  Buffer out;
  MixAt(out, Mallet(MidiHz(76), 0.25), 0.0, 0.7);    // E5
  MixAt(out, Mallet(MidiHz(79), 0.25), 0.11, 0.75);  // G5
  MixAt(out, Mallet(MidiHz(84), 0.3), 0.22, 0.8);    // C6
  for (int note : {79, 84, 88, 86}) MixAt(out, Mallet(MidiHz(note), 0.45), land, 0.5f);  // G5 C6 E6 D6
  for (int note : {60, 64, 67}) MixAt(out, Pad(MidiHz(note), 1.0, 0.08, 0.7), land, 0.22f);
  const int sparkle[] = {96, 98, 100, 103, 105, 108};  // C7 pentatonic
  for (int k = 0; k < 8; ++k)
    MixAt(out, Chime(MidiHz(sparkle[rng.Int(0, 5)]), 0.25, 0.5), land + 0.05 + k * 0.07,
          static_cast<float>(0.12 * (1.0 - k / 10.0)));
  AddReverb(out, 0.25, 0.6, 0.5, 0.9);
  return FinishOneShot(std::move(out), 0.15);
}

Clip Win(Rng& rng) {
  // "Ta-ta-ta-taaa": a brass arpeggio up to a held chord, a glockenspiel run
  // and a splash of cymbal.
  const double land = 0.45;
  Buffer out;
  const int run[] = {67, 72, 76, 79};  // G4 C5 E5 G5
  for (int k = 0; k < 4; ++k) MixAt(out, Brass(MidiHz(run[k]), 0.1), k * 0.11, 0.7f);
  for (int note : {72, 76, 79, 84}) MixAt(out, Brass(MidiHz(note), 0.85), land, 0.4f);
  const int glock[] = {84, 88, 91, 96};
  for (int k = 0; k < 4; ++k) MixAt(out, Chime(MidiHz(glock[k]), 0.4, 0.7), land + k * 0.05, 0.22f);
  Curve shimmer{{0.0, 9000.0}, {1.0, 7000.0}};
  Curve swell{{0.0, 0.0}, {0.01, 0.12}, {1.0, 0.0}};
  MixAt(out, NoiseSweep(rng, shimmer, swell, 0.5), land, 1.0);
  AddReverb(out, 0.25, 0.6, 0.5, 0.8);
  return FinishOneShot(std::move(out), 0.15);
}

Clip Lose(Rng&) {
  // The classic sad "wah wah wah waaah", falling by semitones.
  Buffer out;
  const int notes[] = {67, 66, 65};  // G4 F#4 F4
  for (int k = 0; k < 3; ++k) MixAt(out, Trombone(MidiHz(notes[k]), 0.28, false), k * 0.32, 0.8f);
  MixAt(out, Trombone(MidiHz(64), 0.95, true), 0.96, 0.8f);  // E4, held and wobbling
  AddReverb(out, 0.18, 0.5, 0.6, 0.5);
  return FinishOneShot(std::move(out), 0.1);
}

}  // namespace soundgen
