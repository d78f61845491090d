#include <algorithm>
#include <cstring>

#include "engine/render/render.h"

namespace engine {
namespace {

// Frames a block may go unused before it is released (about five seconds at
// 60 frames per second), and a ceiling on live blocks.
constexpr uint64_t UNUSED_FRAMES = 300;
constexpr std::size_t MAX_BLOCKS = 1024;

}  // namespace

gfx::TextTexture RenderSystem::WorldText(std::string_view text, const gfx::TextStyle& style) {
  if (!device_ || text.empty()) return {};
  const std::string key = gfx::TextKey(text, style);
  if (auto it = texts_.find(key); it != texts_.end()) {
    it->second.lastUsed = frames_;
    return it->second.block;
  }
  CachedText entry;
  entry.lastUsed = frames_;
  const gfx::Image block = Fonts().Render(text, style);
  ++stats_.textsRasterised;
  if (!block.Empty()) {
    entry.block.texture = device_->CreateTexture(block, {gfx::TextureFilter::Bilinear, gfx::TextureWrap::Clamp});
    entry.block.size = {block.width, block.height};
  }
  texts_.emplace(key, entry);
  return entry.block;
}

void RenderSystem::EvictTexts() {
  ++frames_;
  const bool due = frames_ % 60 == 0 || texts_.size() > MAX_BLOCKS;
  if (!due || !device_) return;
  // Over the ceiling the older half goes, used or not.
  uint64_t keepFrom = 0;
  if (texts_.size() > MAX_BLOCKS) {
    std::vector<uint64_t> ages;
    ages.reserve(texts_.size());
    for (const auto& [key, entry] : texts_) ages.push_back(entry.lastUsed);
    const auto middle = ages.begin() + std::ptrdiff_t(ages.size() - MAX_BLOCKS / 2);
    std::nth_element(ages.begin(), middle, ages.end());
    keepFrom = *middle;
  }
  for (auto it = texts_.begin(); it != texts_.end();) {
    if (frames_ - it->second.lastUsed > UNUSED_FRAMES || it->second.lastUsed < keepFrom) {
      if (it->second.block.texture) device_->ReleaseTexture(it->second.block.texture);
      it = texts_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine
