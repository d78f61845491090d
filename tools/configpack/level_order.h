#pragma once
// The level list of the packaged configuration, made from the shipped level
// scenes so that a new level or mini-game needs no hand-kept list.
//
// A level scene is a file "<MiniGame>_<N>.json" (N a positive number) of the
// scenes folder; other scenes (the start-up scene, showcases, the build list)
// are not levels. Each mini-game's levels keep their number order, gentlest
// first; the games with fewer levels are spread evenly between those of the
// games with more, so neighbours share a mini-game only where the counts
// leave no other way. Generated levels, "<MiniGame>_Gen<NN>.json" (NN two
// or more digits, rising difficulty), follow every hand-made level,
// interleaved among their games by the same rule, each game's in NN order.

#include <string>
#include <vector>

namespace configpack {

// The level names among `sceneNames` (stems, no ".json"), in play order.
// Costs O(n log n) in the number of names.
std::vector<std::string> InterleaveLevels(const std::vector<std::string>& sceneNames);

// The level scenes of a scenes folder in play order; empty when the folder
// cannot be read or holds no level.
std::vector<std::string> ShippedLevelOrder(const std::string& scenesFolder);

}  // namespace configpack
