// Ice cubes tumbling into a glass: a clatter of short, bright, inharmonic
// clinks, thinning out, with the glass ringing under the harder ones.

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/soundgen/clips/clips.h"
#include "tools/soundgen/synth/instruments.h"

namespace soundgen {

Clip IcePour(Rng& rng, int variant) {
  struct Pour {
    int clinks;
    double spread;  // seconds over which the cubes arrive
    double glassHz;
  };
  static const Pour POURS[] = {{26, 1.0, 1250.0}, {34, 1.3, 1480.0}};
  const Pour& pour = POURS[variant == 1 ? 1 : 0];

  std::vector<double> times;
  for (int k = 0; k < pour.clinks; ++k) times.push_back(0.005 + pour.spread * std::pow(rng.Uniform(), 1.8));
  std::sort(times.begin(), times.end());

  Buffer out;
  for (size_t k = 0; k < times.size(); ++k) {
    double t = times[k];
    // Early cubes fall harder; the last ones just settle.
    double level = rng.Range(0.35, 1.0) * (1.0 - 0.6 * t / pour.spread);
    double hz = rng.LogRange(1700.0, 4200.0);
    std::vector<Mode> clink = {{1.0, 1.0, 0.05 * rng.Range(0.6, 1.4)},
                               {1.63 * rng.Range(0.97, 1.03), 0.6, 0.03 * rng.Range(0.6, 1.4)},
                               {2.31 * rng.Range(0.97, 1.03), 0.4, 0.02},
                               {3.07 * rng.Range(0.97, 1.03), 0.25, 0.012}};
    MixAt(out, Struck(hz, clink), t, static_cast<float>(0.5 * level));
    MixAt(out, NoiseBurst(rng, 0.0015, 3000.0, 14000.0), t, static_cast<float>(0.25 * level));
    if (rng.Uniform() < 0.4)
      MixAt(out, Struck(pour.glassHz, {{1.0, 0.1, 0.18}, {2.32, 0.07, 0.14}, {4.25, 0.05, 0.1}}), t,
            static_cast<float>(level));
    if (k < 3) MixAt(out, Thump(260.0, 180.0, 0.01, 0.025), t, static_cast<float>(0.3 * level));
  }
  AddReverb(out, 0.12, 0.4, 0.5, 0.3);
  return FinishOneShot(std::move(out), 0.05);
}

}  // namespace soundgen
