// Checks the clips this build packaged, as the game will load them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tools/soundgen/soundgen.h"
#include "wav_reader.h"

namespace {

// Decides which rules a clip is held to: channel count, length, and how its ends behave. MUSIC is
// tested for a clean seam just as LOOP is, while EFFECT must fade to silence.
enum class Use { MUSIC, LOOP, EFFECT };

// The name serves as the file name without its extension and as the key of the loaded clips.
struct SoundId {
  const char* name;
  Use use;
};

// The sound ids in value order, 0..34.
const SoundId SOUND_IDS[] = {
    {"SFX_SONIC_BRAND", Use::EFFECT},      {"BGM_MUSIC", Use::MUSIC},
    {"SFX_COMPLETED_CHEER", Use::EFFECT},  {"SFX_COMPLETED_THUMP", Use::EFFECT},
    {"SFX_WIN", Use::EFFECT},              {"SFX_LOSE", Use::EFFECT},
    {"SFX_UI_ACCEPT", Use::EFFECT},        {"SFX_UI_BACK", Use::EFFECT},
    {"SFX_UI_RESET", Use::EFFECT},         {"SFX_WHOOP_SMALL_1", Use::EFFECT},
    {"SFX_WHOOP_SMALL_2", Use::EFFECT},    {"SFX_WHOOP_SMALL_3", Use::EFFECT},
    {"SFX_WHOOP_SMALL_4", Use::EFFECT},    {"SFX_IMPACT_SOFT_1", Use::EFFECT},
    {"SFX_IMPACT_HARD_1", Use::EFFECT},    {"SFX_IMPACT_HARD_2", Use::EFFECT},
    {"SFX_IMPACT_HARD_3", Use::EFFECT},    {"SFX_SPRING_BOUNCE", Use::EFFECT},
    {"SFX_IMPACT_SQUISHY_1", Use::EFFECT}, {"SFX_IMPACT_SQUISHY_2", Use::EFFECT},
    {"SFX_IMPACT_SQUISHY_3", Use::EFFECT}, {"SFX_COLLECT_ITEM_1", Use::EFFECT},
    {"SFX_COLLECT_ITEM_2", Use::EFFECT},   {"SFX_COLLECT_ITEM_3", Use::EFFECT},
    {"SFX_COLLECT_ITEM_4", Use::EFFECT},   {"AMB_WATER_POUR", Use::LOOP},
    {"AMB_TATTOO_GUN_LOOP", Use::LOOP},    {"SFX_IMPACT_PUNCH_1", Use::EFFECT},
    {"SFX_POP_BUBBLE_1", Use::EFFECT},     {"SFX_KNIFE_SLICE_1", Use::EFFECT},
    {"SFX_DONUT_DOWN_1", Use::EFFECT},     {"SFX_DONUT_UP_1", Use::EFFECT},
    {"SFX_ICE_POUR_1", Use::EFFECT},       {"SFX_ICE_POUR_2", Use::EFFECT},
    {"SFX_TOILET_EAT_1", Use::EFFECT},
};

// The floor keeps silence from asking for the logarithm of zero: 0 becomes -240 dB, and 0.5 is
// about -6 dB.
double Db(double amplitude) { return 20.0 * std::log10(std::max(amplitude, 1e-12)); }

// RMS in dBFS of `frames` frames from `start`, wrapping around the clip end.
double WindowRmsDb(const WavFile& w, long start, size_t frames) {
  // Signed, so that a start before the first frame can be wrapped.
  auto n = static_cast<long>(w.Frames());
  double sum = 0.0;
  for (size_t i = 0; i < frames; ++i) {
    // The remainder of a negative number is negative in C++, hence the second step. With 44100
    // frames, -441 stays -441, then becomes 43659.
    long f = ((start + static_cast<long>(i)) % n + n) % n;
    for (int c = 0; c < w.channels; ++c) {
      // Samples are interleaved, so a frame's channels lie next to each other.
      double x = w.samples[static_cast<size_t>(f) * static_cast<size_t>(w.channels) + static_cast<size_t>(c)];
      sum += x * x;
    }
  }
  // A mean of squares takes a factor of 10, not 20. The floor of 1e-24 is the square of the one in
  // Db and gives the same -240 dB.
  return 10.0 * std::log10(std::max(sum / static_cast<double>(frames * static_cast<size_t>(w.channels)), 1e-24));
}

class GeneratedClips : public ::testing::Test {
 protected:
  // Runs once for the whole suite, so the tests share the parsed clips and must not change them.
  static void SetUpTestSuite() {
    for (const SoundId& id : SOUND_IDS) files_[id.name] = ParseWav(ReadBytes(SoundsFolder() + "/" + id.name + ".wav"));
  }
  // Every test reads the files; none runs on a clip that failed to load.
  void SetUp() override {
    for (const SoundId& id : SOUND_IDS) ASSERT_EQ(files_[id.name].error, "") << id.name << " in " << SoundsFolder();
  }
  // Looking up an unknown name would insert an empty clip, so names must come from SOUND_IDS.
  static const WavFile& File(const char* name) { return files_[name]; }

  static std::map<std::string, WavFile> files_;
};

std::map<std::string, WavFile> GeneratedClips::files_;

}  // namespace

// Has a suite name of its own because it uses no fixture, and GoogleTest does not allow TEST and
// TEST_F to share one.
TEST(GeneratedClipList, NamesEveryClipFileInSoundIdOrder) {
  std::ifstream in(SoundsFolder() + "/clips.json");
  ASSERT_TRUE(in) << "no clips.json in " << SoundsFolder();
  // With exceptions turned off, broken JSON gives a discarded value, which is not an array and so
  // fails the next assertion.
  nlohmann::json list = nlohmann::json::parse(in, nullptr, false);
  ASSERT_TRUE(list.is_array());
  ASSERT_EQ(list.size(), std::size(SOUND_IDS));
  for (size_t i = 0; i < list.size(); ++i) {
    ASSERT_TRUE(list[i].is_string()) << "entry " << i;
    // Order matters as well as content: entry i must name the clip whose sound id has the value i.
    EXPECT_EQ(list[i].get<std::string>(), std::string(SOUND_IDS[i].name) + ".wav") << "entry " << i;
  }
}

TEST_F(GeneratedClips, AreValidPcmWavMonoForEffectsStereoForTheMusic) {
  for (const SoundId& id : SOUND_IDS) {
    const WavFile& w = File(id.name);
    // Format 1 is uncompressed PCM in a WAV header.
    EXPECT_EQ(w.format, 1) << id.name;
    EXPECT_EQ(w.bits, 16) << id.name;
    EXPECT_EQ(w.rate, 44100) << id.name;
    EXPECT_EQ(w.channels, id.use == Use::MUSIC ? 2 : 1) << id.name;
  }
}

TEST_F(GeneratedClips, LastAsLongAsTheirUseNeeds) {
  struct Range {
    double min, max;
  };
  const std::map<Use, Range> RANGES = {{Use::MUSIC, {30.0, 120.0}}, {Use::LOOP, {1.0, 10.0}}, {Use::EFFECT, {0.1, 4.0}}};
  for (const SoundId& id : SOUND_IDS) {
    double seconds = File(id.name).Seconds();
    EXPECT_GE(seconds, RANGES.at(id.use).min) << id.name;
    EXPECT_LE(seconds, RANGES.at(id.use).max) << id.name;
  }
}

TEST_F(GeneratedClips, NeverReachFullScale) {
  for (const SoundId& id : SOUND_IDS) {
    float peak = 0.0f;
    // Looks at the samples of all channels together, so the louder side of the music sets its
    // peak.
    for (float x : File(id.name).samples) peak = std::max(peak, std::fabs(x));
    EXPECT_LE(Db(peak), soundgen::PEAK_LIMIT_DB + 0.01) << id.name;
  }
}

TEST_F(GeneratedClips, ShareOneLoudness) {
  // The starting values are the wrong way round so that the first clip replaces both.
  double quietest = 0.0, loudest = -200.0;
  for (const SoundId& id : SOUND_IDS) {
    const WavFile& w = File(id.name);
    double rms = soundgen::ActiveRmsDb(w.samples, w.channels);
    EXPECT_NEAR(rms, soundgen::TARGET_RMS_DB, 1.0) << id.name;
    quietest = std::min(quietest, rms);
    loudest = std::max(loudest, rms);
  }
  // Stricter than the check on each clip: levels 0.9 dB above and 0.9 dB below the target both
  // pass there, but lie 1.8 dB apart.
  EXPECT_LE(loudest - quietest, 1.5);
}

TEST_F(GeneratedClips, StartAndEndAtSilence) {
  // One-shots fade to exact zero; loops start at a chosen near-zero frame.
  for (const SoundId& id : SOUND_IDS) {
    const WavFile& w = File(id.name);
    // For one-shots this is a single 16-bit step, about 0.00003; the looping clips are allowed up
    // to 0.01.
    double limit = id.use == Use::EFFECT ? 1.0 / 32768.0 : 0.01;
    for (int c = 0; c < w.channels; ++c) {
      EXPECT_LE(std::fabs(w.samples[static_cast<size_t>(c)]), limit) << id.name << " first sample";
      // Counts back from the end by channel: in stereo, c = 0 gives the second to last sample and
      // c = 1 the last.
      EXPECT_LE(std::fabs(w.samples[w.samples.size() - static_cast<size_t>(w.channels - c)]), limit)
          << id.name << " last sample";
    }
  }
}

TEST_F(GeneratedClips, OneShotsRampInAndOut) {
  // A clip that jumped straight to its level would click; within a quarter
  // of a millisecond of either edge a one-shot stays far below its peaks.
  for (const SoundId& id : SOUND_IDS) {
    if (id.use != Use::EFFECT) continue;
    const auto& s = File(id.name).samples;
    // Eleven samples at 44100 Hz are the quarter millisecond. One-shots are mono, so a sample is a
    // frame.
    for (size_t i = 0; i < 11 && i < s.size(); ++i) {
      EXPECT_LE(std::fabs(s[i]), 0.25) << id.name << " sample " << i;
      EXPECT_LE(std::fabs(s[s.size() - 1 - i]), 0.25) << id.name << " sample " << i << " from the end";
    }
  }
}

TEST_F(GeneratedClips, LoopsJoinWithoutAStepOrADip) {
  for (const SoundId& id : SOUND_IDS) {
    if (id.use == Use::EFFECT) continue;
    const WavFile& w = File(id.name);
    auto ch = static_cast<size_t>(w.channels);
    size_t frames = w.Frames();
    // The jump from the last frame to the first is no bigger than what the
    // clip does between most neighbouring frames anywhere else.
    std::vector<float> steps;
    // Differences are taken within one channel, never between left and right.
    for (size_t f = 1; f < frames; ++f)
      for (size_t c = 0; c < ch; ++c) steps.push_back(std::fabs(w.samples[f * ch + c] - w.samples[(f - 1) * ch + c]));
    // Finds the 99th percentile without a full sort: of 1000 steps, the one at index 990. Using
    // the largest step instead would let one sharp transient excuse a click at the seam.
    std::nth_element(steps.begin(), steps.begin() + static_cast<long>(steps.size() * 99 / 100), steps.end());
    float typical = steps[steps.size() * 99 / 100];
    for (size_t c = 0; c < ch; ++c)
      EXPECT_LE(std::fabs(w.samples[c] - w.samples[(frames - 1) * ch + c]), typical) << id.name;
    // No fade at the seam: the 20 ms across it are about as loud as the 20 ms
    // just before it.
    double across = WindowRmsDb(w, -441, 882);
    // At 44100 Hz, 882 frames last 20 ms. The window across the seam takes 441 frames from each
    // side, and this one ends exactly where that one begins.
    double before = WindowRmsDb(w, -1323, 882);
    // Six decibels is about half the amplitude, so normal variation passes but a fade at the seam
    // does not.
    EXPECT_GE(across, before - 6.0) << id.name;
  }
}

TEST_F(GeneratedClips, VariantsOfOneFamilySoundDifferent) {
  const std::vector<std::vector<const char*>> FAMILIES = {
      {"SFX_WHOOP_SMALL_1", "SFX_WHOOP_SMALL_2", "SFX_WHOOP_SMALL_3", "SFX_WHOOP_SMALL_4"},
      {"SFX_IMPACT_HARD_1", "SFX_IMPACT_HARD_2", "SFX_IMPACT_HARD_3"},
      {"SFX_IMPACT_SQUISHY_1", "SFX_IMPACT_SQUISHY_2", "SFX_IMPACT_SQUISHY_3"},
      {"SFX_COLLECT_ITEM_1", "SFX_COLLECT_ITEM_2", "SFX_COLLECT_ITEM_3", "SFX_COLLECT_ITEM_4"},
      {"SFX_ICE_POUR_1", "SFX_ICE_POUR_2"},
  };
  for (const auto& family : FAMILIES) {
    for (size_t i = 0; i < family.size(); ++i) {
      // Starts after i, so each pair is compared once and no clip is compared with itself.
      for (size_t j = i + 1; j < family.size(); ++j) {
        const auto& a = File(family[i]).samples;
        const auto& b = File(family[j]).samples;
        // Energy of the difference against the energy of both: 0 for copies,
        // about 1 for unrelated sounds.
        double diff = 0.0, both = 0.0;
        for (size_t k = 0; k < std::max(a.size(), b.size()); ++k) {
          // The shorter clip is continued with silence, so a difference in length counts as a
          // difference in sound.
          double x = k < a.size() ? a[k] : 0.0, y = k < b.size() ? b[k] : 0.0;
          diff += (x - y) * (x - y);
          both += x * x + y * y;
        }
        // The ratio also catches a clip that is only a quieter copy: at half the amplitude it is
        // 0.25 / 1.25 = 0.2, well under the limit.
        EXPECT_GT(diff / both, 0.5) << family[i] << " vs " << family[j];
      }
    }
  }
}
