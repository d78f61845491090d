#pragma once
// HapticFeedback: one haptic pulse of a kind. A desktop has no vibration, so
// a pulse has no effect on the device; an observer (tests, a future device
// layer) can see each request. Costs one function call.

#include <functional>
#include <span>
#include <utility>

enum class UIFeedbackType {
  NONE = -1,
  Selection = 0,
  ImpactLight = 1,
  ImpactMedium = 2,
  ImpactHeavy = 3,
  Success = 4,
  Warning = 5,
  Error = 6,
};

// Names for content fields ("ImpactLight" as well as 1).
std::span<const std::pair<UIFeedbackType, const char*>> EnumNames(UIFeedbackType);

class HapticFeedback {
 public:
  static void Generate(UIFeedbackType type);

  // Called with every requested pulse; an empty function removes it.
  using Observer = std::function<void(UIFeedbackType)>;
  static void SetObserver(Observer observer);
};
