#pragma once
// LevelHash: how the save file names a completed level, the 16-byte MD5
// digest of the UTF-8 bytes of the level's full name in two halves: `low` is
// digest bytes 0..7 read as a little-endian unsigned integer, `high` bytes
// 8..15. Ordered by `high`, then `low`, both unsigned. Making one hashes the
// name once (a few hundred nanoseconds for a level name).

#include <compare>
#include <cstdint>
#include <string_view>

#include "platform/crypto/crypto.h"

struct LevelHash {
  std::uint64_t low = 0;
  std::uint64_t high = 0;

  static LevelHash FromDigest(const platform::crypto::Md5Digest& digest);
  static LevelHash Of(std::string_view levelName);

  // Negative, zero or positive as this orders before, with or after other.
  int CompareTo(const LevelHash& other) const;

  friend bool operator==(const LevelHash&, const LevelHash&) = default;
  friend std::strong_ordering operator<=>(const LevelHash& a, const LevelHash& b) {
    if (auto order = a.high <=> b.high; order != 0) return order;
    return a.low <=> b.low;
  }
};
