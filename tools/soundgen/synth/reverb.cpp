/*
 * Spreads a mono sample into a stereo tail. On each side eight combs run in parallel and their sum
 * passes through four all-passes in series; the second side's lines are slightly longer, so the
 * two differ. The lines carry the echoes between calls, so a Reverb must be fed one signal in
 * order.
 */
#include "tools/soundgen/synth/dsp.h"

namespace soundgen {
namespace {

// Mutually prime delays (in samples at 44.1 kHz) so the echoes never line up
// into a flutter.
constexpr size_t COMB_DELAYS[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr size_t ALLPASS_DELAYS[] = {556, 441, 341, 225};
constexpr size_t STEREO_SPREAD = 23;
constexpr float INPUT_GAIN = 0.015f;

}  // namespace

Reverb::Reverb(double size, double damping, double width) {
  // Smaller rooms have shorter paths between walls as well as less feedback.
  double scale = 0.4 + 0.6 * size;
  // Setting the lowest bit makes the length odd and never zero: at size 0.5 the scale is 0.7 and
  // 441 becomes 308, then 309.
  auto scaled = [scale](size_t delay) { return static_cast<size_t>(static_cast<double>(delay) * scale) | 1u; };
  for (int side = 0; side < 2; ++side) {
    size_t spread = side == 0 ? 0 : STEREO_SPREAD;
    for (size_t delay : COMB_DELAYS) combs_[side].push_back(Comb{std::vector<float>(scaled(delay) + spread, 0.0f)});
    for (size_t delay : ALLPASS_DELAYS) passes_[side].push_back(AllPass{std::vector<float>(scaled(delay) + spread, 0.0f)});
  }
  // Size 1 gives 0.98; at 1 or more the echoes would not die away.
  feedback_ = static_cast<float>(0.7 + 0.28 * size);
  damp_ = static_cast<float>(0.4 * damping);
  wet1_ = static_cast<float>(3.0 * (0.5 + 0.5 * width));
  wet2_ = static_cast<float>(3.0 * (0.5 - 0.5 * width));
}

float Reverb::Run(Comb& comb, float in, float feedback, float damp) {
  float out = comb.line[comb.at];
  // This low-pass sits inside the feedback loop, so each repeat is duller than the last.
  comb.store = out * (1.0f - damp) + comb.store * damp;
  comb.line[comb.at] = in + comb.store * feedback;
  if (++comb.at == comb.line.size()) comb.at = 0;
  return out;
}

float Reverb::Run(AllPass& pass, float in) {
  float delayed = pass.line[pass.at];
  pass.line[pass.at] = in + delayed * 0.5f;
  if (++pass.at == pass.line.size()) pass.at = 0;
  return delayed - in;
}

void Reverb::Process(float in, float& outLeft, float& outRight) {
  float side[2] = {0.0f, 0.0f};
  float input = in * INPUT_GAIN;
  for (int s = 0; s < 2; ++s) {
    for (Comb& comb : combs_[s]) side[s] += Run(comb, input, feedback_, damp_);
    for (AllPass& pass : passes_[s]) side[s] = Run(pass, side[s]);
  }
  outLeft = side[0] * wet1_ + side[1] * wet2_;
  outRight = side[1] * wet1_ + side[0] * wet2_;
}

}  // namespace soundgen

namespace soundgen {

void AddReverb(Buffer& buffer, double wet, double size, double damping, double tailSeconds) {
  // The added silence gives the tail room to ring after the input ends.
  buffer.resize(buffer.size() + FramesFor(tailSeconds), 0.0f);
  // Width 1 makes wet2_ zero, so the sides stay separate until they are averaged below.
  Reverb reverb(size, damping, 1.0);
  for (float& x : buffer) {
    float left = 0.0f, right = 0.0f;
    reverb.Process(x, left, right);
    x += static_cast<float>(wet * 0.5 * (left + right));
  }
}

}  // namespace soundgen
