#pragma once
// The command-line options of the game itself (as opposed to the window and
// the loop): the back-end, the network, the language, the level to play and
// the autoplay bot. Parsed beside the loop's options and applied before the
// world loads its first scene.

#include <string>
#include <vector>

#include "app/options.h"

namespace app {

// Takes the game option at args[i] (and its value, advancing i). Returns
// false when args[i] is not a game option; a bad value sets error.
bool ParseGameOption(const std::vector<std::string>& args, size_t& i, Options& options, std::string& error);
// Options that parse but cannot work together ("" when they can).
std::string CheckGameOptions(const Options& options);
// The usage lines of the game options.
const char* GameUsage();

// Before the world exists: the audio backend, the back-end address, the
// network, the advertising-id opt-out. Returns "" or the message to print
// before exiting with status 2.
std::string ApplyGameOptionsBeforeWorld(const Options& options);
// Once the packaged content is known: the start-up language and the level
// to play. Returns "" or the message for an exit with status 2.
std::string ApplyGameOptionsWithContent(const Options& options);

// Why the game's start-up gave up ("" when it did not): the run ends with
// a non-zero status.
const std::string& GameStartFailure();

}  // namespace app
