#pragma once
// The only place that talks to SDL_mixer. SDL_mixer is process-wide, so at most
// one device owns it at a time.

#include <cstdint>
#include <span>
#include <string>

struct Mix_Chunk;

namespace engine::audio::sdl {

struct OutputFormat {
  int frequency = 0;
  int channels = 0;
  int bytesPerSample = 0;
};

// Opens the sound card for 16-bit stereo at the given rate; SDL may choose a
// different rate or channel count, reported in out.
bool Open(int frequency, OutputFormat& out, std::string& error);
void Close();

// Decodes a whole file into the open device's format; null with error on failure.
Mix_Chunk* Decode(std::span<const std::uint8_t> bytes, std::string& error);
void FreeChunk(Mix_Chunk* chunk);
std::uint32_t ChunkBytes(const Mix_Chunk* chunk);

// Grows the channel pool to count; returns the number now allocated.
int AllocateChannels(int count);
bool Start(int channel, Mix_Chunk* chunk, bool loop, float gain, std::string& error);
void Halt(int channel);
void Pause(int channel);
void Resume(int channel);
void SetGain(int channel, float gain);
float Gain(int channel);
// Still sounding or paused; false once a non-looping chunk has run out.
bool Busy(int channel);

}  // namespace engine::audio::sdl
