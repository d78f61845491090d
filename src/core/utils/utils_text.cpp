/*
 * Base64 and MD5 helpers that pass the work to the platform's crypto functions and turn a failure
 * into an empty string.
 */
#include "platform/crypto/crypto.h"
#include "platform/fs/fs.h"
#include "src/core/utils/utils.h"

std::string Utils::DecodeBase64(std::string_view encodeStr) {
  std::optional<std::string> bytes = platform::crypto::Base64Decode(encodeStr);
  if (!bytes) {
    Logger::Error("Utils: DecodeBase64: the text is not Base64", Logger::TAG);
    return {};
  }
  return std::move(*bytes);
}

std::string Utils::EncodeBase64(std::string_view content) { return platform::crypto::Base64Encode(content); }

std::string Utils::GetMD5(const std::string& filePath) {
  std::optional<std::string> bytes = platform::fs::ReadFile(filePath);
  // A real digest has 32 digits, so an empty result can only mean that the file was not read.
  return bytes ? platform::crypto::Md5Hex(*bytes) : std::string();
}

std::string Utils::EncodeMd5(std::string_view content) { return platform::crypto::Md5Hex(content); }
