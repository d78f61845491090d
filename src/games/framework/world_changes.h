#pragma once
// WorldChanges: what a game changes in the world for its run (gravity, which
// physics layers collide, the fixed time step, objects shown only while it
// runs), put back when the run ends. Include framework.h, not this file.
//
// Each setter records the world's value the first time the run changes that
// setting, then applies the new one; Restore puts every recorded value back
// and forgets them, so a second Restore does nothing. What someone else
// changed in between is overwritten by Restore. Every call costs one engine
// call and a scan of the few recorded changes. Main thread only.

#include <optional>
#include <vector>

#include "engine/core/core.h"

namespace BaseGame {

class WorldChanges {
 public:
  void SetGravity(engine::Vector3 gravity);
  void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  void SetFixedDeltaTime(float seconds);
  // Activates the object now; Restore deactivates it again (when it still exists).
  void ShowWhileRunning(engine::GameObject* object);

  void Restore();
  bool HasChanges() const;

 private:
  struct LayerPair {
    int a, b;
    bool ignored;
  };
  std::optional<engine::Vector3> gravity_;
  std::optional<float> fixedDeltaTime_;
  std::vector<LayerPair> layers_;  // the first value of each pair changed
  std::vector<engine::Ref<engine::GameObject>> shown_;
};

}  // namespace BaseGame
