#pragma once
// Hashes and encodings of byte strings: MD5 and Base64.
//
// MD5 here names things (completed levels are stored as the MD5 of their
// names) and checks downloads; it is not a protection against anyone.
// All calls are linear in the input, allocate only their result and are
// safe from any thread.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::crypto {

using Md5Digest = std::array<std::uint8_t, 16>;

// The 16-byte MD5 digest of bytes.
Md5Digest Md5(std::string_view bytes);

// The MD5 digest of bytes as 32 lower-case hexadecimal digits.
std::string Md5Hex(std::string_view bytes);

// Standard Base64 (RFC 4648 alphabet "+/", padded with "=") of bytes, on one line.
std::string Base64Encode(std::string_view bytes);

// The bytes of a standard, padded Base64 text. Spaces, tabs and line breaks
// are skipped (wrapped text from servers decodes); anything else outside the
// alphabet, a length that is not a multiple of 4 or misplaced padding gives
// std::nullopt. The empty text decodes to no bytes.
std::optional<std::string> Base64Decode(std::string_view text);

}  // namespace platform::crypto
