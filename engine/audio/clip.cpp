/*
 * Answers questions about a clip through the data its copies share, with a defined result for a
 * clip that holds none.
 */
#include "engine/audio/audio.h"
#include "engine/audio/clip_data.h"
#include "engine/audio/sdl_output.h"

namespace engine::audio {

ClipData::~ClipData() {
  if (chunk) sdl::FreeChunk(chunk);
}

// Written as a negated comparison so that a NaN length also counts as empty.
bool Clip::IsEmpty() const { return !data_ || !(data_->length > 0.0f); }

float Clip::Length() const { return data_ ? data_->length : 0.0f; }

bool Clip::IsDecoded() const { return data_ && data_->chunk != nullptr; }

const std::string& Clip::Name() const {
  static const std::string NONE;
  return data_ ? data_->name : NONE;
}

}  // namespace engine::audio
