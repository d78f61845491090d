// doodlewick-promoart: writes the cross-promotion's packaged sprite sheet.

#include <cstdio>
#include <fstream>
#include <string>

#include "tools/devserver/devserver.h"

int main(int argc, char** argv) {
  // Exit status 2 means wrong usage, 1 that no sheet could be made or written.
  if (argc != 2) {
    std::fprintf(stderr, "usage: doodlewick-promoart OUT\nWrites a 4 x 2 sheet of 128-pixel doughnut frames as PNG bytes.\n");
    return 2;
  }
  const std::string png = devserver::MakeFoodSheet(4, 2, 128, "#f28cb1");
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(png.data(), static_cast<std::streamsize>(png.size()));
  // The flush forces buffered bytes out so that a write error shows in the exit status. By now the
  // output file has already been truncated.
  if (png.empty() || !out.flush()) {
    std::fprintf(stderr, "promoart: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
