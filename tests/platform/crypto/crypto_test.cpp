#include <gtest/gtest.h>

#include "platform/crypto/crypto.h"

namespace crypto = platform::crypto;

namespace {

std::string EveryByte() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  return bytes;
}

}  // namespace

TEST(Md5, MatchesTheReferenceSuite) {
  struct Case {
    std::string input;
    const char* hex;
  };
  const Case cases[] = {
      // RFC 1321, appendix A.5
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
      // Bytes, not C strings: a NUL is hashed, and every byte value counts.
      {std::string(1, '\0'), "93b885adfe0da089cdf634904fd59f71"},
      {EveryByte(), "e2c865db4162bed963bfaa9ef6ac18f0"},
      // Level names reach the hash as their UTF-8 bytes.
      {"Kẹo ngọt 糖", "2fa5d5c16b7e708475ffa9e62be20a1f"},
  };
  for (const Case& c : cases) EXPECT_EQ(crypto::Md5Hex(c.input), c.hex) << "input of " << c.input.size() << " bytes";
}

TEST(Md5, RawDigestIsTheHexDigits) {
  crypto::Md5Digest digest = crypto::Md5("abc");
  const crypto::Md5Digest expected = {0x90, 0x01, 0x50, 0x98, 0x3c, 0xd2, 0x4f, 0xb0,
                                      0xd6, 0x96, 0x3f, 0x7d, 0x28, 0xe1, 0x7f, 0x72};
  EXPECT_EQ(digest, expected);
}

TEST(Base64, MatchesTheReferenceVectorsBothWays) {
  // RFC 4648, section 10, plus bytes that use "+" and "/".
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\xff\xfe\xfd\0\x01", 5), "//79AAE="},
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(crypto::Base64Encode(bytes), text);
    EXPECT_EQ(crypto::Base64Decode(text), bytes) << text;
  }
}

TEST(Base64, RoundTripsLargeBinaryData) {
  // Longer than one internal chunk, with a length that needs padding at the end.
  std::string bytes;
  for (size_t i = 0; i < 6 * 1024 * 1024 + 1; ++i) bytes.push_back(static_cast<char>(i * 31 + (i >> 12)));
  std::string text = crypto::Base64Encode(bytes);
  EXPECT_EQ(text.size(), (bytes.size() + 2) / 3 * 4);
  EXPECT_EQ(text.substr(text.size() - 2), "==");
  EXPECT_EQ(crypto::Base64Decode(text), bytes);
}

TEST(Base64, SkipsSpacesAndLineBreaks) {
  EXPECT_EQ(crypto::Base64Decode("Zm9v\r\nYmFy\n"), "foobar");
  EXPECT_EQ(crypto::Base64Decode(" Zg== "), "f");
  EXPECT_EQ(crypto::Base64Decode("\t\n"), "");
}

TEST(Base64, RejectsInvalidText) {
  const std::string invalid[] = {
      "Zg",           // not padded
      "Zg=",          // length not a multiple of 4
      "Zm9vYg",       // not padded
      "Zg=a",         // padding before data
      "Z===",         // three padding characters
      "====",         // padding only
      "Zg==Zg==",     // padding inside
      "=Zm9",         // padding first
      "Zm9v!A==",     // outside the alphabet
      "Zm-_",         // the URL-safe alphabet is not this one
      std::string("Zm9\0", 4),  // a NUL is not a space
      "Zm9v\xc3\xa9" "A=",      // non-ASCII
  };
  for (const std::string& text : invalid) EXPECT_EQ(crypto::Base64Decode(text), std::nullopt) << text;
}
