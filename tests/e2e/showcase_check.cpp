// Checks a screenshot of the Showcase scene against the scene itself:
//   doodlewick_showcase_check FILE.png
// Exit 0 when the picture is the game's 540 x 960 view showing the primitives
// in their colours and the title's text; 1 with one line per fault otherwise.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/fs/fs.h"
#include "tests/engine/render/showcase_probe.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: doodlewick_showcase_check FILE.png\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::optional<engine::gfx::Image> shot = engine::gfx::DecodeImage(bytes, argv[1]);
  if (!shot) {
    std::fprintf(stderr, "showcase check: %s is not a picture\n", argv[1]);
    return 1;
  }
  if (shot->width != 540 || shot->height != 960) {
    std::fprintf(stderr, "showcase check: %s is %dx%d, not 540x960\n", argv[1], shot->width, shot->height);
    return 1;
  }
  // The scene without a device gives the camera, the primitives and the title to look for.
  engine::AssetDatabase::SetRoot(platform::fs::AssetsPath());
  engine::World world(engine::WorldOptions{true, 1});
  engine::Screen::SetSize(shot->width, shot->height);
  if (!engine::SceneManager::LoadScene("Showcase")) return 1;
  const std::vector<std::string> faults = showcase::CheckFrame(*shot);
  for (const std::string& fault : faults) std::fprintf(stderr, "showcase check: %s\n", fault.c_str());
  return faults.empty() ? 0 : 1;
}
