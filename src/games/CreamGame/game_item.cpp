/*
 * Registers the item base, described wholly by the framework's item description.
 */
#include "src/games/CreamGame/CreamGame.h"

DW_REGISTER_COMPONENT(CreamGame::GameItem, "CreamGame.GameItem") { BaseGame::DescribeGameItem(t); }
