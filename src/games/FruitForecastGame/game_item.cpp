/*
 * Registers the item base with the framework's own item description alone.
 */
#include "src/games/FruitForecastGame/FruitForecastGame.h"

DW_REGISTER_COMPONENT(FruitForcecastGame::GameItem, "FruitForcecastGame.GameItem") { BaseGame::DescribeGameItem(t); }
