#pragma once
// The view stack: every screen of the game is a UIView pushed by resource
// path onto one of three layers (UILayer) of the UIManager, which runs one
// show or hide transition at a time and queues the requests that arrive
// meanwhile.

#include "src/ui/viewstack/ui_layer.h"
#include "src/ui/viewstack/ui_manager.h"
#include "src/ui/viewstack/ui_view.h"
