#pragma once
// What the screens share inside the module: sounds through the sound system
// when there is one, pushes of screens that other parts of the game add
// later, and text helpers.

#include <string>
#include <string_view>

#include "engine/core/core.h"
#include "src/audio/audio.h"
#include "src/ui/viewstack/viewstack.h"

namespace screens {

// PlaySFX / PlayRandomSFX on the sound system; nothing without one.
void PlaySound(SoundIDs id);
void PlayRandomSound(SoundIDs first, SoundIDs last);

// Pushes a screen whose template may not be part of the game yet (rating,
// update, settings): without the template nothing is pushed and one
// information line says so. Nothing without a view manager either.
void PushIfPresent(const std::string& path, UILayer layer);

// ASCII upper and lower case (level names and keys are ASCII).
std::string Upper(std::string_view text);
std::string Lower(std::string_view text);

// Where an object's rectangle is on the screen (view pixels, origin bottom
// left); an empty rectangle for null or an object outside a canvas.
engine::Rect ScreenRectOf(const engine::GameObject* object);

}  // namespace screens
