/*
 * Converts between encoded picture files and the tightly packed RGBA8 pixels of Image, using the
 * stb libraries. Both directions check their input before stb sees it, and failures are logged and
 * returned as an empty optional or false.
 */
#include "engine/gfx/gfx.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "platform/log/log.h"

namespace engine::gfx {

glm::u8vec4 Image::At(int x, int y) const {
  // Widening before multiplying keeps large images from overflowing int. At width 4, pixel (1, 2)
  // starts at byte (2 * 4 + 1) * 4 = 36.
  const std::uint8_t* p = &pixels[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
  return {p[0], p[1], p[2], p[3]};
}

std::optional<Image> DecodeImage(std::span<const std::uint8_t> fileBytes, std::string_view name) {
  // stb takes the length as an int, so a larger size would be cut by the cast below.
  if (fileBytes.empty() || fileBytes.size() > std::size_t(INT_MAX)) {
    platform::log::Warning("Gfx: cannot decode image '" + std::string(name) + "': " +
                           (fileBytes.empty() ? "no bytes" : "too large"));
    return std::nullopt;
  }
  int width = 0, height = 0, channels = 0;
  // The final 4 forces RGBA output whatever the file stores; channels receives the file's own
  // count, so it must not be used to size the copy.
  stbi_uc* data = stbi_load_from_memory(fileBytes.data(), int(fileBytes.size()), &width, &height, &channels, 4);
  if (data == nullptr) {
    const char* reason = stbi_failure_reason();
    platform::log::Warning("Gfx: cannot decode image '" + std::string(name) + "': " +
                           (reason != nullptr ? reason : "unknown format"));
    return std::nullopt;
  }
  Image image;
  image.width = width;
  image.height = height;
  image.pixels.assign(data, data + std::size_t(width) * std::size_t(height) * 4);
  stbi_image_free(data);
  return image;
}

bool WritePng(const Image& image, const std::string& path) {
  // stb reads width * height * 4 bytes on trust, so a shorter pixel vector has to be refused here.
  if (image.Empty() || image.pixels.size() < std::size_t(image.width) * std::size_t(image.height) * 4) {
    platform::log::Warning("Gfx: cannot write PNG '" + path + "': empty image");
    return false;
  }
  if (stbi_write_png(path.c_str(), image.width, image.height, 4, image.pixels.data(), image.width * 4) == 0) {
    platform::log::Warning("Gfx: cannot write PNG '" + path + "': " + std::strerror(errno));
    return false;
  }
  return true;
}

}  // namespace engine::gfx
