#pragma once
// Which scene files are levels, told apart from the file names alone, so a
// test can check the packaged level list against the folder without asking
// the code that made the list.

#include <set>
#include <string>

namespace testsupport {

// The level scenes of a scenes folder, by stem: the hand-made
// "<MiniGame>_<N>.json" (N a positive number) and the generated
// "<MiniGame>_Gen<NN>.json". Empty when the folder cannot be read.
std::set<std::string> LevelScenes(const std::string& scenesFolder);

}  // namespace testsupport
