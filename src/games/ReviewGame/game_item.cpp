/*
 * Registers the item component with the fields the framework describes.
 */
#include "src/games/ReviewGame/ReviewGame.h"

DW_REGISTER_COMPONENT(ReviewGame::GameItem, "ReviewGame.GameItem") { BaseGame::DescribeGameItem(t); }
