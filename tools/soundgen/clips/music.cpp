// The background tune: score and instruments from music.h, mixed in stereo
// with an echo on the lead and a shared room reverb. Every voice that rings
// past the loop end is folded back onto the start and the echo and reverb run
// circularly, so the loop joins without a seam.

#include <cmath>

#include "tools/soundgen/clips/clips.h"
#include "tools/soundgen/clips/music.h"
#include "tools/soundgen/synth/instruments.h"

namespace soundgen {
namespace {

using namespace music;

struct Mix {
  Buffer left, right, reverbSend, echoSend;

  // pan -1 (left) .. 1 (right), constant power, unity in the centre.
  void Place(const Buffer& voice, double beat, float gain, double pan = 0.0, float reverb = 0.0f, float echo = 0.0f) {
    size_t at = FramesFor(beat * BEAT);
    double angle = (pan + 1.0) * PI / 4.0;
    MixAt(left, voice, at, static_cast<float>(gain * std::cos(angle) * std::sqrt(2.0)));
    MixAt(right, voice, at, static_cast<float>(gain * std::sin(angle) * std::sqrt(2.0)));
    if (reverb > 0.0f) MixAt(reverbSend, voice, at, gain * reverb);
    if (echo > 0.0f) MixAt(echoSend, voice, at, gain * echo);
  }
};

void PlaceLead(Mix& mix) {
  for (const Note& n : Melody()) {
    mix.Place(Lead(MidiHz(n.midi), n.length * BEAT * 0.92), n.beat, 0.36f, -0.1, 0.18f, 0.3f);
    // In the lift a glockenspiel doubles the tune an octave up.
    if (n.beat >= 32.0) mix.Place(Chime(MidiHz(n.midi + 12), 0.3, 0.6), n.beat, 0.1f, 0.35, 0.35f);
  }
}

void PlaceBass(Mix& mix) {
  for (int bar = 0; bar < BARS; ++bar) {
    double b0 = bar * 4.0;
    const Chord& first = ChordAt(b0);
    const Chord& second = ChordAt(b0 + 2.0);
    bool lastBar = bar == BARS - 1;
    // Root, root on the "and", then the fifth (or the new root), octave and fifth.
    Note pattern[] = {{0.0, 0.9, first.root},
                      {1.5, 0.4, first.root},
                      {2.0, 0.9, first.root == second.root ? second.root + 7 : second.root},
                      {3.0, 0.4, second.root + 12},
                      {3.5, 0.45, second.root + 7}};
    for (const Note& p : pattern) {
      if (lastBar && p.beat > 3.0) continue;  // the break before the loop starts again
      mix.Place(Bass(MidiHz(p.midi), p.length * BEAT), b0 + p.beat, 0.32f);
    }
  }
}

void Strum(Mix& mix, Rng& rng, const Chord& chord, double beat, double beats, float gain) {
  for (size_t k = 0; k < chord.voicing.size(); ++k) {
    double lowHz = MidiHz(chord.voicing[k]);
    double seconds = beats * BEAT;
    mix.Place(Pluck(lowHz, seconds, 1.0, 0.45, rng), beat + k * 0.007 / BEAT, gain, -0.5, 0.25f);
    mix.Place(Pluck(lowHz * 2.0, seconds, 0.8, 0.65, rng), beat + (0.015 + k * 0.006) / BEAT, gain * 0.55f, 0.5,
              0.25f);
  }
}

void PlaceChords(Mix& mix, Rng& rng) {
  for (int eighth = 1; eighth < static_cast<int>(LOOP_BEATS * 2.0); eighth += 2) {
    double beat = eighth * 0.5;
    if (beat > LOOP_BEATS - 1.0) continue;  // the break
    Strum(mix, rng, ChordAt(beat), beat, 0.35, 0.2f);
  }
  for (double beat = 32.0; beat < LOOP_BEATS - 4.0; beat += 2.0) Strum(mix, rng, ChordAt(beat), beat, 0.9, 0.08f);
  Strum(mix, rng, ChordAt(LOOP_BEATS - 1.0), LOOP_BEATS - 1.0, 0.4, 0.2f);  // the final stab
}

void PlaceDrums(Mix& mix, Rng& rng) {
  for (int bar = 0; bar < BARS; ++bar) {
    double b0 = bar * 4.0;
    bool lift = bar >= BARS / 2;
    bool fillBar = bar == BARS / 2 - 1;
    bool lastBar = bar == BARS - 1;
    auto kick = [&](double b) { mix.Place(Kick(rng), b0 + b, 0.65f); };
    auto snare = [&](double b, float g) { mix.Place(Snare(rng), b0 + b, 0.45f * g, 0.05, 0.2f); };

    kick(0.0);
    if (!lastBar) kick(2.0);
    if (bar % 4 == 3 && !lastBar) kick(3.5);  // a push into the next phrase
    snare(1.0, 1.0);
    if (fillBar) {
      for (int k = 0; k < 4; ++k) snare(3.0 + k * 0.25, 0.5f + 0.13f * k);
    } else if (lastBar) {
      for (int k = 0; k < 5; ++k) snare(2.0 + k * 0.25, 0.45f + 0.14f * k);
      kick(3.0);
    } else {
      snare(3.0, 1.0);
    }

    for (int e = 0; e < 8; ++e) {
      double b = e * 0.5;
      if (lastBar && b >= 2.0) break;
      bool offbeat = e % 2 == 1;
      float vel = static_cast<float>((offbeat ? 1.0 : 0.55) * rng.Range(0.9, 1.1));
      if (e == 7 && bar % 4 == 1)
        mix.Place(HiHat(rng, 0.22), b0 + b, 0.14f * vel, 0.3);  // open hat
      else
        mix.Place(HiHat(rng, 0.035), b0 + b, 0.2f * vel, 0.3);
    }
    if (lift) {
      static const float ACCENTS[] = {0.5f, 0.25f, 0.8f, 0.25f};
      for (int s = 0; s < 16; ++s) {
        double b = s * 0.25;
        if (lastBar && b >= 2.0) break;
        mix.Place(Shaker(rng), b0 + b, 0.12f * ACCENTS[s % 4], -0.4);
      }
    }
    if (bar == 0 || bar == BARS / 2) mix.Place(Crash(rng), b0, 0.12f, -0.2, 0.2f);
  }
}

void AddEcho(Mix& mix, size_t frames) {
  // Ping-pong echo a dotted eighth apart, each repeat darker than the last.
  // Two passes: the first settles the lines on the loop's own end.
  size_t delay = FramesFor(0.75 * BEAT);
  std::vector<float> lineL(delay, 0.0f), lineR(delay, 0.0f);
  OnePole darkL(3500.0), darkR(3500.0);
  const float feedback = 0.32f, wet = 0.5f;
  size_t at = 0;
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t i = 0; i < frames; ++i) {
      float outL = lineL[at], outR = lineR[at];
      lineL[at] = mix.echoSend[i] + feedback * darkR.Low(outR);
      lineR[at] = feedback * darkL.Low(outL);
      if (pass == 1) {
        mix.left[i] += wet * outL;
        mix.right[i] += wet * outR;
      }
      if (++at == delay) at = 0;
    }
  }
}

void AddRoom(Mix& mix, size_t frames) {
  Reverb room(0.6, 0.5, 0.9);
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t i = 0; i < frames; ++i) {
      float l = 0.0f, r = 0.0f;
      room.Process(mix.reverbSend[i], l, r);
      if (pass == 1) {
        mix.left[i] += 0.5f * l;
        mix.right[i] += 0.5f * r;
      }
    }
  }
}

}  // namespace

Clip BackgroundMusic(Rng& rng) {
  size_t frames = FramesFor(LOOP_BEATS * BEAT);
  Mix mix;
  PlaceLead(mix);
  PlaceBass(mix);
  PlaceChords(mix, rng);
  PlaceDrums(mix, rng);
  for (Buffer* bus : {&mix.left, &mix.right, &mix.reverbSend, &mix.echoSend}) WrapInto(*bus, frames);
  AddEcho(mix, frames);
  AddRoom(mix, frames);
  // Start just ahead of the first downbeat, in the half-beat break.
  return FinishLoop({mix.left, mix.right}, 0.04);
}

}  // namespace soundgen
