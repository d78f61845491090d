// doodlewick-icongen: the game's SVG icon as PNG files for the desktop.
//   doodlewick-icongen --in icon.svg --out DIR --sizes 48,64,128,256
// writes DIR/<N>x<N>/apps/doodlewick.png for every size (the icon theme's layout).

#include <stb_image_write.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "icongen.h"

int main(int argc, char** argv) {
  std::string in, out, sizes;
  // Arguments are read as flag and value pairs; the i + 1 < argc bound keeps argv[i + 1] a real
  // argument.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--in") in = argv[i + 1];
    else if (flag == "--out") out = argv[i + 1];
    else if (flag == "--sizes") sizes = argv[i + 1];
  }
  if (in.empty() || out.empty() || sizes.empty()) {
    std::fprintf(stderr, "usage: doodlewick-icongen --in icon.svg --out DIR --sizes 48,64,...\n");
    return 2;
  }
  std::ifstream file(in, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  // A failed open has already left file in a failed state, so the test still catches it after the
  // copy. An empty file passes here and reaches Parse as empty text.
  if (!file) {
    std::fprintf(stderr, "icongen: cannot read %s\n", in.c_str());
    return 1;
  }
  std::string error;
  std::optional<icongen::Icon> icon = icongen::Parse(text.str(), error);
  if (!icon) {
    std::fprintf(stderr, "icongen: %s: %s\n", in.c_str(), error.c_str());
    return 1;
  }
  std::stringstream list(sizes);
  for (std::string item; std::getline(list, item, ',');) {
    const int size = std::atoi(item.c_str());
    // atoi gives 0 for an item that does not start with a number, so the lower bound refuses that
    // too. Sizes listed before a bad one are already written.
    if (size < 8 || size > 1024) {
      std::fprintf(stderr, "icongen: bad size \"%s\"\n", item.c_str());
      return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(out) / (item + "x" + item) / "apps";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string path = (folder / "doodlewick.png").string();
    const std::vector<std::uint8_t> pixels = icongen::Rasterise(*icon, size);
    // Four bytes per RGBA pixel make a row size * 4 bytes long, 192 at size 48. A folder that
    // could not be created shows up here as a failed write.
    if (!stbi_write_png(path.c_str(), size, size, 4, pixels.data(), size * 4)) {
      std::fprintf(stderr, "icongen: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
