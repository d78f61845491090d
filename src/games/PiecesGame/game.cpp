/*
 * Runs a level as a loop of routines: a piece is hung at the drop point, drags turn the tray slot
 * by slot, and a turn that reaches a free slot starts a drop, which hangs the next piece or plays
 * the win. The tray's yaw is derived from currentPos, while canRotate, isDrop and isAddPie refuse
 * turns as long as a routine is at work. A piece joins listPies once it has landed, and a list of
 * SLOTS pieces wins.
 */
#include <algorithm>

#include "platform/log/log.h"
#include "src/audio/audio.h"
#include "src/core/utils/utils.h"
#include "src/games/PiecesGame/PiecesGame.h"

namespace PiecesGame {

namespace {
void Play(SoundIDs id) {
  if (SoundSystem* sounds = SoundSystem::Instance()) sounds->PlaySFX(id);
}
// Where the camera rig closes in on the full pie.
const engine::Vector3 CLOSING_POSITION{0.0f, 4.0f, -9.0f};
const engine::Vector3 CLOSING_ROTATION{25.0f, 0.0f, 0.0f};
}  // namespace

void Game::Awake() {
  GameBase::Awake();
  listPies.clear();
  engine::Transform* tray = tfRotate.Get();
  if (!tray) return;
  for (PieItem* pie : tray->GetGameObject()->GetComponentsInChildren<PieItem>()) {
    // PieAt compares slots exactly, so a number out of range is wrapped first: 14 becomes 2, at
    // local yaw 60.
    pie->currentPos = Wrap(pie->currentPos);
    if (engine::GameObject* light = pie->objFakeLight.Get()) light->SetActive(false);
    pie->GetTransform()->SetLocalEulerAngles({0.0f, detaRotate * static_cast<float>(pie->currentPos), 0.0f});
    listPies.emplace_back(pie);
  }
}

void Game::BeginGame(bool isRefresh) {
  GameBase::BeginGame(isRefresh);
  // Slot p at local yaw 30 * p on a tray at 180 - 30 * p ends at 180, the yaw a hanging piece has.
  if (engine::Transform* tray = tfRotate.Get())
    tray->SetLocalEulerAngles({0.0f, 180.0f - detaRotate * static_cast<float>(currentPos), 0.0f});
  OnAddPie();
}

// In C++ the remainder of a negative number is not positive, so SLOTS is added before the second
// remainder: -1 gives 11, and 12 gives 0.
int Game::Wrap(int slot) { return ((slot % SLOTS) + SLOTS) % SLOTS; }

PieItem* Game::PieAt(int slot) const {
  for (const engine::Ref<PieItem>& pie : listPies)
    if (pie && pie->currentPos == slot) return pie.Get();
  return nullptr;
}

std::vector<int> Game::FreeSlots() const {
  std::vector<int> free;
  for (int slot = 0; slot < SLOTS; ++slot)
    if (!PieAt(slot)) free.push_back(slot);
  return free;
}

void Game::OnAddPie() {
  if (isAddPie) return;
  isAddPie = true;
  activeItem = nullptr;
  StartRoutine(AddPieRoutine());
}

engine::Routine Game::AddPieRoutine() {
  engine::Transform* drop = tfPieDrop.Get();
  engine::GameObject* object = piePrefab && drop ? engine::Instantiate(piePrefab.Get(), drop) : nullptr;
  engine::Ref<PieItem> pie = object ? object->GetComponent<PieItem>() : nullptr;
  if (!pie) {
    // Without a piece the tray can never fill: say so once and leave the
    // game waiting instead of spinning on nothing.
    platform::log::Warning("Pieces: " + GetGameObject()->GetName() + " has no drop point or no piece template with a PieItem");
    // isAddPie stays set on this path, which keeps later OnAddPie calls and turns blocked.
    if (object) engine::Destroy(object);
    co_return;
  }
  engine::Transform* t = pie->GetTransform();
  t->SetLocalPosition({0.0f, HANG_HEIGHT, 0.0f});
  t->SetLocalEulerAngles({0.0f, 180.0f, 0.0f});
  AddObject(pie.Get());
  pie->OnWaiting();
  co_await engine::WaitForSeconds{READY_TIME};
  if (!pie) {
    isAddPie = false;
    co_return;
  }
  // Set after the wait and not at creation, so DropActive cannot take a piece that is still being
  // prepared.
  activeItem = pie;
  isAddPie = false;
  canRotate = true;
}

void Game::ProcessMove(float x) {
  if (startPosition == engine::Vector3{0, 0, 0} || !canRotate || isDrop || isAddPie) return;
  // Movement is summed over events: with DETALMOVING 1, drags of 0.6 and 0.6 make 1.2, which turns
  // one slot and restarts the sum at 0. A single jump of 3 also turns one slot.
  distanceMove += x - startPosition.x;
  startPosition = {x, 0.0f, 0.0f};
  if (std::abs(distanceMove) <= DETALMOVING) return;
  Turn(distanceMove >= 0 ? 1 : -1);
  distanceMove = 0;
  if (!PieAt(currentPos)) DropActive();
}

void Game::Turn(int step) {
  currentPos = Wrap(currentPos + step);
  if (engine::Transform* tray = tfRotate.Get()) {
    // The target comes from currentPos and not from the present yaw, so a turn that interrupts
    // another leaves no error behind.
    engine::Tweens::Kill(tray);
    engine::Tweens::LocalRotate(tray, {0.0f, 180.0f - detaRotate * static_cast<float>(currentPos), 0.0f}, TURN_TIME)
        .SetEase(engine::Ease::Linear);
  }
  HapticFeedback::Generate(UIFeedbackType::ImpactLight);
  if (SoundSystem* sounds = SoundSystem::Instance()) sounds->PlayRandomSFX(SoundIDs::SFX_WHOOP_SMALL_1, SoundIDs::SFX_WHOOP_SMALL_3);
}

void Game::DropActive() {
  if (!activeItem || isDrop || !canRotate) return;
  isDrop = true;
  // Stays off until AddPieRoutine has the next piece ready.
  canRotate = false;
  StartRoutine(DropRoutine());
}

engine::Routine Game::DropRoutine() {
  engine::Ref<PieItem> pie = activeItem;
  // Longer than TURN_TIME, so the tray's tween has time to finish before the piece falls.
  co_await engine::WaitForSeconds{DROP_DELAY};
  if (!pie) {
    isDrop = false;
    OnAddPie();
    co_return;
  }
  pie->currentPos = currentPos;
  pie->OnDrop();
  if (engine::GameObject* light = pie->objFakeLight.Get()) light->SetActive(false);
  engine::Tweens::LocalMoveY(pie->GetTransform(), 0.0f, FALL_TIME).SetEase(engine::Ease::InQuad);
  co_await engine::WaitForSeconds{FALL_TIME};
  if (!pie) {
    isDrop = false;
    OnAddPie();
    co_return;
  }

  // Drops only happen over free slots, so a clash means content or a
  // caller put a piece there behind the rules' back.
  PieItem* clash = PieAt(pie->currentPos);
  // The world pose is kept while the tray becomes the parent, so later turns carry the piece
  // along.
  pie->GetTransform()->SetParent(tfRotate.Get(), true);
  Burst(pie->GetTransform()->GetPosition());
  if (clash) {
    pie->OnWrong();
    const bool canOver = pie->canOver;
    pie->Delete();
    engine::Destroy(pie->GetGameObject(), NEXT_DELAY);
    // On a loss isDrop stays set and no new piece is requested, so the tray takes no more turns.
    if (!canOver) {
      SetLose();
      co_return;
    }
    co_await engine::WaitForSeconds{NEXT_DELAY};
    activeItem = nullptr;
    isDrop = false;
    OnAddPie();
    co_return;
  }
  // Listed after the clash test, which would otherwise find the piece itself.
  listPies.push_back(pie);
  pie->OnCorrect();

  if (static_cast<int>(listPies.size()) < SLOTS) {
    co_await engine::WaitForSeconds{NEXT_DELAY};
    activeItem = nullptr;
    OnAddPie();
    isDrop = false;
    co_return;
  }
  co_await WinRoutine();
}

// SetWin comes 3.5 s after the landing: WIN_HOLD of 3 s, then CAMERA_TIME of 0.5 s, which is
// waited out even without a camera rig.
engine::Routine Game::WinRoutine() {
  if (engine::Animator* anim = _winAnim.Get()) anim->SetEnabled(true);
  Play(SoundIDs::SFX_COLLECT_ITEM_4);
  co_await engine::WaitForSeconds{WIN_HOLD};
  if (CameraShake* rig = cameraShake.Get()) {
    engine::Transform* t = rig->GetTransform();
    engine::Tweens::Move(t, CLOSING_POSITION, CAMERA_TIME).SetEase(engine::Ease::InOutSine);
    engine::Tweens::Rotate(t, CLOSING_ROTATION, CAMERA_TIME).SetEase(engine::Ease::InOutSine);
  }
  co_await engine::WaitForSeconds{CAMERA_TIME};
  SetWin();
}

void Game::Burst(engine::Vector3 at) const {
  if (!landEffect) return;
  engine::GameObject* burst = engine::Instantiate(landEffect.Get(), GetTransform());
  if (!burst) return;
  burst->GetTransform()->SetPosition(at);
  engine::Destroy(burst, BURST_LIFE);
}

}  // namespace PiecesGame

DW_REGISTER_COMPONENT(PiecesGame::Game, "PiecesGame.Game") {
  using PiecesGame::Game;
  BaseGame::DescribeGame(t);
  t.Field("tfRotate", &Game::tfRotate);
  t.Field("tfPieDrop", &Game::tfPieDrop);
  t.Field("piePrefab", &Game::piePrefab);
  t.Field("_winAnim", &Game::_winAnim);
  t.Field("cameraShake", &Game::cameraShake);
  t.Field("landEffect", &Game::landEffect);
  t.Field("DETALMOVING", &Game::DETALMOVING);
  t.Method("OnPointerDown", &Game::OnPointerDown);
  t.Method("OnDrag", &Game::OnDrag);
  t.Method("OnPointerUp", &Game::OnPointerUp);
  t.Method("OnAddPie", &Game::OnAddPie);
}
