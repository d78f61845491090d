#pragma once
// Time of the running world, read anywhere on the main thread.
//
// Game time (DeltaTime, GetTime) is scaled by the time scale; unscaled and
// real time are not. Inside a fixed step DeltaTime is the fixed step.
// With a fixed frame time (headless runs, tests) real time advances by the
// frame time too, so a run is repeatable.

#include <cstdint>

namespace engine {

struct Time {
  static float DeltaTime();
  static float UnscaledDeltaTime();
  static float FixedDeltaTime();
  static void SetFixedDeltaTime(float seconds);
  static float GetTime();          // game seconds since start-up
  static double GetTimeDouble();
  static float UnscaledTime();
  static float RealtimeSinceStartup();
  static float TimeScale();
  static void SetTimeScale(float scale);
  static uint64_t FrameCount();
  static bool InFixedStep();
};

struct Application {
  // Frames per second the real-time loop aims for (-1: as fast as the display allows).
  static void SetTargetFrameRate(int fps);
  static int TargetFrameRate();
  static void Quit();
  static bool IsQuitting();
  static bool IsFocused();
  static bool IsPaused();
};

}  // namespace engine
