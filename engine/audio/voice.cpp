/*
 * Plays one clip at a time, on a mixer channel, on the shared music stream, or by clock alone when
 * the backend is not SDL. Play claims a channel or the stream and Stop gives it back, so a voice
 * holds at most one of them. Advance moves the position and stops the voice once its sound has
 * ended, so it has to be called regularly.
 */
#include "engine/audio/audio.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/clip_data.h"
#include "engine/audio/sdl_output.h"
#include "engine/audio/sdl_stream.h"
#include "platform/log/log.h"

namespace engine::audio {

Voice::Voice(AudioDevice& device) { Bind(&device); }

Voice::~Voice() {
  if (device_) device_->Detach(this);
}

void Voice::Bind(AudioDevice* device) {
  device_ = device;
  if (device_) device_->Attach(this);
}

void Voice::SetClip(const Clip& clip) {
  // Setting the same clip again leaves it playing.
  if (clip == clip_) return;
  Stop();
  clip_ = clip;
}

void Voice::SetVolume(float volume) {
  volume_ = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
  // TargetGain needs a device, which a stopped voice may not have yet; Play works out the gain
  // afresh anyway.
  if (state_ != State::Stopped) ApplyGain();
}

void Voice::SetOutputGroup(std::string_view group) {
  if (group == group_) return;
  group_ = group;
  groupWarned_ = false;
  if (state_ != State::Stopped) ApplyGain();
}

void Voice::Play() {
  if (!device_) Bind(AudioDevice::Current());
  // Gives up the old channel or stream first, so a replay starts from the beginning and even a
  // failed Play leaves the voice stopped.
  Stop();
  if (!device_ || clip_.IsEmpty()) return;
  // Fixed for this play; a later change to loop_ takes effect at the next Play.
  playingLoop_ = loop_;
  float gain = TargetGain();
  if (device_->GetBackend() == Backend::Sdl) {
    ClipData& data = *clip_.data_;
    if ((!data.chunk && data.file.empty()) || data.deviceSerial != device_->serial_) {
      platform::log::Warning("Audio: clip " + data.name + " was not loaded by the open sound device; not played");
      return;
    }
    // A clip with no decoded samples tries the stream first. If that is refused, it is decoded
    // whole and takes a channel below.
    if (!data.chunk && device_->AcquireStream(this, data, playingLoop_, gain)) {
      streaming_ = true;
      state_ = State::Playing;
      appliedGain_ = gain;
      return;
    }
    if (!device_->EnsureDecoded(data)) return;
    int channel = device_->AcquireChannel(this);
    if (channel < 0) {
      platform::log::Error("Audio: no free mixer channel for " + data.name);
      return;
    }
    std::string error;
    if (!sdl::Start(channel, data.chunk, playingLoop_, gain, error)) {
      platform::log::Error("Audio: cannot play " + data.name + ": " + error);
      device_->ReleaseChannel(channel);
      return;
    }
    channel_ = channel;
  }
  state_ = State::Playing;
  appliedGain_ = gain;
}

void Voice::Stop() {
  if (channel_ >= 0) device_->ReleaseChannel(channel_);
  if (streaming_) device_->ReleaseStream();
  channel_ = -1;
  streaming_ = false;
  state_ = State::Stopped;
  position_ = 0.0f;
  appliedGain_ = 0.0f;
}

void Voice::Pause() {
  if (!IsPlaying()) return;
  if (channel_ >= 0) sdl::Pause(channel_);
  if (streaming_) sdl::PauseStream();
  state_ = State::Paused;
}

void Voice::UnPause() {
  if (state_ != State::Paused) return;
  if (channel_ >= 0) sdl::Resume(channel_);
  if (streaming_) sdl::ResumeStream();
  state_ = State::Playing;
}

bool Voice::IsPlaying() const { return state_ == State::Playing && Sounding(); }

bool Voice::Sounding() const {
  if (streaming_) return sdl::StreamBusy();
  // Without a channel or stream nothing can run out here; Advance ends the voice by its clock.
  return channel_ < 0 || sdl::Busy(channel_);
}

float Voice::OutputGain() const {
  if (!IsPlaying() && !IsPaused()) return 0.0f;
  if (streaming_) return sdl::StreamGain();
  return channel_ >= 0 ? sdl::Gain(channel_) : appliedGain_;
}

void Voice::Advance(float dtSeconds) {
  if (state_ != State::Playing) return;
  float length = clip_.Length();
  const bool onCard = channel_ >= 0 || streaming_;
  if (onCard && !Sounding()) {
    Stop();
    return;
  }
  position_ += dtSeconds;
  // In a 2 second loop, position 2.25 wraps to 0.25.
  if (playingLoop_)
    position_ = std::fmod(position_, length);
  else if (onCard)
    position_ = std::min(position_, length);  // the card, not this clock, says when it ends
  else if (position_ >= length)
    Stop();
}

void Voice::ApplyGain() {
  appliedGain_ = TargetGain();
  if (channel_ >= 0) sdl::SetGain(channel_, appliedGain_);
  if (streaming_) sdl::SetStreamGain(appliedGain_);
}

float Voice::TargetGain() {
  const Mixer& mixer = device_->GetMixer();
  if (!group_.empty() && !mixer.HasGroup(group_) && !groupWarned_) {
    platform::log::Warning("Audio: unknown mixer group '" + group_ + "'; playing through '" + mixer.RootGroup() + "'");
    groupWarned_ = true;
  }
  // Volume 0.8 in a group with gain 1.5 gives 1.2, capped to 1.
  return std::min(volume_ * mixer.GroupGain(group_.empty() ? mixer.RootGroup() : group_), 1.0f);
}

}  // namespace engine::audio
