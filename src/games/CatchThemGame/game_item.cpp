/*
 * Registers the item base through the framework's shared game item description.
 */
#include "src/games/CatchThemGame/CatchThemGame.h"

DW_REGISTER_COMPONENT(CatchThemGame::GameItem, "CatchThemGame.GameItem") { BaseGame::DescribeGameItem(t); }
