#pragma once
// TestLoader: a development component for scenes that loads one level scene
// by name next to the open ones, to try a level without the start-up flow.
// It does not begin the mini-game. Include screens.h, not this file.

#include <string>

#include "engine/core/core.h"

class TestLoader : public engine::Component {
 public:
  bool autoLoad = true;   // LoadLevel at the start step
  std::string levelName;  // the scene to load
  std::string currentLevelName;
  bool isLoading = false;

  void Start() override;

  // Unloads the scene it loaded before (if any), then loads levelName
  // additively; both wait across frames. Ignored while a load runs.
  void LoadLevel();

 private:
  engine::Routine Loading();
};
