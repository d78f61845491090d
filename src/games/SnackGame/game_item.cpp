/*
 * Registers GameItem for content by name, adding no fields here.
 */
#include "src/games/SnackGame/SnackGame.h"

DW_REGISTER_COMPONENT(SnackGame::GameItem, "SnackGame.GameItem") { BaseGame::DescribeGameItem(t); }
