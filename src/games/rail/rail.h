#pragma once
// The shared rail track: straight and curved pieces between two end caps,
// laid by one build and carried by a turning body. Games that play on a
// track register the parts under their own names, over their own item base
// (see parts.h for the pattern), and run BuildTrack with a per-piece call
// that adds what they need on each piece (rings, or nothing).
//
// The track lives in its root's local x-y plane; headings are degrees from
// the local y axis towards −x (see track_path.h). Main thread only.

#include "src/games/rail/parts.h"
#include "src/games/rail/track_build.h"
#include "src/games/rail/track_path.h"
