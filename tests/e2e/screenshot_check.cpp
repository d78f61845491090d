// Checks a screenshot of the game against the content that should be on it:
//   doodlewick_screenshot_check showcase|game-view|result FILE.png
// Every picture must be the game's 540 x 960 view and not blank. The showcase
// shows its primitives in their colours and its title; the game view and the
// result screen show their panels and buttons in their colours and ink in
// their texts, each where the packaged layout puts it (the views are laid out
// here, without a device, at the picture's size). Exit 0 when all holds; 1
// with one line per fault otherwise.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/ui/ui.h"
#include "platform/fs/fs.h"
#include "tests/engine/render/showcase_probe.h"

namespace {

using engine::gfx::Image;

// What one part of a view must show.
enum class Look {
  Fill,  // most of its rectangle is its Image's colour
  Ink,   // some of its rectangle is its Text's colour, not all of it
};
struct Part {
  const char* path;  // below the view's root
  Look look;
};

struct Mode {
  const char* name;
  const char* view;  // resource path of the view; null for the showcase scene
  std::vector<Part> parts;
};

const std::vector<Mode>& Modes() {
  static const std::vector<Mode> modes = {
      {"showcase", nullptr, {}},
      {"game-view",
       "UI/Views/Game",
       {{"Safe/TopPanel/TitlePlate/LevelTitle", Look::Ink}, {"Safe/TopPanel/SkipButton/Label", Look::Ink}}},
      {"result",
       "UI/Views/Result",
       {{"Safe/Panel/Face", Look::Fill},
        {"Safe/Panel/Ribbon", Look::Fill},
        {"Safe/NextButton", Look::Fill},
        {"Safe/SettingsButton", Look::Fill},
        {"Safe/Panel/Ribbon/Title", Look::Ink},
        {"Safe/Panel/HandSlot/Hand/Star", Look::Ink},
        {"Safe/NextButton/Label", Look::Ink}}},
  };
  return modes;
}

bool Near(glm::u8vec4 pixel, engine::Color want, int tolerance) {
  const glm::ivec3 w(glm::round(engine::Vector3(want.r, want.g, want.b) * 255.0f));
  return glm::all(glm::lessThanEqual(glm::abs(glm::ivec3(pixel) - w), glm::ivec3(tolerance)));
}

// The share (0..1) of a view-pixel rectangle's pixels near a colour, and its area.
std::pair<float, int> Share(const Image& frame, const engine::Rect& r, engine::Color want, int tolerance) {
  int matching = 0, area = 0;
  for (int y = std::max(0, int(r.y)); y < std::min(frame.height, int(r.y + r.height)); ++y)
    for (int x = std::max(0, int(r.x)); x < std::min(frame.width, int(r.x + r.width)); ++x) {
      ++area;
      matching += Near(frame.At(x, frame.height - 1 - y), want, tolerance) ? 1 : 0;  // y up
    }
  return {area == 0 ? 0.0f : float(matching) / float(area), area};
}

std::vector<std::string> CheckView(const Image& frame, const Mode& mode) {
  std::vector<std::string> faults = showcase::BlankFaults(frame);
  const engine::Prefab* layers = engine::Resources::LoadPrefab("UI/UIManager");
  engine::GameObject* ui = layers ? engine::Instantiate(layers) : nullptr;
  engine::Transform* canvas = ui ? ui->GetTransform()->Find("Layers/Foreground") : nullptr;
  const engine::Prefab* prefab = engine::Resources::LoadPrefab(mode.view);
  engine::GameObject* view = canvas && prefab ? engine::Instantiate(prefab, canvas) : nullptr;
  if (!view) return {std::string("cannot lay out ") + mode.view};
  for (const Part& part : mode.parts) {
    engine::Transform* t = view->GetTransform()->Find(part.path);
    auto* rect = t ? t->GetGameObject()->GetComponent<engine::RectTransform>() : nullptr;
    const std::string name = std::string(mode.view) + "/" + part.path;
    if (!rect) {
      faults.push_back("no " + name + " in the layout");
      continue;
    }
    const engine::Rect box = rect->GetScreenRect();
    if (part.look == Look::Fill) {
      auto* image = t->GetGameObject()->GetComponent<engine::Image>();
      if (!image) {
        faults.push_back(name + " has no image");
        continue;
      }
      const auto [share, area] = Share(frame, box, image->color, 24);
      if (area < 400 || share < 0.5f)
        faults.push_back(name + ": " + std::to_string(int(share * 100)) + "% of its " + std::to_string(area) +
                         " pixels are its colour " + image->color.ToHex());
    } else {
      auto* text = t->GetGameObject()->GetComponent<engine::Text>();
      if (!text) {
        faults.push_back(name + " has no text");
        continue;
      }
      const auto [share, area] = Share(frame, box, text->color, 40);
      if (area < 200 || share < 0.02f || share > 0.6f)
        faults.push_back(name + ": " + std::to_string(int(share * 100)) + "% of its " + std::to_string(area) +
                         " pixels are its text colour " + text->color.ToHex() + ": no text drawn there");
    }
  }
  return faults;
}

}  // namespace

int main(int argc, char** argv) {
  const Mode* mode = nullptr;
  for (const Mode& m : Modes())
    if (argc == 3 && argv[1] == std::string(m.name)) mode = &m;
  if (mode == nullptr) {
    std::fprintf(stderr, "usage: doodlewick_screenshot_check showcase|game-view|result FILE.png\n");
    return 2;
  }
  std::ifstream in(argv[2], std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::optional<Image> shot = engine::gfx::DecodeImage(bytes, argv[2]);
  if (!shot) {
    std::fprintf(stderr, "screenshot check: %s is not a picture\n", argv[2]);
    return 1;
  }
  if (shot->width != 540 || shot->height != 960) {
    std::fprintf(stderr, "screenshot check: %s is %dx%d, not 540x960\n", argv[2], shot->width, shot->height);
    return 1;
  }
  // The content without a device gives the places and colours to look for.
  engine::AssetDatabase::SetRoot(platform::fs::AssetsPath());
  engine::World world(engine::WorldOptions{true, 1});
  engine::Screen::SetSize(shot->width, shot->height);
  engine::Screen::SetSafeArea({0, 0, float(shot->width), float(shot->height)});
  std::vector<std::string> faults;
  if (mode->view == nullptr) {
    if (!engine::SceneManager::LoadScene("Showcase")) return 1;
    faults = showcase::CheckFrame(*shot);
  } else {
    faults = CheckView(*shot, *mode);
  }
  for (const std::string& fault : faults) std::fprintf(stderr, "screenshot check: %s: %s\n", mode->name, fault.c_str());
  return faults.empty() ? 0 : 1;
}
