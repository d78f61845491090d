/*
 * Records alternating open and close edges and searches them newest first to tell the state at a
 * past time.
 */
#include "src/games/framework/timing_window.h"

namespace BaseGame {

void TimingWindow::Edge(double now, bool open) {
  if (!edges_.empty() && edges_.back().open == open) return;
  edges_.push_back({now, open});
  while (edges_.size() > KEPT_EDGES) edges_.pop_front();
}

bool TimingWindow::WasOpenAt(double time) const {
  if (edges_.empty()) return false;
  for (auto it = edges_.rbegin(); it != edges_.rend(); ++it)
    if (it->time <= time) return it->open;
  // Edges alternate, so the state before the oldest one kept is its opposite.
  return !edges_.front().open;
}

}  // namespace BaseGame
