#pragma once
// The sound synthesiser: every clip of the game's sound ids, made from
// oscillators, noise, filters and envelopes (nothing is recorded or
// downloaded), loudness-matched and written as 16-bit PCM WAV.
//
// Everything is deterministic: each clip seeds its own noise from its name,
// so a build makes the same bytes on every machine. Nothing here throws or
// prints; failures come back as false plus a one-line reason.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace soundgen {

constexpr int SAMPLE_RATE = 44100;
// Every clip is brought to this RMS level over its active part (the quiet
// lead-in and decaying tail do not count), so no effect jumps out of the mix.
constexpr double TARGET_RMS_DB = -18.0;
// Sample peaks are held below this level, leaving headroom for resampling.
constexpr double PEAK_LIMIT_DB = -1.0;

struct Clip {
  std::string name;        // the sound id's name, e.g. "SFX_WIN"
  int channels = 1;        // 1 for effects, 2 for the music
  bool loops = false;      // made to repeat seamlessly (music, ambience loops)
  std::vector<float> samples;  // interleaved, full scale is +-1

  size_t Frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
  double Seconds() const { return static_cast<double>(Frames()) / SAMPLE_RATE; }
};

// The sound id names in id order: element i names the clip with id i. Free.
const std::vector<std::string>& ClipNames();

// Synthesises clip `id` with its edges and loudness finished: one-shots fade
// in and out to silence, loops join their end to their start without a step.
// An id outside ClipNames() gives a clip with no samples. Costs a few
// milliseconds for an effect and a few hundred for the music.
Clip MakeClip(int id);

// RMS level in dBFS over the active part: 10 ms blocks, gated absolutely at
// -70 dBFS and then at 20 dB below the mean of the blocks that passed.
// Silence gives -infinity. One pass over the samples.
double ActiveRmsDb(const std::vector<float>& samples, int channels);

// Highest absolute sample in dBFS; silence gives -infinity.
double PeakDb(const std::vector<float>& samples);

// Lowers the gain around every peak above limitDb with a smooth envelope
// (2 ms attack ahead of the peak, 80 ms release), leaving the rest untouched.
// A circular clip is treated as repeating, so the envelope wraps at the seam.
void LimitPeaks(std::vector<float>& samples, int channels, double limitDb, bool circular);

// Scales the clip to targetRmsDb with its peaks held below peakLimitDb. A clip
// whose peaks would need to be crushed ends a little under the target rather
// than distorted. Silence stays silence.
void NormaliseLoudness(Clip& clip, double targetRmsDb = TARGET_RMS_DB, double peakLimitDb = PEAK_LIMIT_DB);

// The clip as a RIFF/WAVE file: PCM, 16 bits, SAMPLE_RATE, the clip's channel
// count. Samples beyond full scale are clamped, NaN becomes silence.
std::vector<uint8_t> EncodeWav(const Clip& clip);

// The JSON array the game's sound system loads: element i is the file name
// ("<NAME>.wav") of the clip with id i.
std::string ClipListJson();

// Makes every clip and writes <outDir>/sounds/<NAME>.wav and, last, the
// <outDir>/sounds/clips.json list, each through a temporary file so a reader
// never sees half a file. Makes the clips on up to 8 threads: about 1.5 s of
// processor time, under a second on a multi-core machine. On failure
// returns false with error set to one line starting "Soundgen: ".
bool WriteClips(const std::string& outDir, std::string& error);

}  // namespace soundgen
