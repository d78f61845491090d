/*
 * Registers the item base and the track parts under the names prefabs use, leaving their fields to
 * the shared describe functions of the framework and the rail code.
 */
#include "src/games/HookGame/HookGame.h"

DW_REGISTER_COMPONENT(HookGame::GameItem, "HookGame.GameItem") { BaseGame::DescribeGameItem(t); }
DW_REGISTER_COMPONENT(HookGame::RailSegment, "HookGame.RailSegment") { rail::DescribeRailSegment(t); }
DW_REGISTER_COMPONENT(HookGame::StraightRailSegment, "HookGame.StraightRailSegment") {
  rail::DescribeStraightRailSegment(t);
}
DW_REGISTER_COMPONENT(HookGame::CurveRailSegment, "HookGame.CurveRailSegment") {
  rail::DescribeCurveRailSegment(t);
}
DW_REGISTER_COMPONENT(HookGame::Rail, "HookGame.Rail") { rail::DescribeRail(t); }
