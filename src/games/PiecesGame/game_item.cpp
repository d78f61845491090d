/*
 * Registers the item base with just the framework's own item description.
 */
#include "src/games/PiecesGame/PiecesGame.h"

DW_REGISTER_COMPONENT(PiecesGame::GameItem, "PiecesGame.GameItem") { BaseGame::DescribeGameItem(t); }
