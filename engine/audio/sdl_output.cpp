#include "engine/audio/sdl_output.h"

#include <dlfcn.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine::audio::sdl {
namespace {

bool isOpen = false;

// Small enough for effects to start within a frame or two, large enough for
// the software mixer not to underrun on a busy frame.
constexpr int BUFFER_FRAMES = 1024;

// The sound library of the desktop prints its own lines to stderr when it
// finds no device, before the engine's one line says the same. Its handler
// is set through the library SDL itself loads (no link-time dependency);
// without it, or without the symbol, nothing changes.
void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

void SilenceAlsa() {
  static bool done = false;
  if (done) return;
  done = true;
  void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
  if (!alsa) alsa = dlopen("libasound.so.2", RTLD_LAZY);
  if (!alsa) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
  if (set) set(&IgnoreAlsaMessage);
  // Kept loaded: the handler must outlive every use of the library.
}

}  // namespace

bool Open(int frequency, OutputFormat& out, std::string& error) {
  if (isOpen) {
    error = "another audio device already owns it";
    return false;
  }
  SilenceAlsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return false;
  }
  Mix_Init(MIX_INIT_OGG);  // without it Ogg still loads when the decoder is built in
  if (Mix_OpenAudio(frequency, AUDIO_S16SYS, 2, BUFFER_FRAMES) != 0) {
    error = Mix_GetError();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  Uint16 format = 0;
  Mix_QuerySpec(&out.frequency, &format, &out.channels);
  out.bytesPerSample = SDL_AUDIO_BITSIZE(format) / 8;
  isOpen = true;
  return true;
}

void Close() {
  if (!isOpen) return;
  Mix_HaltChannel(-1);
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  isOpen = false;
}

Mix_Chunk* Decode(std::span<const std::uint8_t> bytes, std::string& error) {
  if (bytes.empty()) {
    error = "the file is empty";
    return nullptr;
  }
  if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
    error = "the file is larger than 2 GiB";
    return nullptr;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) {
    error = SDL_GetError();
    return nullptr;
  }
  Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 1);
  if (!chunk) error = Mix_GetError();
  return chunk;
}

void FreeChunk(Mix_Chunk* chunk) { Mix_FreeChunk(chunk); }

std::uint32_t ChunkBytes(const Mix_Chunk* chunk) { return chunk->alen; }

int AllocateChannels(int count) { return Mix_AllocateChannels(count); }

bool Start(int channel, Mix_Chunk* chunk, bool loop, float gain, std::string& error) {
  // Volume first, so the first mixed buffer is already at the right level.
  SetGain(channel, gain);
  if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
    error = Mix_GetError();
    return false;
  }
  return true;
}

void Halt(int channel) { Mix_HaltChannel(channel); }
void Pause(int channel) { Mix_Pause(channel); }
void Resume(int channel) { Mix_Resume(channel); }

void SetGain(int channel, float gain) {
  int volume = static_cast<int>(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME));
  Mix_Volume(channel, volume);
}

float Gain(int channel) { return static_cast<float>(Mix_Volume(channel, -1)) / MIX_MAX_VOLUME; }

bool Busy(int channel) { return Mix_Playing(channel) != 0; }

}  // namespace engine::audio::sdl
