/*
 * Checks EncodeWav from two sides: the header through the independent ParseWav, and the exact
 * sample values by reading the bytes after the header directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tools/soundgen/soundgen.h"
#include "wav_reader.h"

TEST(WavEncoder, WritesAHeaderThatDescribesTheSamples) {
  for (int channels : {1, 2}) {
    soundgen::Clip clip;
    clip.channels = channels;
    // The count is of interleaved samples, so two channels need 882 values for 441 frames.
    clip.samples.assign(static_cast<size_t>(441 * channels), 0.25f);
    WavFile w = ParseWav(soundgen::EncodeWav(clip));
    ASSERT_EQ(w.error, "") << channels;
    EXPECT_EQ(w.format, 1);
    EXPECT_EQ(w.channels, channels);
    EXPECT_EQ(w.rate, soundgen::SAMPLE_RATE);
    EXPECT_EQ(w.bits, 16);
    EXPECT_EQ(w.Frames(), 441u);
  }
}

TEST(WavEncoder, RoundsClampsAndSilencesBadSamples) {
  // Full scale is 32767 on both sides, so -1.0 gives -32767 and not -32768. Infinity becomes
  // silence like NaN; it is not clamped.
  struct Case {
    float in;
    int16_t out;
  } cases[] = {
      {0.0f, 0},
      {0.5f, 16384},  // 16383.5 rounds away from zero
      {-0.5f, -16384},
      {1.0f, 32767},
      {-1.0f, -32767},
      {1.5f, 32767},
      {-7.0f, -32767},
      {std::numeric_limits<float>::quiet_NaN(), 0},
      {std::numeric_limits<float>::infinity(), 0},
  };
  soundgen::Clip clip;
  for (const Case& c : cases) clip.samples.push_back(c.in);
  std::vector<uint8_t> bytes = soundgen::EncodeWav(clip);
  // A 44-byte header and nine 2-byte samples make 62 bytes. This must stop the test on failure,
  // because the reads below are not bounds-checked.
  ASSERT_EQ(bytes.size(), 44 + 2 * std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    auto value = static_cast<int16_t>(ReadLe(bytes, 44 + 2 * i, 2));
    EXPECT_EQ(value, cases[i].out) << "sample " << cases[i].in;
  }
}
