/*
 * Computes MD5 with OpenSSL's one-shot digest call and writes it as hexadecimal text. A failure is
 * logged and yields sixteen zero bytes, so Md5Hex then returns 32 zeros, and callers must not take
 * a result as proof of success.
 */
#include <openssl/err.h>
#include <openssl/evp.h>

#include "platform/crypto/crypto.h"
#include "platform/log/log.h"

namespace platform::crypto {

Md5Digest Md5(std::string_view bytes) {
  Md5Digest digest{};
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_md5(), nullptr) != 1 ||
      length != digest.size()) {
    // Only a library built without MD5 (a FIPS-only configuration) gets here.
    char reason[256];
    ERR_error_string_n(ERR_get_error(), reason, sizeof reason);
    log::Error(std::string("Crypto: MD5 failed: ") + reason);
    return Md5Digest{};
  }
  return digest;
}

std::string Md5Hex(std::string_view bytes) {
  static constexpr char HEX[] = "0123456789abcdef";
  Md5Digest digest = Md5(bytes);
  std::string hex;
  hex.reserve(digest.size() * 2);
  for (std::uint8_t byte : digest) {
    // The high half comes first: 0x4f gives "4", then "f".
    hex.push_back(HEX[byte >> 4]);
    hex.push_back(HEX[byte & 0x0f]);
  }
  return hex;
}

}  // namespace platform::crypto
