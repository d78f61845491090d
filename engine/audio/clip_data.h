#pragma once
// What a Clip shares between its copies.

#include <cstdint>
#include <string>

struct Mix_Chunk;

namespace engine::audio {

struct ClipData {
  std::string name;
  float length = 0.0f;
  Mix_Chunk* chunk = nullptr;  // decoded samples, SDL backend only
  std::uint64_t deviceSerial = 0;  // the opening the samples were (or are to be) converted for
  // SDL backend: the file whose samples are decoded at the first Play, and
  // whether that failed (said once; the clip then plays nothing).
  std::string file;
  bool decodeFailed = false;

  ClipData() = default;
  ClipData(const ClipData&) = delete;
  ClipData& operator=(const ClipData&) = delete;
  ~ClipData();
};

}  // namespace engine::audio
