#pragma once
// The shake-down game and its item base. Include ShakeDownGame.h, not this file.

#include "engine/core/core.h"
#include "src/audio/audio.h"
#include "src/games/framework/framework.h"

namespace ShakeDownGame {

class GameItem;
class JarItem;

// One per level scene. BeginGame registers the jar and the candies of the
// scene, saves the world gravity in oldPhysics and sets newPhysics for the
// run; EndGame puts the saved gravity back. The game starts on the first
// touch of the jar's drag surface (or StartPlaying); until then drags do not
// tilt the jar.
class Game : public BaseGame::Game<Game, GameItem> {
 public:
  engine::Vector3 oldPhysics{0, 0, 0};    // the world gravity saved at begin
  engine::Vector3 newPhysics{0, -5, 0};   // the world gravity during the game
  // Sounds, by id: a candy scored (one drawn from sfxScore..sfxScoreLast),
  // the level won.
  SoundIDs sfxScore = SoundIDs::SFX_COLLECT_ITEM_1;
  SoundIDs sfxScoreLast = SoundIDs::SFX_COLLECT_ITEM_4;
  SoundIDs sfxWin = SoundIDs::SFX_COMPLETED_THUMP;

  int GetColorID() override { return 2; }

  // The framework's begin, then not started, the gravity saved and the weak
  // one set. One log line when fewer candies are in play than CompleteScore.
  void BeginGame(bool isRefresh) override;
  // The framework's end, which puts the saved gravity back.
  void EndGame(bool isRefresh) override;

  // Marks the game started; the jar also does it on its first touch.
  void StartPlaying() { _started = true; }
  bool HasStarted() const { return _started; }

  // Adds s to the score, raises ScoreEvent with s and wins once the score
  // reaches CompleteScore. Ignored once the game has ended.
  void OnScore(int s);

  // ---- what the level shows (solver, tests); a scan of the items ----
  JarItem* GetJar() const;
  int GetScore() const { return _score; }
  // Candies in play that have not scored yet.
  int CandiesLeft() const;

  // Plays a sound id through the SoundSystem, if there is one.
  static void PlaySound(SoundIDs id);
  static void PlayRandomSound(SoundIDs first, SoundIDs last);

 private:
  bool _started = false;
};

// The item base of the shake-down game; adds nothing.
class GameItem : public BaseGame::GameItem<Game, GameItem> {};

}  // namespace ShakeDownGame
