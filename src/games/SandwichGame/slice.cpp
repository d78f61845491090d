/*
 * Registers a slice's authored fields; AddSlice sets the stack link.
 */
#include "src/games/SandwichGame/SandwichGame.h"

DW_REGISTER_COMPONENT(SandwichGame::Slice, "SandwichGame.Slice") {
  t.Field("isCap", &SandwichGame::Slice::isCap);
  t.Field("height", &SandwichGame::Slice::height);
}
