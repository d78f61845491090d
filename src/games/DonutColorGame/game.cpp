/*
 * Runs a level as taps that start coroutines. Awake stacks the donuts, then OnTapID takes the top
 * one off its peg for LiftRoutine, and the next tap hands it to DropRoutine. Once the donut has
 * landed, DropRoutine reads the pegs into a Board, which decides both the score change and the
 * win. WinRoutine then lights the pegs and reports the win to the framework.
 */
#include "platform/log/log.h"
#include "src/audio/audio.h"
#include "src/games/DonutColorGame/DonutColorGame.h"

namespace DonutColorGame {

namespace {
void Play(SoundIDs id) {
  if (SoundSystem* sounds = SoundSystem::Instance()) sounds->PlaySFX(id);
}
}  // namespace

void Game::Awake() {
  GameBase::Awake();
  for (size_t i = 0; i < _bobItem.size(); ++i) {
    BobItem* bob = _bobItem[i].Get();
    if (!bob) {
      platform::log::Warning("DonutColorGame: " + GetGameObject()->GetName() + ": _bobItem " + std::to_string(i) +
                             " is not a peg; taps on it are ignored");
      continue;
    }
    // The peg's click sends BobID and OnTapID uses it as an index, so a mismatch makes a tap act
    // on another peg.
    if (bob->BobID != static_cast<int>(i))
      platform::log::Warning("DonutColorGame: " + bob->GetGameObject()->GetName() + " has BobID " +
                             std::to_string(bob->BobID) + " but is peg " + std::to_string(i) + " of the game");
    bob->ReOrderDonut();
  }
}

void Game::BeginGame(bool isRefresh) {
  GameBase::BeginGame(isRefresh);
  // Colours already gathered at the start are scored with the first drop, since every peg begins
  // as not gathered.
  gathered.assign(_bobItem.size(), false);
}

BobItem* Game::GetBob(int index) const {
  return index >= 0 && index < BobCount() ? _bobItem[static_cast<size_t>(index)].Get() : nullptr;
}

Board Game::GetBoard() const {
  std::vector<std::vector<int>> pegs;
  pegs.reserve(_bobItem.size());
  // A missing peg becomes an empty one, which keeps board indices equal to those of _bobItem.
  for (const engine::Ref<BobItem>& bob : _bobItem) pegs.push_back(bob ? bob->GetColors() : std::vector<int>{});
  return Board(std::move(pegs));
}

void Game::OnTapID(int pos) {
  if (!canTap || !IsRunning()) return;
  BobItem* bob = GetBob(pos);
  if (!bob) return;
  if (!activeDonut) {
    DonutItem* top = bob->GetDonut();
    if (!top) return;
    canTap = false;
    // The donut leaves the stack at once, so a peg of four counts three meanwhile and a second tap
    // on it finds room.
    bob->RemoveDonut();
    activeDonut = top;
    oldPos = pos;
    StartRoutine(LiftRoutine());
    return;
  }
  const int destination = DropTarget(pos, oldPos, bob->GetDonutCount());
  StartRoutine(DropRoutine(GetBob(destination) ? destination : oldPos));
  oldPos = -1;
  canTap = false;
}

// Both routines start with a donut lifted; should it be gone (destroyed by
// other content) they give taps back instead of waiting for one forever.
engine::Routine Game::LiftRoutine() {
  DonutItem* donut = activeDonut.Get();
  if (!donut) {
    canTap = true;
    co_return;
  }
  Play(SoundIDs::SFX_DONUT_UP_1);
  engine::Tweens::LocalMoveY(donut->GetTransform(), LIFT_Y, LIFT_TIME).SetEase(engine::Ease::OutBack);
  donut->OnActive();
  // Longer than LIFT_TIME, so the rise is over before a drop can start its own tweens.
  co_await engine::WaitForSeconds{LIFT_HOLD};
  HapticFeedback::Generate(UIFeedbackType::ImpactLight);
  canTap = true;
}

engine::Routine Game::DropRoutine(int destination) {
  engine::Ref<DonutItem> lifted = activeDonut;
  engine::Ref<BobItem> target = GetBob(destination);
  if (!lifted || !target) {
    canTap = true;
    co_return;
  }
  Play(SoundIDs::SFX_DONUT_DOWN_1);
  engine::Transform* node = lifted->GetTransform();
  const engine::Vector3 peg = target->GetTransform()->GetPosition();
  engine::Tweens::MoveX(node, peg.x, MOVE_TIME).SetEase(engine::Ease::InOutSine);
  engine::Tweens::MoveZ(node, peg.z, MOVE_TIME).SetEase(engine::Ease::InOutSine);
  co_await engine::WaitForSeconds{MOVE_TIME};

  // The donut or the peg may have been destroyed during the wait, so both are checked again.
  if (!lifted || !target) {
    canTap = true;
    co_return;
  }
  // The height must be read before AddDonut: on a peg of two it is 2.3 + 2.3 * 2 = 6.9, the third
  // slot, and afterwards it would be one slot too high.
  engine::Tweens::MoveY(lifted->GetTransform(), target->GetTopPosition(), MOVE_TIME).SetEase(engine::Ease::InQuad);
  lifted->OnIdle();
  target->AddDonut(lifted.Get());
  activeDonut = nullptr;
  co_await engine::WaitForSeconds{DROP_HOLD};

  if (CameraShake* shake = cameraShake.Get()) shake->Shake(SHAKE_TIME);
  HapticFeedback::Generate(UIFeedbackType::ImpactLight);
  for (const engine::Ref<BobItem>& bob : _bobItem)
    if (bob && !bob->IsCorrect()) bob->OnShowEffect(false);
  const Board board = GetBoard();
  // Scored before the win test, so the colour that completes the level is counted too.
  ScoreGathered(board);
  if (board.IsWon(totalColor)) {
    isWinning = true;
    StartRoutine(WinRoutine());
    co_return;
  }
  canTap = true;
}

// Compares each peg with its last scored state. Moving a colour's only donut to an empty peg gives
// -1 and +1, so no event is raised, though the new peg still gets its chime and burst.
void Game::ScoreGathered(const Board& board) {
  gathered.resize(_bobItem.size(), false);
  int change = 0;
  for (int i = 0; i < board.PegCount(); ++i) {
    const bool now = board.IsGathered(i);
    if (now == gathered[static_cast<size_t>(i)]) continue;
    gathered[static_cast<size_t>(i)] = now;
    change += now ? 1 : -1;
    if (!now) continue;
    Play(SoundIDs::SFX_COLLECT_ITEM_1);
    BobItem* bob = GetBob(i);
    if (!gatheredBurst || !bob) continue;
    if (engine::GameObject* burst = engine::Instantiate(gatheredBurst.Get(), GetTransform())) {
      const engine::Vector3 peg = bob->GetTransform()->GetPosition();
      burst->GetTransform()->SetPosition({peg.x, bob->GetTopPosition(), peg.z});
      engine::Destroy(burst, BURST_LIFE);
    }
  }
  if (change != 0)
    if (IntEvent* channel = ScoreEvent.Get()) channel->Raise(change);
}

engine::Routine Game::WinRoutine() {
  // Counts lit pegs, not indices, so empty pegs skip no note; from the fourth lit peg on the
  // offset stays at 3.
  int lit = 0;
  for (size_t i = 0; i < _bobItem.size(); ++i) {
    BobItem* bob = _bobItem[i].Get();
    if (!bob || bob->IsEmpty()) continue;
    bob->OnShowEffect(true);
    // A rising chime, one note a peg.
    Play(static_cast<SoundIDs>(static_cast<int>(SoundIDs::SFX_COLLECT_ITEM_1) + std::min(lit++, 3)));
    co_await engine::WaitForSeconds{WIN_STEP};
  }
  co_await engine::WaitForSeconds{WIN_PAUSE};
  SetWin();
}

}  // namespace DonutColorGame

DW_REGISTER_COMPONENT(DonutColorGame::Game, "DonutColorGame.Game") {
  using DonutColorGame::Game;
  BaseGame::DescribeGame(t);
  t.Field("_bobItem", &Game::_bobItem);
  t.Field("cameraShake", &Game::cameraShake);
  t.Field("totalColor", &Game::totalColor);
  t.Field("gatheredBurst", &Game::gatheredBurst);
}

DW_REGISTER_COMPONENT(DonutColorGame::GameItem, "DonutColorGame.GameItem") { BaseGame::DescribeGameItem(t); }
