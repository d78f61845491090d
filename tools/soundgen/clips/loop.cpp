#include <algorithm>
#include <cmath>

#include "tools/soundgen/clips/clips.h"

namespace soundgen {

Clip FinishLoop(const std::vector<Buffer>& channels, double searchSeconds) {
  Clip clip;
  clip.channels = static_cast<int>(channels.size());
  clip.loops = true;
  if (channels.empty() || channels[0].empty()) return clip;
  size_t n = channels[0].size();
  size_t search = std::min(n - 1, FramesFor(searchSeconds));

  // A start frame is good when it and the frame before it (the clip's last
  // once rotated) are both near zero on every channel.
  size_t best = 0;
  float bestCost = 1e9f;
  for (size_t back = 0; back <= search; ++back) {
    size_t at = (n - back) % n;
    size_t before = (at + n - 1) % n;
    float cost = 0.0f;
    for (const Buffer& ch : channels) cost = std::max({cost, std::fabs(ch[at]), std::fabs(ch[before])});
    if (cost < bestCost) {
      bestCost = cost;
      best = at;
    }
  }
  clip.samples.resize(n * channels.size());
  for (size_t f = 0; f < n; ++f)
    for (size_t c = 0; c < channels.size(); ++c) clip.samples[f * channels.size() + c] = channels[c][(best + f) % n];
  return clip;
}

}  // namespace soundgen
