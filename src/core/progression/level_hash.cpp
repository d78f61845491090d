/*
 * Builds the save file's level keys by cutting an MD5 digest into two integers, and turns their
 * ordering into an int.
 */
#include "src/core/progression/level_hash.h"

namespace {

std::uint64_t LittleEndian(const platform::crypto::Md5Digest& digest, int offset) {
  std::uint64_t value = 0;
  // Byte 7 goes in first and is shifted furthest, so byte 0 ends lowest.
  for (int i = 7; i >= 0; --i) value = value << 8 | digest[static_cast<size_t>(offset + i)];
  return value;
}

}  // namespace

LevelHash LevelHash::FromDigest(const platform::crypto::Md5Digest& digest) {
  return {LittleEndian(digest, 0), LittleEndian(digest, 8)};
}

LevelHash LevelHash::Of(std::string_view levelName) { return FromDigest(platform::crypto::Md5(levelName)); }

int LevelHash::CompareTo(const LevelHash& other) const {
  auto order = *this <=> other;
  return order < 0 ? -1 : order > 0 ? 1 : 0;
}
