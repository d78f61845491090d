#pragma once
// The perfect window of a timing game, remembered for a moment so that a tap
// can be judged as if it had come earlier. A player whose taps run behind
// what they see and hear (a slow screen, wireless headphones) calibrates the
// delay on the comfort screen; the timing games judge each tap that much
// earlier (Comfort::TapDelay), within ComfortSetting::MAX_TAP_DELAY_MS.

#include <deque>

namespace BaseGame {

class TimingWindow {
 public:
  // Enough edges for windows down to a tenth of a second over the longest delay.
  static constexpr int KEPT_EDGES = 8;

  // The window opens or closes at `now` (game seconds); repeats of the state
  // it is in are ignored.
  void Open(double now) { Edge(now, true); }
  void Close(double now) { Edge(now, false); }
  void Clear() { edges_.clear(); }

  // Whether it was open at `time`: the state of the last edge at or before
  // it; closed before the first edge remembered (open, when that edge is a
  // closing one). Costs a walk of at most KEPT_EDGES.
  bool WasOpenAt(double time) const;

  // Whether a tap at `now` falls in the window, judged `delay` seconds
  // earlier. Without a delay the judgement is `openNow` itself, exactly as a
  // game without calibration judges.
  bool Judge(bool openNow, double now, double delay) const { return delay > 0 ? WasOpenAt(now - delay) : openNow; }

 private:
  struct Mark {
    double time;
    bool open;
  };
  void Edge(double now, bool open);
  std::deque<Mark> edges_;
};

}  // namespace BaseGame
