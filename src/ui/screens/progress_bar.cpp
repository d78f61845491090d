/*
 * Shows progress as the fill of an image.
 */
#include <algorithm>
#include <cmath>

#include "src/ui/screens/screens.h"

void ProgressBar::SetProgress(float progress) {
  engine::Image* image = mask.Get();
  if (!image) return;
  // NaN needs its own case because clamp would pass it through; 1.3 becomes 1.
  image->fillAmount = std::isnan(progress) ? 0.0f : std::clamp(progress, 0.0f, 1.0f);
}

DW_REGISTER_COMPONENT(ProgressBar, "ProgressBar") {
  t.Field("mask", &ProgressBar::mask);
  t.Method("SetProgress", &ProgressBar::SetProgress);
}
