/*
 * Registers the item base, described wholly by the framework's DescribeGameItem.
 */
#include "src/games/PullGame/PullGame.h"

DW_REGISTER_COMPONENT(PullGame::GameItem, "PullGame.GameItem") { BaseGame::DescribeGameItem(t); }
