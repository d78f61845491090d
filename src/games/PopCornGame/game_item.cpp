/*
 * Registers the popcorn item base, whose whole description comes from the framework's
 * DescribeGameItem.
 */
#include "src/games/PopCornGame/PopCornGame.h"

DW_REGISTER_COMPONENT(PopCornGame::GameItem, "PopCornGame.GameItem") { BaseGame::DescribeGameItem(t); }
