/*
 * Holds the one set of comfort options in force and pushes it into the engine. Apply stores the
 * setting first, then sets still motion, text scale and colour swaps, reading the palette file
 * again each time the colour-blind option is on. Reset changes only the stored options, so the
 * engine keeps what the last Apply gave it. CalmConfetti consults the same stored options and
 * rewrites the bursts in place.
 */
#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/animation/animation.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "platform/fs/fs.h"
#include "src/core/comfort/comfort.h"
#include "src/core/utils/logger.h"

namespace Comfort {
namespace {

ComfortSetting& State() {
  static ComfortSetting current;
  return current;
}

// The palette file's swaps; empty (with one log line) when it cannot be read.
std::vector<engine::RenderSystem::ColorSwap> ReadPalette() {
  const std::string file = engine::AssetDatabase::ResourceFile(PALETTE_PATH);
  const std::optional<std::string> text = platform::fs::ReadFile(file);
  // With exceptions off, malformed or empty text gives a discarded value that is not an object, so
  // the checks below catch it.
  const nlohmann::json j = nlohmann::json::parse(text.value_or(""), nullptr, false);
  std::vector<engine::RenderSystem::ColorSwap> swaps;
  const auto bad = [&](const std::string& what) {
    Logger::Warning(std::string(PALETTE_PATH) + " " + what + "; the colour-blind palette changes no colour", TAG);
    return std::vector<engine::RenderSystem::ColorSwap>{};
  };
  if (!text) return bad("cannot be read");
  if (!j.is_object() || !j.contains("swaps") || !j["swaps"].is_array()) return bad("has no list \"swaps\"");
  for (const nlohmann::json& entry : j["swaps"]) {
    const auto hex = [&](const char* key) -> std::optional<engine::Color> {
      if (!entry.is_object() || !entry.contains(key) || !entry[key].is_string()) return std::nullopt;
      return engine::Color::FromHex(entry[key].get<std::string>());
    };
    const std::optional<engine::Color> from = hex("from"), to = hex("to");
    // One bad entry drops the whole palette, including swaps already gathered. Each good entry
    // adds one swap, so the size is the zero-based index of the bad one.
    if (!from || !to) return bad("entry " + std::to_string(swaps.size()) + " is not {\"from\": \"#RRGGBB\", \"to\": \"#RRGGBB\"}");
    swaps.push_back({*from, *to});
  }
  return swaps;
}

}  // namespace

const ComfortSetting& Current() { return State(); }

void Apply(const ComfortSetting& setting) {
  State() = setting;
  engine::Animator::SetStillMotion(setting.reducedMotion);
  engine::UISystem::Current().SetTextScale(setting.TextScale());
  // The empty list is passed on purpose: skipping the call would leave an earlier palette in
  // place.
  engine::RenderSystem::Current().SetColorSwaps(setting.colorBlind ? ReadPalette() : std::vector<engine::RenderSystem::ColorSwap>{});
}

void Reset() { State() = ComfortSetting(); }

void CalmConfetti(engine::GameObject* confetti) {
  if (!confetti || !ReducedMotion()) return;
  // A few bits of colour that settle quickly, instead of a storm.
  constexpr float COUNT = 0.3f, LIFE = 0.5f, SIZE = 0.6f, SPEED = 0.6f;
  for (engine::ParticleBurst* burst : confetti->GetComponentsInChildren<engine::ParticleBurst>(true)) {
    // A count of 20 becomes 6, and a count of 1 rounds to 0 but is held at 1. The factors multiply
    // the present values, so a second call on the same object shrinks it again, from 6 to 2.
    burst->burstCount = std::max(1, static_cast<int>(std::lround(burst->burstCount * COUNT)));
    burst->lifetime *= LIFE;
    burst->sizeRange *= SIZE;
    burst->speedRange *= SPEED;
    burst->repeatInterval = 0.0f;
  }
}

}  // namespace Comfort
