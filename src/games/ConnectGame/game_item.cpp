/*
 * Registers the connect item base with the framework's own item description.
 */
#include "src/games/ConnectGame/ConnectGame.h"

DW_REGISTER_COMPONENT(ConnectGame::GameItem, "ConnectGame.GameItem") { BaseGame::DescribeGameItem(t); }
