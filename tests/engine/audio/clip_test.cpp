/*
 * Checks what loading a sound yields: its length, its name, the log lines for bad data and the
 * moment of decoding. Sound files are built in memory byte by byte, written to a temporary folder
 * and loaded through a device, and voices then show whether the clip can be played. The
 * parameterised tests run on both the headless and the SDL backend, while the rest pin down
 * behaviour of one of them. Loading reports its outcome through an empty clip and a log line, so
 * the tests capture the log around each load.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/audio/audio.h"
#include "fixtures.h"
#include "platform/log/log.h"

namespace engine::audio {
namespace {

using audio_test::Bytes;
using audio_test::Chunk;
using audio_test::FormatBody;
using audio_test::Riff;

// Opens a device for the backend given as the parameter. The assert stops a test from passing on a
// different backend than the one it is named after.
class ClipLoading : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    device = audio_test::OpenDevice(GetParam());
    ASSERT_EQ(device->GetBackend(), GetParam());
  }
  std::unique_ptr<AudioDevice> device;
  audio_test::TempFolder folder;
};

TEST_P(ClipLoading, GeneratedWavHasItsLength) {
  struct Case {
    const char* file;
    audio_test::WaveShape shape;
    float seconds;
  };
  // A shape lists rate, channels, bits, float samples and frames. The length is frames over rate,
  // whatever the channel count: 11025 / 44100 is 0.25 s for the stereo file too.
  const Case cases[] = {
      {"mono22k.wav", {22050, 1, 16, false, 11025}, 0.5f},
      {"stereo44k.wav", {44100, 2, 16, false, 11025}, 0.25f},
      {"mono48k_8bit.wav", {48000, 1, 8, false, 9600}, 0.2f},
      {"stereo44k_float.wav", {44100, 2, 32, true, 4410}, 0.1f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    platform::log::Capture log;
    std::string path = audio_test::WriteFile(folder, c.file, audio_test::Wave(c.shape));
    Clip clip = device->LoadClip(path);
    EXPECT_FALSE(clip.IsEmpty());
    // Resampling to the device rate may round by a few frames.
    EXPECT_NEAR(clip.Length(), c.seconds, 1e-3f);
    EXPECT_EQ(clip.Name(), path);
    EXPECT_TRUE(log.AtLeast(platform::log::Level::Warning).empty());
  }
}

TEST_P(ClipLoading, BrokenOrMissingFileGivesSilentClipAndOneLogLine) {
  Bytes wave = audio_test::Wave({});
  struct Case {
    const char* file;
    std::optional<Bytes> bytes;  // nothing: the file does not exist
    const char* reason;          // expected on both backends, or null
  };
  // Each row fails at a different depth, from a file that does not exist to a well-formed header
  // that declares zero channels. The wording is checked just for the missing file.
  const Case cases[] = {
      {"missing.wav", std::nullopt, "No such file or directory"},
      {"empty.wav", Bytes{}, nullptr},
      {"text.wav", Bytes{'n', 'o', 't', ' ', 'a', ' ', 's', 'o', 'u', 'n', 'd'}, nullptr},
      {"cut_header.wav", Bytes(wave.begin(), wave.begin() + 20), nullptr},
      {"no_data.wav", Riff({Chunk("fmt ", FormatBody(1, 1, 22050, 16))}), nullptr},
      {"no_channels.wav", Riff({Chunk("fmt ", FormatBody(1, 0, 22050, 16)), Chunk("data", Bytes(64, 0))}), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string path = c.bytes ? audio_test::WriteFile(folder, c.file, *c.bytes) : folder.Path(c.file);
    platform::log::Capture log;
    Clip clip = device->LoadClip(path);
    // The two counts together mean that the single line logged is the one naming this path.
    EXPECT_EQ(log.Count("Audio: "), 1);
    EXPECT_EQ(log.Count("Audio: cannot load " + path + ": "), 1);
    if (c.reason) {
      EXPECT_TRUE(log.Contains(c.reason));
    }
    EXPECT_TRUE(clip.IsEmpty());
    EXPECT_EQ(clip.Length(), 0.0f);
    EXPECT_EQ(clip.Name(), path);

    // An empty clip may be handed to a voice like any other. Play then starts nothing, and neither
    // it nor the update adds a log line to the one from loading.
    Voice voice(*device);
    voice.SetClip(clip);
    voice.Play();
    EXPECT_FALSE(voice.IsPlaying());
    device->Update(0.1f);
    EXPECT_FALSE(voice.IsPlaying());
    EXPECT_EQ(voice.OutputGain(), 0.0f);
    EXPECT_EQ(log.Count("Audio: "), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, ClipLoading, ::testing::Values(Backend::Headless, Backend::Sdl),
                         [](const auto& info) { return audio_test::BackendName(info.param); });

// Builds a format chunk whose tag 0xFFFE says that the real encoding is in the extension. Its size
// of 22 covers what follows: 2 bytes of valid bits, 4 of speaker mask and 16 of GUID.
Bytes ExtensiblePcmFormat(int channels, int rate) {
  Bytes body = FormatBody(0xFFFE, channels, rate, 16);
  audio_test::PutLe16(body, 22);          // extension size
  audio_test::PutLe16(body, 16);          // valid bits
  audio_test::PutLe32(body, 0x3);         // speaker mask
  // The GUID goes out as four little-endian words, so the order of these calls is the byte order
  // in the file.
  audio_test::PutLe32(body, 0x00000001);  // sub-format GUID: PCM
  audio_test::PutLe32(body, 0x00100000);
  audio_test::PutLe32(body, 0xAA000080);
  audio_test::PutLe32(body, 0x719B3800);
  return body;
}

// The frame count in this chunk gives the length of compressed data, which cannot be had from the
// byte count alone.
Bytes Fact(std::uint32_t frames) {
  Bytes body;
  audio_test::PutLe32(body, frames);
  return Chunk("fact", body);
}

// Assembles a stream from an identification page, a comment page and one page for each granule. A
// granule is the running total of frames, so the last one gives the length. Comment and audio
// pages hold filler, which suits a reader of headers but not a decoder. The cut takes bytes off
// the end and must not exceed the file size.
Bytes OggVorbis(int rate, const std::vector<std::uint64_t>& audioGranules, std::size_t cutLastPage = 0) {
  Bytes file = audio_test::OggPage(0, 7, 0, audio_test::VorbisIdentification(2, rate));
  Bytes comments(40, 3);
  Bytes more = audio_test::OggPage(0, 7, 1, comments);
  file.insert(file.end(), more.begin(), more.end());
  // Pages 0 and 1 are the two headers written above.
  std::uint32_t sequence = 2;
  for (std::uint64_t granule : audioGranules) {
    Bytes page = audio_test::OggPage(granule, 7, sequence++, Bytes(300, 0x55));
    file.insert(file.end(), page.begin(), page.end());
  }
  file.erase(file.end() - static_cast<std::ptrdiff_t>(cutLastPage), file.end());
  return file;
}

TEST(HeadlessClip, ReadsLengthFromHeadersAlone) {
  Bytes monoSecond(44100, 0);  // 22050 frames of 16-bit mono
  Bytes wave = audio_test::Wave({});
  struct Case {
    const char* what;
    Bytes bytes;
    float seconds;       // when it loads
    const char* reason;  // when it does not
  };
  // The lengths follow from the bytes: 44100 bytes of 16-bit stereo are 11025 frames, or 0.5 s at
  // 22050, and a fact of 44100 frames gives 2 s. The LIST chunk of 3 bytes has to be skipped with
  // its padding byte. With 10 bytes missing, the last Ogg page does not count, so the granule
  // before it, 22050 of 44100, gives 0.5 s.
  const Case cases[] = {
      {"odd-sized chunk before the data",
       Riff({Chunk("fmt ", FormatBody(1, 1, 22050, 16)), Chunk("LIST", Bytes(3, 'x')), Chunk("data", monoSecond)}),
       1.0f, nullptr},
      {"data cut short", Bytes(wave.begin(), wave.end() - 11026), 5512.0f / 22050.0f, nullptr},
      {"extensible PCM", Riff({Chunk("fmt ", ExtensiblePcmFormat(2, 22050)), Chunk("data", monoSecond)}), 0.5f,
       nullptr},
      {"compressed with fact", Riff({Chunk("fmt ", FormatBody(2, 1, 22050, 4, 256)), Fact(44100), Chunk("data", Bytes(100))}),
       2.0f, nullptr},
      {"compressed without fact", Riff({Chunk("fmt ", FormatBody(2, 1, 22050, 4, 256)), Chunk("data", Bytes(100))}), 0.0f,
       "unsupported WAV encoding 2"},
      {"12-bit PCM", Riff({Chunk("fmt ", FormatBody(1, 1, 22050, 12)), Chunk("data", Bytes(100))}), 0.0f,
       "unsupported 12-bit WAV samples"},
      {"ogg vorbis", OggVorbis(44100, {22050, 66150}), 1.5f, nullptr},
      {"ogg vorbis, last page cut", OggVorbis(44100, {22050, 66150}, 10), 0.5f, nullptr},
      {"ogg without vorbis", audio_test::OggPage(0, 1, 0, Bytes{'O', 'p', 'u', 's', 'H', 'e', 'a', 'd', 1, 2, 0, 0, 0, 0, 0, 0}),
       0.0f, "not an Ogg Vorbis stream"},
      {"aiff", Bytes{'F', 'O', 'R', 'M', 0, 0, 0, 4, 'A', 'I', 'F', 'F'}, 0.0f, "unrecognised sound format"},
  };
  AudioDevice device({.backend = Backend::Headless});
  audio_test::TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // From memory, and from a file whose headers alone are read.
    const std::string path = audio_test::WriteFile(folder, "sound", c.bytes);
    // Both routes must agree on length and reason. The name differs between them and is the part
    // of the message that tells which one was used.
    for (const std::string& name : {std::string("sound"), path}) {
      platform::log::Capture log;
      Clip clip = name == path ? device.LoadClip(path) : device.LoadClipFromMemory(c.bytes, name);
      EXPECT_NEAR(clip.Length(), c.seconds, 1e-5f) << name;
      if (c.reason) {
        EXPECT_EQ(log.Count("Audio: cannot load " + name + ": " + c.reason), 1) << name;
      } else {
        EXPECT_TRUE(log.Lines().empty()) << name;
      }
    }
  }
}

TEST(SdlClip, DecodesAtItsFirstPlayOnceForEveryCopy) {
  std::unique_ptr<AudioDevice> device = audio_test::OpenDevice(Backend::Sdl);
  ASSERT_EQ(device->GetBackend(), Backend::Sdl);
  audio_test::TempFolder folder;
  const Clip clip = device->LoadClip(audio_test::WriteFile(folder, "tone.wav", audio_test::Wave({22050, 1, 16, false, 11025})));
  EXPECT_NEAR(clip.Length(), 0.5f, 1e-3f);
  EXPECT_FALSE(clip.IsDecoded()) << "loading reads the headers only";

  Voice first(*device), second(*device);
  // The copy is made before the first play, so finding it decoded afterwards shows that copies
  // share the decoded sound.
  const Clip copy = clip;
  first.SetClip(clip);
  first.Play();
  EXPECT_TRUE(first.IsPlaying());
  EXPECT_TRUE(copy.IsDecoded());
  second.SetClip(copy);
  second.Play();
  EXPECT_TRUE(second.IsPlaying());
}

TEST(SdlClip, FileGoneBeforeItsFirstPlayIsSaidOnceAndPlaysNothing) {
  std::unique_ptr<AudioDevice> device = audio_test::OpenDevice(Backend::Sdl);
  ASSERT_EQ(device->GetBackend(), Backend::Sdl);
  audio_test::TempFolder folder;
  const std::string path = audio_test::WriteFile(folder, "tone.wav", audio_test::Wave({}));
  const Clip clip = device->LoadClip(path);
  // Loading has read the headers already, so the clip is valid here and the loss shows up when the
  // first play needs the samples.
  std::filesystem::remove(path);
  platform::log::Capture log;
  Voice voice(*device);
  voice.SetClip(clip);
  // The second attempt must fail quietly: the counts below allow one line for both.
  for (int i = 0; i < 2; ++i) {
    voice.Play();
    EXPECT_FALSE(voice.IsPlaying());
  }
  EXPECT_EQ(log.Count("Audio: cannot load " + path + ": No such file or directory"), 1);
  EXPECT_EQ(log.Count("Audio: "), 1);
}

}  // namespace
}  // namespace engine::audio
