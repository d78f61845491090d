/*
 * Makes random version 4 UUIDs as lower-case text and checks whether a text has that layout.
 */
#include <array>
#include <cstdint>
#include <random>

#include "platform/sdk/sdk.h"

namespace platform::sdk {

std::string RandomUuidV4() {
  // std::random_device reads the kernel's random source on Linux.
  std::random_device source;
  std::array<std::uint8_t, 16> bytes{};
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    std::uint32_t word = source();
    // Lowest byte first: the word 0x44332211 fills 11, 22, 33, 44.
    for (std::size_t k = 0; k < 4; ++k) bytes[i + k] = static_cast<std::uint8_t>(word >> (8 * k));
  }
  // Keeps the low four bits: 0xAB becomes 0x4B.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40);  // version 4
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Counted in bytes, two digits each, which gives groups of 8-4-4-4-12.
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += DIGITS[bytes[i] >> 4];
    text += DIGITS[bytes[i] & 0x0f];
  }
  return text;
}

// Upper-case digits are refused; version and variant are not looked at.
bool IsUuidText(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace platform::sdk
