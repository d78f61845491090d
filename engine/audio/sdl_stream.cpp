/*
 * Plays one long sound at a time through SDL_mixer's music stream. StartStream loads a file into
 * the shared pointer and HaltStream frees and nulls it; a start that fails at either step leaves
 * the pointer null.
 */
#include "engine/audio/sdl_stream.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

namespace engine::audio::sdl {
namespace {

Mix_Music* stream = nullptr;  // SDL_mixer has one music stream per process

}  // namespace

bool StartStream(const std::string& path, bool loop, float gain, std::string& error) {
  HaltStream();
  stream = Mix_LoadMUS(path.c_str());
  if (!stream) {
    error = Mix_GetError();
    return false;
  }
  SetStreamGain(gain);
  if (Mix_PlayMusic(stream, loop ? -1 : 1) != 0) {
    error = Mix_GetError();
    HaltStream();
    return false;
  }
  return true;
}

void HaltStream() {
  if (!stream) return;
  Mix_HaltMusic();
  Mix_FreeMusic(stream);
  stream = nullptr;
}

void PauseStream() { Mix_PauseMusic(); }
void ResumeStream() { Mix_ResumeMusic(); }

void SetStreamGain(float gain) {
  // Gain 0.5 becomes 64 on SDL_mixer's scale of 0 to 128.
  Mix_VolumeMusic(static_cast<int>(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

// Passing -1 reads the volume without changing it.
float StreamGain() { return static_cast<float>(Mix_VolumeMusic(-1)) / MIX_MAX_VOLUME; }

bool StreamBusy() { return stream != nullptr && Mix_PlayingMusic() != 0; }

}  // namespace engine::audio::sdl
