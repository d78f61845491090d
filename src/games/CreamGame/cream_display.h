#pragma once
// A dollop of the cream game. Include CreamGame.h, not this file.

#include <vector>

#include "engine/core/core.h"
#include "src/games/CreamGame/game_item.h"

namespace CreamGame {

// One dollop of soft-serve (also a band of the target picture). rotateZ
// carries the visible dollop under rotateY; listObjColor are the parts
// tinted with the flavour. listObjMark holds one shape mark per flavour id
// (index = id), of which only the dollop's own is shown, so a flavour reads
// without colour vision.
class CreamDisplay : public GameItem {
 public:
  // Seconds of the flight from the nozzle to the slot, and of the landing turn.
  static constexpr float FLIGHT_TIME = 0.8f;
  static constexpr int TURN_STEPS = 20;
  static constexpr float TURN_STEP_TIME = 0.05f;

  engine::Ref<engine::Transform> rotateY;
  engine::Ref<engine::Transform> rotateZ;
  std::vector<engine::Ref<engine::GameObject>> listObjColor;
  std::vector<engine::Ref<engine::GameObject>> listObjMark;  // (optional)
  int ColorID = -1;
  float movingPercent = 0.8f;  // fixed: the nozzle's share of a slot's x and z

  // Sets "_Color" of every listObjColor renderer (each its own copy).
  void OnSetColor(engine::Color color);
  // Sets ColorID and shows only its mark.
  void SetColorID(int id);
  // The flight: starts at world (pos.x * movingPercent, own y, pos.z *
  // movingPercent) with rotateZ at half scale; rotateZ grows back and the
  // dollop moves to pos over FLIGHT_TIME (easing out), while its world
  // angles turn toward `angle` in TURN_STEPS equal steps (no wrapping).
  void MovingTo(engine::Vector3 pos, engine::Vector3 angle);
  // The landing turn is still running.
  bool IsMoving() const { return turning_; }

 private:
  engine::Routine TurnRoutine(engine::Vector3 from, engine::Vector3 angle);
  bool turning_ = false;
};

}  // namespace CreamGame
