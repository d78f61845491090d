/*
 * Moves the belt, spawns foods onto it and decides how the level ends. UpdateGame slides the belt
 * towards negative z and counts nextPos down to the next spawn. Points arrive through OnScore and
 * a loss through OnLose; whichever decides the level first sets isWin, which stops the belt and
 * blocks a second ending, and EndLevel reports the result after a delay.
 */
#include "src/games/SliceGame/SliceGame.h"

#include <string>

#include "engine/physics/physics.h"
#include "platform/log/log.h"

namespace SliceGame {


void Game::BeginGame(bool isRefresh) {
  GameBase::BeginGame(isRefresh);
  // Read before the change below, which would otherwise be saved as the old gravity.
  oldPhysics = engine::Physics::GetGravity();
  worldChanges.SetGravity(newPhysics);
  // A kept piece falls through everything but the bowl, and cut pieces
  // never shove the uncut ones still riding the belt.
  int pieceLayer = -1;
  for (const engine::AssetRef<engine::Prefab>& food : foodTemplates) {
    const engine::Prefab* prefab = food.Get();
    if (!prefab) continue;
    for (const engine::ObjectBlueprint& piece : prefab->root.children) {
      // One layer is kept for all pieces: if the templates differ, the last tagged child read
      // decides.
      if (piece.tag == SLICE_TAG) pieceLayer = piece.layer;
    }
  }
  // -1 means that no template has a tagged piece, so there is no layer to set up.
  if (pieceLayer >= 0 && pieceLayer != KnifeItem::RETAINED_LAYER) {
    worldChanges.IgnoreLayerCollision(pieceLayer, pieceLayer, true);
    worldChanges.IgnoreLayerCollision(pieceLayer, KnifeItem::RETAINED_LAYER, true);
  }
  if (!tfFoods) platform::log::Warning("SliceGame: " + GetGameObject()->GetName() + " has no belt (tfFoods)");
  if (foodTemplates.empty()) platform::log::Warning("SliceGame: " + GetGameObject()->GetName() + " has no food templates");
}

void Game::EndGame(bool isRefresh) { GameBase::EndGame(isRefresh); }

void Game::UpdateGame(float dt) {
  GameBase::UpdateGame(dt);
  // isWin is set on a loss too, so the belt stops in both cases.
  if (isWin) return;
  movingDistance -= speed * dt;
  // nextPos is the distance the belt still has to travel before the next food. A frame that spawns
  // sets it anew and counts nothing down.
  if (nextPos <= 0) AddMoreFood();
  else nextPos -= speed * dt;
  if (engine::Transform* belt = tfFoods.Get()) {
    const engine::Vector3 p = belt->GetLocalPosition();
    belt->SetLocalPosition({0.0f, p.y, movingDistance});
  }
}

// ---- spawning ------------------------------------------------------------------

FoodItem* Game::SpawnFood(float localZ, bool centred) {
  engine::Transform* belt = tfFoods.Get();
  if (!belt || foodTemplates.empty()) return nullptr;
  const size_t pick = static_cast<size_t>(engine::Random::Range(0, static_cast<int>(foodTemplates.size())));
  const engine::Prefab* prefab = foodTemplates[pick].Get();
  if (!prefab) {
    platform::log::Warning("SliceGame: " + GetGameObject()->GetName() + ": food template " + std::to_string(pick) +
                           " is missing");
    return nullptr;
  }
  engine::GameObject* food = engine::Instantiate(prefab, belt);
  if (!food) return nullptr;
  const FoodLength* length = food->GetComponent<FoodLength>();
  // Unless centred, localZ is the food's near edge: a length of 2 at localZ 10 puts the middle at
  // 11, so the food spans 10 to 12.
  const float half = centred || !length ? 0.0f : length->lenght * 0.5f;
  engine::Transform* t = food->GetTransform();
  const engine::Vector3 own = t->GetLocalPosition();
  t->SetLocalPosition({own.x, own.y, localZ + half});
  FoodItem* item = food->GetComponent<FoodItem>();
  // Only a food with a FoodItem joins the game's items. One without stays on the belt, and the
  // caller gets null.
  if (item) AddObject(item);
  else platform::log::Warning("SliceGame: food template " + prefab->GetPath() + " has no SliceGame.FoodItem");
  return item;
}

void Game::AddMoreFood() {
  if (isFirstTime) {
    isFirstTime = false;
    for (float z : FIRST_ROW) SpawnFood(z, true);
  }
  // Subtracting movingDistance cancels the belt's own shift: with startPos 10 and the belt at -4
  // the local z is 14, which is 10 again outside an unscaled belt.
  FoodItem* food = SpawnFood(startPos - movingDistance, false);
  const FoodLength* length = food ? food->GetComponent<FoodLength>() : nullptr;
  // Adding the length makes the random gap run from this food's far edge to the next one's near
  // edge. A failed spawn counts as length 1, so it is not tried again on every frame.
  nextPos = engine::Random::Range(GAP_MIN, GAP_MAX) + (length ? length->lenght : 1.0f);
}

std::vector<FoodItem*> Game::GetFoods() const {
  std::vector<FoodItem*> out;
  for (const engine::Ref<GameItem>& ref : gameItems) {
    auto* food = dynamic_cast<FoodItem*>(ref.Get());
    if (food && !food->IsDeleted()) out.push_back(food);
  }
  return out;
}

// ---- score and the end ---------------------------------------------------------

void Game::OnSlice() {
  // This only raises the event; _score changes in OnScore alone.
  if (IntEvent* channel = ScoreEvent.Get()) channel->Raise(1);
}

void Game::OnScore(int score) {
  _score += score;
  if (_score >= CompleteScore && !isWin) {
    // Set before the routine starts, so a cut or a loss during the wait cannot start another
    // ending. Later points still add to _score.
    isWin = true;
    StartRoutine(EndLevel(true));
  }
}

void Game::OnLose() {
  if (isWin) return;
  // Here the flag means that the level is decided, not that it is won.
  isWin = true;
  StartRoutine(EndLevel(false));
}

engine::Routine Game::EndLevel(bool win) {
  if (win) {
    // The knife's win scene starts first and plays during the wait; SetWin follows only after
    // WIN_WAIT seconds.
    if (KnifeItem* knife = knifeItem.Get()) knife->OnGameComplete();
    co_await engine::WaitForSeconds{WIN_WAIT};
    SetWin();
  } else {
    co_await engine::WaitForSeconds{LOSE_WAIT};
    SetLose();
  }
}

}  // namespace SliceGame

DW_REGISTER_COMPONENT(SliceGame::Game, "SliceGame.Game") {
  using SliceGame::Game;
  BaseGame::DescribeGame(t);
  t.Field("foodTemplates", &Game::foodTemplates);
  t.Field("tfFoods", &Game::tfFoods);
  t.Field("nextPos", &Game::nextPos);
  t.Field("speed", &Game::speed);
  t.Field("startPos", &Game::startPos);
  t.Field("knifeItem", &Game::knifeItem);
  t.Method("OnScore", &Game::OnScore);
  t.Method("OnSlice", &Game::OnSlice);
  t.Method("OnLose", &Game::OnLose);
}
