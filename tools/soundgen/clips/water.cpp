// Pouring water, as a seamless loop: a band of rushing noise that swells and
// gurgles, sprinkled densely with rising bubble "plinks". Every modulation
// completes whole cycles over the loop and every filter runs circularly, so
// the end flows into the start.

#include <cmath>

#include "tools/soundgen/clips/clips.h"
#include "tools/soundgen/synth/instruments.h"

namespace soundgen {
namespace {

constexpr double LOOP_SECONDS = 4.0;

// An irregular wobble made of sines that each repeat a whole number of times
// per loop, so it never repeats within the loop but always at its end.
double LoopWobble(double t, const double (&phases)[3], int first, int step) {
  double w = 0.0;
  for (int k = 0; k < 3; ++k) w += std::sin(TWO_PI * (first + step * k) * t / LOOP_SECONDS + phases[k]) / (k + 1);
  return w / 1.83;
}

}  // namespace

Clip WaterPourLoop(Rng& rng) {
  size_t n = FramesFor(LOOP_SECONDS);
  Buffer white(n), pink(n);
  for (float& x : white) x = static_cast<float>(rng.Bipolar());
  PinkNoise colour;
  pink = white;
  ProcessCircular(pink, [&](float x) { return colour.Shape(x) * 2.5f; });

  Buffer stream = pink, glug = pink, splash = white;
  Svf streamFilter(1100.0, 0.8), glugFilter(500.0, 1.2), splashFilter(4500.0, 0.7);
  ProcessCircular(stream, [&](float x) { return streamFilter.Band(x); });
  ProcessCircular(glug, [&](float x) { return glugFilter.Low(x); });
  ProcessCircular(splash, [&](float x) { return splashFilter.High(x); });

  double phasesA[3], phasesB[3], phasesC[3];
  for (auto* phases : {&phasesA, &phasesB, &phasesC})
    for (double& p : *phases) p = rng.Range(0.0, TWO_PI);
  Buffer out(n, 0.0f);
  for (size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) * DT;
    double swell = 0.75 + 0.25 * LoopWobble(t, phasesA, 3, 4);
    double fizz = 0.6 + 0.4 * LoopWobble(t, phasesB, 5, 4);
    double gurgle = 0.6 + 0.4 * LoopWobble(t, phasesC, 17, 6);  // five to seven glugs a second
    out[i] = static_cast<float>(0.45 * swell * stream[i] + 0.25 * gurgle * glug[i] + 0.12 * fizz * splash[i]);
  }

  // Bubbles ring past the loop end; WrapInto carries them over to the start.
  for (int k = 0; k < 560; ++k) {
    double hz = rng.LogRange(500.0, 3200.0);
    double tau = 0.004 + 0.016 * (500.0 / hz) + rng.Range(0.0, 0.004);
    float level = static_cast<float>(0.06 + 0.3 * std::pow(rng.Uniform(), 3.0));
    MixAt(out, Bubble(hz, rng.Range(0.3, 0.9), tau), rng.Range(0.0, LOOP_SECONDS), level);
  }
  WrapInto(out, n);
  return FinishLoop({out}, LOOP_SECONDS);
}

}  // namespace soundgen
