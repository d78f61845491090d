/*
 * Fires a sound and a haptic pulse independently, so either works alone.
 */
#include "src/audio/audio.h"

void SoundTrigger::TriggerSFX() {
  SoundSystem* sounds = SoundSystem::Instance();
  if (sounds && !SoundSystem::IsDestroy()) sounds->PlaySFX(soundID);
  if (hapticType != UIFeedbackType::NONE) HapticFeedback::Generate(hapticType);
}
