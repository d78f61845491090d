#include <algorithm>
#include <cmath>

#include "engine/gfx/device_impl.h"

namespace engine::gfx {
namespace {

// Frames a text block may go unused before its texture is released (about
// five seconds at 60 frames per second), and a ceiling on live blocks.
constexpr std::uint64_t UNUSED_FRAMES = 300;
constexpr std::size_t MAX_BLOCKS = 2048;

}  // namespace

TextTexture Device::Impl::CachedTextAt(std::string_view text, const TextStyle& style, float pixelsPerUnit) {
  if (text.empty()) return {};
  // Alpha is applied when drawing, so a fade does not make a new block per frame.
  TextStyle opaque = style;
  opaque.color.w = 1.0f;
  const std::string key = TextKey(text, opaque, pixelsPerUnit);
  if (auto it = textCache.find(key); it != textCache.end()) {
    const TextureHandle handle = it->second.texture.texture;
    if (!handle || textures.Get(handle.id) != nullptr) {
      it->second.lastUsed = frame;
      return it->second.texture;
    }
    textCache.erase(it);  // its texture was released by hand; make it again
  }
  CachedText entry;
  entry.lastUsed = frame;
  const Image block = fonts.Render(text, opaque, pixelsPerUnit);
  ++stats.textRasterised;
  if (!block.Empty()) {
    // Texts are drawn at the size they were rasterised for: mipmaps would only cost upload time.
    entry.texture.texture = UploadTexture(block, {TextureFilter::Bilinear, TextureWrap::Clamp});
    entry.texture.size = {block.width, block.height};
  }
  textCache.emplace(key, entry);
  return entry.texture;
}

void Device::Impl::EvictText() {
  const bool due = frame % 60 == 0 || textCache.size() > MAX_BLOCKS;
  if (!due) return;
  std::vector<std::uint64_t> ages;
  if (textCache.size() > MAX_BLOCKS) {
    for (const auto& [key, entry] : textCache) ages.push_back(entry.lastUsed);
    std::nth_element(ages.begin(), ages.begin() + std::ptrdiff_t(ages.size() - MAX_BLOCKS / 2), ages.end());
  }
  const std::uint64_t keepFrom = ages.empty() ? 0 : ages[ages.size() - MAX_BLOCKS / 2];
  for (auto it = textCache.begin(); it != textCache.end();) {
    const bool stale = frame - it->second.lastUsed > UNUSED_FRAMES || it->second.lastUsed < keepFrom;
    if (stale) {
      GpuTexture gpu;
      if (textures.Remove(it->second.texture.texture.id, gpu)) glDeleteTextures(1, &gpu.id);
      it = textCache.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine::gfx
