#include <openssl/evp.h>

#include <algorithm>

#include "platform/crypto/crypto.h"

namespace platform::crypto {
namespace {

// The OpenSSL block calls take an int length; large inputs go through in
// chunks that keep whole 3-byte groups (encoding) or 4-char groups (decoding).
constexpr size_t ENCODE_CHUNK = 3 * (1u << 20);
constexpr size_t DECODE_CHUNK = 4 * (1u << 20);

bool IsAlphabet(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

bool IsSkippedSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Strict check of the padded form, done here because EVP_DecodeBlock takes
// "=" as zero bits anywhere ("Q=I=" decodes) and refuses inner line breaks.
std::optional<std::string> Canonical(std::string_view text) {
  std::string clean;
  clean.reserve(text.size());
  for (char c : text)
    if (!IsSkippedSpace(c)) clean.push_back(c);
  if (clean.size() % 4 != 0) return std::nullopt;
  size_t padding = 0;
  if (!clean.empty() && clean.back() == '=') padding = clean[clean.size() - 2] == '=' ? 2 : 1;
  size_t dataEnd = clean.size() - padding;
  for (size_t i = 0; i < dataEnd; ++i)
    if (!IsAlphabet(clean[i])) return std::nullopt;
  return clean;
}

}  // namespace

std::string Base64Encode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t at = 0; at < bytes.size(); at += ENCODE_CHUNK) {
    size_t n = std::min(ENCODE_CHUNK, bytes.size() - at);
    size_t before = out.size();
    out.resize(before + (n + 2) / 3 * 4 + 1);  // EVP_EncodeBlock writes a closing NUL
    int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data() + before),
                                  reinterpret_cast<const unsigned char*>(bytes.data() + at), static_cast<int>(n));
    out.resize(before + static_cast<size_t>(written));
  }
  return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
  std::optional<std::string> clean = Canonical(text);
  if (!clean) return std::nullopt;
  std::string out;
  out.reserve(clean->size() / 4 * 3);
  for (size_t at = 0; at < clean->size(); at += DECODE_CHUNK) {
    size_t n = std::min(DECODE_CHUNK, clean->size() - at);
    size_t before = out.size();
    out.resize(before + n / 4 * 3);
    int written = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data() + before),
                                  reinterpret_cast<const unsigned char*>(clean->data() + at), static_cast<int>(n));
    if (written < 0) return std::nullopt;
    // EVP_DecodeBlock counts padding as zero bytes: its length is always a
    // multiple of 3. Only the last chunk can hold padding.
    size_t padding = 0;
    if (at + n == clean->size()) padding = static_cast<size_t>(std::count(clean->end() - 2, clean->end(), '='));
    out.resize(before + static_cast<size_t>(written) - padding);
  }
  return out;
}

}  // namespace platform::crypto
