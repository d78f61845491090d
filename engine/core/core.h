#pragma once
// The engine core: objects and components, transforms, scenes, content,
// the frame, time, random numbers, routines and tweens.

#include "engine/core/assets.h"
#include "engine/core/camera.h"
#include "engine/core/color_target.h"
#include "engine/core/component.h"
#include "engine/core/content.h"
#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/tween.h"
#include "engine/core/wiring.h"
#include "engine/core/world.h"
#include "engine/core/finders.h"
