/*
 * Registers the slice game's item base, with the framework supplying its description.
 */
#include "src/games/SliceGame/SliceGame.h"

DW_REGISTER_COMPONENT(SliceGame::GameItem, "SliceGame.GameItem") { BaseGame::DescribeGameItem(t); }
