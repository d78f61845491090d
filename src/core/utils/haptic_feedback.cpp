/*
 * Passes each requested pulse to one replaceable observer and supplies the names of the pulse
 * kinds.
 */
#include "src/core/utils/haptic_feedback.h"

#include <array>

namespace {

// The function-local static is built on first use, so an observer can be set even during static
// initialisation.
HapticFeedback::Observer& CurrentObserver() {
  static HapticFeedback::Observer observer;
  return observer;
}

constexpr std::array<std::pair<UIFeedbackType, const char*>, 8> NAMES = {{
    {UIFeedbackType::NONE, "NONE"},
    {UIFeedbackType::Selection, "Selection"},
    {UIFeedbackType::ImpactLight, "ImpactLight"},
    {UIFeedbackType::ImpactMedium, "ImpactMedium"},
    {UIFeedbackType::ImpactHeavy, "ImpactHeavy"},
    {UIFeedbackType::Success, "Success"},
    {UIFeedbackType::Warning, "Warning"},
    {UIFeedbackType::Error, "Error"},
}};

}  // namespace

// The span views a constant table with static storage, so callers may keep it.
std::span<const std::pair<UIFeedbackType, const char*>> EnumNames(UIFeedbackType) { return NAMES; }

void HapticFeedback::Generate(UIFeedbackType type) {
  // An empty function tests false here; calling it would throw std::bad_function_call.
  if (const Observer& observer = CurrentObserver()) observer(type);
}

void HapticFeedback::SetObserver(Observer observer) { CurrentObserver() = std::move(observer); }
