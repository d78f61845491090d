#pragma once
// One synthesiser per sound (or per family of variants). Each returns the raw
// clip with finished edges; loudness is matched afterwards, so levels inside
// a clip only matter relative to each other.

#include "tools/soundgen/synth/dsp.h"

namespace soundgen {

Clip SonicBrand(Rng& rng);
Clip BackgroundMusic(Rng& rng);
Clip CompletedCheer(Rng& rng);
Clip CompletedThump(Rng& rng);
Clip Win(Rng& rng);
Clip Lose(Rng& rng);
Clip UiAccept(Rng& rng);
Clip UiBack(Rng& rng);
Clip UiReset(Rng& rng);
Clip WhoopSmall(Rng& rng, int variant);     // variants 0..3
Clip ImpactSoft(Rng& rng);
Clip ImpactHard(Rng& rng, int variant);     // variants 0..2
Clip SpringBounce(Rng& rng);
Clip ImpactSquishy(Rng& rng, int variant);  // variants 0..2
Clip CollectItem(Rng& rng, int variant);    // variants 0..3
Clip WaterPourLoop(Rng& rng);
Clip TattooGunLoop(Rng& rng);
Clip Punch(Rng& rng);
Clip PopBubble(Rng& rng);
Clip KnifeSlice(Rng& rng);
Clip DonutDown(Rng& rng);
Clip DonutUp(Rng& rng);
Clip IcePour(Rng& rng, int variant);        // variants 0..1
Clip ToiletEat(Rng& rng);

// Joins channels of a repeating clip into one interleaved clip, starting it
// at the quietest sample within `searchSeconds` before its nominal start, so
// playing it from the top begins (and its last sample ends) near zero. The
// rotation keeps the loop seamless.
Clip FinishLoop(const std::vector<Buffer>& channels, double searchSeconds);

}  // namespace soundgen
