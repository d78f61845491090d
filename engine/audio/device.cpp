/*
 * Loads clips, hands out mixing channels and the single stream, and advances every attached voice.
 * With the SDL backend a file clip first gets just its length from the header; its samples are
 * decoded later or streamed from disk. If SDL cannot open, the device carries on without sound.
 * Voices are held as plain pointers between Attach and Detach, and a change in the mixer comes
 * back through changed_ to refresh their gains.
 */
#include "engine/audio/audio.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/audio/clip_data.h"
#include "engine/audio/sdl_output.h"
#include "engine/audio/sdl_stream.h"
#include "engine/audio/sound_headers.h"
#include "platform/log/log.h"

namespace engine::audio {
namespace {

// Kept in order of creation, so Current returns the newest device still alive; when that one
// closes, the one before it becomes current again.
std::vector<AudioDevice*>& LiveDevices() {
  static std::vector<AudioDevice*> devices;
  return devices;
}

// Starts at 1 because 0 is the default deviceSerial in ClipData and so matches no device.
std::uint64_t nextSerial = 1;

constexpr int DEFAULT_FREQUENCY = 44100;

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& out, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    error = std::strerror(errno);
    return false;
  }
  std::uint8_t buffer[1 << 16];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) out.insert(out.end(), buffer, buffer + n);
  bool failed = std::ferror(file) != 0;
  // Saved before fclose, which may overwrite errno.
  int readErrno = errno;
  std::fclose(file);
  if (failed) error = std::strerror(readErrno);
  return !failed;
}

}  // namespace

AudioDevice::AudioDevice(const DeviceOptions& options)
    : serial_(nextSerial++), mixer_(options.mixer), streamFromSeconds_(options.streamFromSeconds) {
  // Set after the mixer was built, so its initial Configure does not call back into a device still
  // under construction.
  mixer_.changed_ = [this] { ApplyGains(); };
  if (options.backend == Backend::Sdl) {
    sdl::OutputFormat format;
    std::string error;
    int frequency = options.frequency > 0 ? options.frequency : DEFAULT_FREQUENCY;
    if (sdl::Open(frequency, format, error)) {
      backend_ = Backend::Sdl;
      // These are the values SDL reports after opening, which can differ from the request; clip
      // lengths are computed from them.
      outFrequency_ = format.frequency;
      outChannels_ = format.channels;
      outBytesPerSample_ = format.bytesPerSample;
      channelOwners_.assign(sdl::AllocateChannels(std::max(options.initialChannels, 1)), nullptr);
      platform::log::Info("Audio: sound device open at " + std::to_string(outFrequency_) + " Hz, " +
                          std::to_string(outChannels_) + " channels");
    } else {
      platform::log::Warning("Audio: cannot open the sound device (" + error + "); playing without sound");
    }
  }
  LiveDevices().push_back(this);
}

AudioDevice::~AudioDevice() {
  // A voice may outlive its device. Clearing device_ and the channel leaves it stopped, with no
  // reference to a closed device.
  for (Voice* voice : voices_) {
    voice->device_ = nullptr;
    voice->channel_ = -1;
    voice->streaming_ = false;
    voice->state_ = Voice::State::Stopped;
    voice->position_ = 0.0f;
    voice->appliedGain_ = 0.0f;
  }
  voices_.clear();
  mixer_.changed_ = nullptr;
  ReleaseStream();
  if (backend_ == Backend::Sdl) sdl::Close();
  std::erase(LiveDevices(), this);
}

AudioDevice* AudioDevice::Current() { return LiveDevices().empty() ? nullptr : LiveDevices().back(); }

Clip AudioDevice::LoadClip(const std::string& path) {
  detail::HeaderLength header = detail::ReadLengthFromFile(path);
  if (backend_ == Backend::Headless || header.error.empty()) {
    auto data = std::make_shared<ClipData>();
    data->name = path;
    data->length = header.seconds;
    if (backend_ == Backend::Sdl) {
      // Keeping the path is what lets EnsureDecoded and AcquireStream work later; a clip loaded
      // from memory has no path and is therefore not streamed.
      data->file = path;
      data->deviceSerial = serial_;
    }
    if (!header.error.empty()) platform::log::Error("Audio: cannot load " + path + ": " + header.error);
    return Clip(std::move(data));
  }
  // Headers this reader does not know: SDL may still decode the file, and
  // says why not if it cannot.
  std::vector<std::uint8_t> bytes;
  std::string error;
  if (!ReadWholeFile(path, bytes, error)) {
    platform::log::Error("Audio: cannot load " + path + ": " + error);
    auto data = std::make_shared<ClipData>();
    data->name = path;
    return Clip(std::move(data));
  }
  return LoadClipFromMemory(bytes, path);
}

// Decodes at most once per clip data. A failure is remembered in decodeFailed, so repeated plays
// neither reread the file nor log the error again.
bool AudioDevice::EnsureDecoded(ClipData& data) {
  if (data.chunk) return true;
  if (data.file.empty() || data.decodeFailed) return false;
  std::vector<std::uint8_t> bytes;
  std::string error;
  if (ReadWholeFile(data.file, bytes, error)) data.chunk = sdl::Decode(bytes, error);
  if (!data.chunk) {
    data.decodeFailed = true;
    platform::log::Error("Audio: cannot load " + data.name + ": " + error);
    return false;
  }
  return true;
}

Clip AudioDevice::LoadClipFromMemory(std::span<const std::uint8_t> bytes, const std::string& name) {
  auto data = std::make_shared<ClipData>();
  data->name = name;
  std::string error;
  if (backend_ == Backend::Sdl) {
    data->chunk = sdl::Decode(bytes, error);
    if (data->chunk) {
      data->deviceSerial = serial_;
      // For 44100 Hz, 2 channels and 2 bytes per sample this is 176400 bytes per second, so a
      // chunk of 352800 bytes lasts 2 seconds.
      double bytesPerSecond = static_cast<double>(outFrequency_) * outChannels_ * outBytesPerSample_;
      data->length = static_cast<float>(sdl::ChunkBytes(data->chunk) / bytesPerSecond);
    }
  } else {
    detail::HeaderLength header = detail::ReadLength(bytes);
    data->length = header.seconds;
    error = header.error;
  }
  if (!error.empty()) platform::log::Error("Audio: cannot load " + name + ": " + error);
  return Clip(std::move(data));
}

void AudioDevice::Update(float dtSeconds) {
  float dt = dtSeconds > 0.0f ? dtSeconds : 0.0f;  // also turns NaN into no time
  for (Voice* voice : voices_) voice->Advance(dt);
}

int AudioDevice::PlayingVoiceCount() const {
  return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice* v) { return v->IsPlaying(); }));
}

void AudioDevice::Attach(Voice* voice) { voices_.push_back(voice); }

// Returns false for clips that are shorter than the threshold, have no file, or find the stream
// held by another voice; the caller then needs a channel and decoded samples. The voice that
// already owns the stream may start it again.
bool AudioDevice::AcquireStream(Voice* voice, const ClipData& data, bool loop, float gain) {
  if (backend_ != Backend::Sdl || data.file.empty() || data.length < streamFromSeconds_) return false;
  if (streamOwner_ && streamOwner_ != voice) return false;
  std::string error;
  if (!sdl::StartStream(data.file, loop, gain, error)) {
    ReleaseStream();
    return false;  // decoded whole instead, which says why if that fails too
  }
  streamOwner_ = voice;
  return true;
}

void AudioDevice::ReleaseStream() {
  if (backend_ == Backend::Sdl) sdl::HaltStream();
  streamOwner_ = nullptr;
}

// Stops what the voice is sounding before forgetting it, so no channel or stream keeps a pointer
// to a voice that is gone.
void AudioDevice::Detach(Voice* voice) {
  if (voice->streaming_) ReleaseStream();
  if (voice->channel_ >= 0) ReleaseChannel(voice->channel_);
  std::erase(voices_, voice);
}

int AudioDevice::AcquireChannel(Voice* voice) {
  auto free = std::find(channelOwners_.begin(), channelOwners_.end(), nullptr);
  if (free == channelOwners_.end()) {
    int had = ChannelCount();
    // Doubles the channels, with 8 as the least: 2 become 8 and 16 become 32. If SDL grants no
    // more than before, the caller gets -1.
    int now = sdl::AllocateChannels(std::max(had * 2, 8));
    if (now <= had) return -1;
    channelOwners_.resize(now, nullptr);
    // The resize may move the vector, so the iterator is rebuilt, pointing at the first slot past
    // the old count.
    free = channelOwners_.begin() + had;
  }
  *free = voice;
  return static_cast<int>(free - channelOwners_.begin());
}

void AudioDevice::ReleaseChannel(int channel) {
  sdl::Halt(channel);
  channelOwners_[channel] = nullptr;
}

// Stopped voices are skipped.
void AudioDevice::ApplyGains() {
  for (Voice* voice : voices_)
    if (voice->state_ != Voice::State::Stopped) voice->ApplyGain();
}

}  // namespace engine::audio
