/*
 * Registers the item base, leaving its whole description to the framework.
 */
#include "src/games/BallDropGame/BallDropGame.h"

DW_REGISTER_COMPONENT(BallDropGame::GameItem, "BallDropGame.GameItem") { BaseGame::DescribeGameItem(t); }
