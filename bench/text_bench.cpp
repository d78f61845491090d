// Cost of laying out and rasterising one label-sized text with the font
// library (no device): plain, with a fallback face for characters the font
// lacks, and with an outline. Arg 0 measures, 1 rasterises.

#include <benchmark/benchmark.h>

#include "engine/gfx/gfx.h"

namespace {

using namespace engine::gfx;

enum class Extra { None, Fallback, Outline };

void BM_TextLabel(benchmark::State& state, Extra extra) {
  FontLibrary fonts;
  TextStyle style;
  style.font = {FindSystemFont("DejaVuSans.ttf"), 0};
  style.size = 48;
  style.wrapWidth = 900;
  std::string text = "You're smarter than <size=64>36%</size> of players!";
  if (extra == Extra::Fallback) {
    style.fallbacks.push_back({FindSystemFont("NotoSansCJK-Regular.ttc"), 0});
    text = "Chef \xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF is smarter than <size=64>36%</size> of players!";
  } else if (extra == Extra::Outline) {
    style.outlineWidth = 6;
  }
  if (style.font.path.empty() || (extra == Extra::Fallback && style.fallbacks[0].path.empty())) {
    state.SkipWithError("the fonts are not installed");
    return;
  }
  const bool render = state.range(0) == 1;
  for (auto _ : state) {
    if (render) {
      benchmark::DoNotOptimize(fonts.Render(text, style));
    } else {
      benchmark::DoNotOptimize(fonts.Measure(text, style));
    }
  }
}

}  // namespace

BENCHMARK_CAPTURE(BM_TextLabel, plain, Extra::None)->Arg(0)->Arg(1);
BENCHMARK_CAPTURE(BM_TextLabel, fallback, Extra::Fallback)->Arg(0)->Arg(1);
BENCHMARK_CAPTURE(BM_TextLabel, outline, Extra::Outline)->Arg(0)->Arg(1);
