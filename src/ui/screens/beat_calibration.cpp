/*
 * Keeps the timetable of a tap calibration and collects beat and tap times between Start and
 * Finish; the caller polls Step and IsOver with its clock.
 */
#include "src/ui/screens/comfort_view.h"

void BeatCalibration::Start(double now) {
  running_ = true;
  start_ = now;
  beats_.clear();
  taps_.clear();
}

bool BeatCalibration::Step(double now) {
  if (!running_ || beats_.size() >= static_cast<std::size_t>(BEATS)) return false;
  // Counted from start_, so a late frame does not delay later beats: the first is due at 1.0 s,
  // the eighth at 1.0 + 0.6 * 7 = 5.2 s.
  const double due = start_ + LEAD_IN + INTERVAL * static_cast<double>(beats_.size());
  if (now < due) return false;
  beats_.push_back(now);
  return true;
}

void BeatCalibration::Tap(double now) {
  if (running_) taps_.push_back(now);
}

bool BeatCalibration::IsOver(double now) const {
  return running_ && beats_.size() >= static_cast<std::size_t>(BEATS) && now >= beats_.back() + TAIL;
}

bool BeatCalibration::Finish(int& delayMs, std::string* why) {
  running_ = false;
  return TapDelayEstimate::Estimate(beats_, taps_, delayMs, why);
}
