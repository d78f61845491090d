/*
 * Turns WAV bytes into a WavFile, reporting trouble through its error text instead of throwing.
 * Bytes come from an encoder in memory or from disk through ReadBytes, and both go through
 * ParseWav in the same way. Sizes are checked before the bytes they cover are read, because the
 * low-level ReadLe does no bounds check of its own.
 */
#pragma once
// A strict reader for the WAV files the synthesiser writes, independent of
// its encoder: walks the RIFF chunks and checks every size it relies on.

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// After a failed parse the fields read before the fault keep their values, so test error before
// using the rest.
struct WavFile {
  std::string error;  // empty when the file parsed
  int format = 0, channels = 0, rate = 0, bits = 0, blockAlign = 0;
  std::vector<float> samples;  // interleaved, int16 / 32768

  size_t Frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
  double Seconds() const { return rate > 0 ? static_cast<double>(Frames()) / rate : 0.0; }
};

// Reads from the highest byte down, so 44 AC 00 00 becomes 0xAC44, which is 44100. The caller must
// ensure that at + bytes stays within b and that bytes is at most 4.
inline uint32_t ReadLe(const std::vector<uint8_t>& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[at + static_cast<size_t>(i)];
  return v;
}

inline WavFile ParseWav(const std::vector<uint8_t>& b) {
  WavFile w;
  if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
      std::string(b.begin() + 8, b.begin() + 12) != "WAVE") {
    w.error = "not a RIFF/WAVE file";
    return w;
  }
  // The RIFF size leaves out the first 8 bytes of the file: a file of 926 bytes stores 918.
  if (ReadLe(b, 4, 4) + 8 != b.size()) {
    w.error = "RIFF size does not match the file size";
    return w;
  }
  bool haveFormat = false, haveData = false;
  for (size_t at = 12; at + 8 <= b.size();) {
    std::string id(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4);
    size_t size = ReadLe(b, at + 4, 4);
    size_t body = at + 8;
    if (body + size > b.size()) {
      w.error = "chunk '" + id + "' runs past the end";
      return w;
    }
    // Extra bytes after the first 16 are skipped; a shorter fmt chunk is passed over and ends in
    // an error later.
    if (id == "fmt " && size >= 16) {
      w.format = static_cast<int>(ReadLe(b, body, 2));
      w.channels = static_cast<int>(ReadLe(b, body + 2, 2));
      w.rate = static_cast<int>(ReadLe(b, body + 4, 4));
      uint32_t byteRate = ReadLe(b, body + 8, 4);
      w.blockAlign = static_cast<int>(ReadLe(b, body + 12, 2));
      w.bits = static_cast<int>(ReadLe(b, body + 14, 2));
      // Stereo at 16 bits needs a block align of 4, and at 44100 Hz a byte rate of 176400.
      if (w.blockAlign != w.channels * w.bits / 8 || byteRate != static_cast<uint32_t>(w.rate * w.blockAlign)) {
        w.error = "inconsistent byte rate or block align";
        return w;
      }
      haveFormat = true;
    } else if (id == "data") {
      if (!haveFormat || w.bits != 16 || size % static_cast<size_t>(w.blockAlign) != 0) {
        w.error = "data chunk without a 16-bit format or with a partial frame";
        return w;
      }
      // The cast to int16_t restores the sign: 0x8000 becomes -32768 and so -1.0, while 0x4000
      // becomes 0.5.
      for (size_t i = 0; i < size; i += 2)
        w.samples.push_back(static_cast<int16_t>(ReadLe(b, body + i, 2)) / 32768.0f);
      haveData = true;
    }
    // Chunks start at even offsets, so a body of 5 bytes is followed by one pad byte that its size
    // does not count.
    at = body + size + (size & 1);
  }
  if (!haveFormat || !haveData) w.error = "missing fmt or data chunk";
  return w;
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  // A file that cannot be opened yields an empty vector, which ParseWav then rejects as not
  // RIFF/WAVE.
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The sounds folder of the packaged assets: $DOODLEWICK_ASSETS, else the
// assets folder of the build that compiled this test.
inline std::string SoundsFolder() {
  // A variable that is set but empty counts as unset.
  const char* assets = std::getenv("DOODLEWICK_ASSETS");
  return (assets && *assets ? std::string(assets) : std::string(DW_BUILD_ASSETS)) + "/sounds";
}
