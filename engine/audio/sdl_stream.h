#pragma once
// SDL_mixer's one music stream: a long clip played from its file as it goes,
// so its samples are never all in memory. Beside sdl_output.h, the only other
// place that talks to SDL_mixer; valid only while that output is open.

#include <string>

namespace engine::audio::sdl {

// Opens the file (its headers only) and starts it on the stream, replacing
// what the stream played; false with error when it cannot.
bool StartStream(const std::string& path, bool loop, float gain, std::string& error);
// Stops the stream and closes its file.
void HaltStream();
void PauseStream();
void ResumeStream();
void SetStreamGain(float gain);
float StreamGain();
// Still sounding or paused; false once a non-looping stream has run out.
bool StreamBusy();

}  // namespace engine::audio::sdl
