#pragma once
// Level progression and the save file: GameApplication (which level comes
// next, which were played, the debug mode with its developer console) and
// LevelHash (how a completed level is remembered).

#include "src/core/progression/game_application.h"
#include "src/core/progression/level_hash.h"
