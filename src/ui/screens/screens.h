#pragma once
// The game's screens and their pieces: views pushed by resource path onto
// the view stack, and components of screen or level templates:
//
// - GameView ("UI/Views/Game"): the screen that stays up while the player
//   plays; it walks the levels (load, begin, watch, result, next).
// - ResultView ("UI/Views/Result"), WrongView, NumberPickView, with the
//   ResultIcon and ProgressBar parts.
// - SplashView ("UI/Views/Splash"), DebugView ("UI/Views/Debug") and the
//   development TestLoader.
// - SettingView ("UI/Views/Setting") with CustomizeButton; LanguagesView
//   ("UI/Views/LanguagesView"), RateView ("UI/Views/Rate"), UpdateView
//   ("UI/Views/Update"), ATTView ("UI/Views/ATTView") and Connect.
// - ComfortView ("UI/Views/Comfort") with its BeatCalibration, and
//   OpenViewButton, a button that opens a screen.
// - ScreenHooks: the calls into ads, the version check and cross-promotion,
//   which do nothing (or complete at once) until those parts install them.
//
// Every component registers under its own name ("GameView", "ResultView",
// ...). The look of the screens follows assets/STYLE.md. Main thread only.

#include "src/ui/screens/comfort_view.h"
#include "src/ui/screens/game_view.h"
#include "src/ui/screens/prompt_views.h"
#include "src/ui/screens/result_view.h"
#include "src/ui/screens/screen_hooks.h"
#include "src/ui/screens/screen_parts.h"
#include "src/ui/screens/setting_view.h"
#include "src/ui/screens/splash_view.h"
#include "src/ui/screens/test_loader.h"
