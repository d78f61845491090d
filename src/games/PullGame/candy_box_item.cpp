/*
 * Fills a box with candies over several frames and then makes the game ready. Start launches
 * Spawn, which waits for a game, places each candy at its Cell plus a random offset, registers it,
 * and colours it once the frame has ended.
 */
#include <algorithm>
#include <cmath>

#include "platform/log/log.h"
#include "src/games/PullGame/PullGame.h"

namespace PullGame {

int CandyBoxItem::Columns() const {
  // A hair over the cell so that an extent of exactly n cells gives n + 1
  // columns in spite of float rounding.
  return std::max(1, static_cast<int>(std::floor((MaxX - MinX) / deltaBall + 1e-4f)) + 1);
}

// With the default bounds of -1 to 1 there are floor(2 / 0.8) + 1 = 3 columns, so index 4 falls in
// column 1 of row 1, at x = -0.2 and y = 0.8.
engine::Vector3 CandyBoxItem::Cell(int index) const {
  const int columns = Columns();
  const int col = index % columns, row = index / columns;
  return {MinX + deltaBall * static_cast<float>(col), MinY + deltaBall * static_cast<float>(row), 0.0f};
}

void CandyBoxItem::Start() { StartRoutine(Spawn()); }

engine::Routine CandyBoxItem::Spawn() {
  // Named, not a temporary in the co_await (g++ 12 destroys its captures twice).
  const engine::WaitUntil registered{[this] { return GetGame() != nullptr; }};
  co_await registered;
  if (!candy) {
    platform::log::Warning("Pull: " + GetGameObject()->GetName() + " has no candy template");
  }
  for (int i = 0; i < numCandy && candy; ++i) {
    engine::GameObject* object = engine::Instantiate(candy.Get(), GetTransform());
    if (!object) break;
    const float r = engine::Random::Range(-JITTER, JITTER);
    object->GetTransform()->SetLocalPosition(Cell(i) + engine::Vector3{r, r, 0.0f});
    engine::Ref<CandyItem> item = object->GetComponent<CandyItem>();
    // An object without a CandyItem stays in the box but is never registered, and the loop moves
    // on without waiting a frame.
    if (!item) continue;
    Game* game = GetGame();
    if (!game) break;
    game->AddObject(item.Get());
    co_await engine::WaitForEndOfFrame{};
    // The candy or the game may have gone during the wait, so both are checked again before use.
    game = GetGame();
    if (!item || !game) continue;
    if (isColor) {
      if (game->IsColorVariant()) {
        item->OnSetColor(fixedColor);
        item->ColorID = ColorID;
        item->RefreshMark();
      } else {
        // Outside the colour variant a coloured box's fixedColor and ColorID are ignored.
        item->OnSetColor(engine::Color::White());
      }
    }
  }
  // A missing template or an early break also ends up here, so a box that lays nothing still
  // counts as spawned.
  spawned = true;
  if (Game* game = GetGame()) game->SetReady(true);
}

}  // namespace PullGame

DW_REGISTER_COMPONENT(PullGame::CandyBoxItem, "PullGame.CandyBoxItem") {
  using PullGame::CandyBoxItem;
  t.Base<PullGame::GameItem>();
  t.Field("candy", &CandyBoxItem::candy);
  t.Field("isColor", &CandyBoxItem::isColor);
  t.Field("fixedColor", &CandyBoxItem::fixedColor);
  t.Field("ColorID", &CandyBoxItem::ColorID);
  t.Field("numCandy", &CandyBoxItem::numCandy);
  t.Field("MinX", &CandyBoxItem::MinX);
  t.Field("MaxX", &CandyBoxItem::MaxX);
  t.Field("MinY", &CandyBoxItem::MinY);
}
