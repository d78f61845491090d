// doodlewick-soundgen: synthesises the game's sound clips into an assets folder.

#include <cstdio>
#include <string>

#include "tools/soundgen/soundgen.h"

namespace {

constexpr const char* USAGE =
    "usage: doodlewick-soundgen --out DIR\n"
    "Synthesises every sound clip into DIR/sounds/<NAME>.wav and writes the\n"
    "id-ordered clip list DIR/sounds/clips.json.\n";

}  // namespace

int main(int argc, char** argv) {
  std::string outDir;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(USAGE, stdout);
      return 0;
    }
    // A trailing --out with no value falls through to the unknown-argument branch. If the option
    // is repeated, the last folder wins.
    if (arg == "--out" && i + 1 < argc) {
      outDir = argv[++i];
    } else {
      std::fprintf(stderr, "Soundgen: unknown argument '%s'\n%s", arg.c_str(), USAGE);
      return 2;
    }
  }
  // This also catches an explicitly empty folder argument, before anything is written.
  if (outDir.empty()) {
    std::fprintf(stderr, "Soundgen: no output folder given\n%s", USAGE);
    return 2;
  }
  std::string error;
  // The error text already carries its "Soundgen: " prefix, so it is printed as is. Status 1 means
  // writing failed, while 2 means bad usage.
  if (!soundgen::WriteClips(outDir, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::printf("Soundgen: wrote %zu clips to %s/sounds\n", soundgen::ClipNames().size(), outDir.c_str());
  return 0;
}
