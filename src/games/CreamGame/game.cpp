/*
 * Runs one cone from the empty spiral to the win or loss. BeginGame resets the state, works out
 * the slots' world positions and angles, and stacks the target picture. UpdateGame then turns a
 * held button into timed calls of OnAddCreamPie, which lays a dollop at slot currentPos and
 * records its flavour. The buttons write isHold, CurrentButtonID and currentColor, which are read
 * here on later frames. When the slots run out, isChecking shuts off pouring and presses, and
 * CheckRoutine grades the recorded flavours, plays the closing sequence and reports the result.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/log/log.h"
#include "src/audio/audio.h"
#include "src/core/utils/utils.h"
#include "src/games/CreamGame/CreamGame.h"

namespace CreamGame {

namespace {
void Play(SoundIDs id) {
  if (SoundSystem* sounds = SoundSystem::Instance()) sounds->PlaySFX(id);
}
// How far above the top slot the topping sits, in the ice cream's units.
constexpr float TOPPING_LIFT = 0.35f;
}  // namespace

int Game::SlotsPerRing() const {
  // A step that does not divide the circle still gets whole slots; a step of
  // zero or less from content would make endless slots.
  if (step <= 0.0f) return 0;
  // A step of 9 gives 40 slots and a step of 7 gives 51 (51.4 rounded down). A step above 360
  // would give 0, which is raised to 1.
  return std::max(1, static_cast<int>(std::floor(360.0f / step)));
}

int Game::SlotCount() const {
  if (round <= 0.0f) return 0;
  // Part rings count: 2.5 rings of 40 make 100 slots.
  return static_cast<int>(std::floor(round * static_cast<float>(SlotsPerRing())));
}

void Game::BeginGame(bool isRefresh) {
  GameBase::BeginGame(isRefresh);
  if (engine::TextMesh* text = lPercent.Get()) text->text.clear();
  currentPos = 0;
  currentTime = 0;
  isChecking = false;
  isHold = false;
  CurrentButtonID = -1;
  grade = -1;
  _listCreamColor.clear();
  BuildSpiral();
  // The progress bar's whole is the cone's slot count, whatever the level's rings.
  CompleteScore = SlotCount();
  BuildObjective();
}

void Game::BuildSpiral() {
  _listPosition.clear();
  _listAngle.clear();
  if (round <= 0.0f) return;
  engine::Transform* axis = tfCream.Get();
  if (!axis || !slotTemplate) {
    platform::log::Warning("Cream: " + GetGameObject()->GetName() + " has no cone axis or no slot template; the cone has no slots");
    return;
  }
  const int perRing = SlotsPerRing();
  const int count = SlotCount();
  for (int k = 0; k < count; ++k) {
    engine::GameObject* object = engine::Instantiate(slotTemplate.Get(), axis);
    CreamItem* slot = object ? object->GetComponent<CreamItem>() : nullptr;
    if (!slot || !slot->tfDisplay) {
      platform::log::Warning("Cream: the slot template has no CreamItem with a tfDisplay; the cone stops at " + std::to_string(k) + " slots");
      if (object) engine::Destroy(object);
      return;
    }
    // Runs from 0 to just under 1, so the top slot stops short of the full height and of MinRad.
    // With the defaults slot 199 of 200 has share 0.995, which puts it 3.98 up and about 0.21 from
    // the axis.
    const float share = static_cast<float>(k) / static_cast<float>(count);
    engine::Transform* t = object->GetTransform();
    // The remainder starts each ring at angle 0 again: with 40 slots per ring, slot 40 is turned
    // like slot 0 but sits higher.
    t->SetLocalEulerAngles({0.0f, static_cast<float>(k % perRing) * step, 0.0f});
    t->SetLocalPosition({0.0f, (round - 1.0f) * height * share, 0.0f});
    slot->SetRadius(MaxRad - (MaxRad - MinRad) * share);
    AddObject(slot);
    // Read only after the slot is turned, raised and given its radius, because tfDisplay is its
    // child and its world pose depends on all three. OnAddCreamPie uses these saved values as
    // landing targets.
    _listPosition.push_back(slot->tfDisplay->GetPosition());
    _listAngle.push_back(slot->tfDisplay->GetEulerAngles());
  }
}

void Game::BuildObjective() {
  engine::GameObject* picture = objObjective.Get();
  if (!picture || !bandTemplate) return;
  engine::Transform* parent = picture->GetTransform();
  float bottom = 0.0f;
  for (const CreamLevelData& band : _listPercent) {
    // Shares past the whole cone are cut, as the grading cuts them.
    const float tall = std::max(0.0f, std::min(band.percent * objectiveHeight, objectiveHeight - bottom));
    engine::GameObject* object = engine::Instantiate(bandTemplate.Get(), parent);
    CreamDisplay* display = object ? object->GetComponent<CreamDisplay>() : nullptr;
    if (!display) {
      platform::log::Warning("Cream: the band template has no CreamDisplay; the target picture is left out");
      if (object) engine::Destroy(object);
      return;
    }
    // Placed by its centre, hence the half height. With objectiveHeight 3, shares of 0.5 and 0.7
    // give bands 1.5 tall centred at 0.75 and 2.25, the second cut from 2.1.
    object->GetTransform()->SetLocalPosition({0.0f, bottom + tall * 0.5f, 0.0f});
    if (engine::Transform* body = display->rotateZ.Get()) {
      engine::Vector3 s = body->GetLocalScale();
      // The body is a cylinder two units tall.
      body->SetLocalScale({s.x, tall * 0.5f, s.z});
    }
    const ButtomItem* button = ButtonOf(band.colorID);
    if (!button) platform::log::Warning("Cream: the target asks for flavour " + std::to_string(band.colorID) + " but no button pours it");
    // A flavour without a button still gets its band, in white, and its mark, so the heights of
    // the bands above stay right.
    display->OnSetColor(button ? button->FlavourColor() : engine::Color::White());
    display->SetColorID(band.colorID);
    bottom += tall;
  }
}

std::vector<ButtomItem*> Game::Buttons() const {
  std::vector<ButtomItem*> out;
  for (const engine::Ref<GameItem>& item : gameItems)
    if (auto* button = dynamic_cast<ButtomItem*>(item.Get()); button && !button->IsDeleted()) out.push_back(button);
  return out;
}

ButtomItem* Game::ButtonOf(int id) const {
  // If two buttons share an id, the first in gameItems wins.
  for (ButtomItem* button : Buttons())
    if (button->ButtonID == id) return button;
  return nullptr;
}

void Game::UpdateGame(float dt) {
  GameBase::UpdateGame(dt);
  if (!isHold || isChecking) return;
  // The clock starts at 0, so the first held frame pours at once. A pouring frame takes no dt off,
  // and any overshoot is dropped: with stepWaiting 0.1 and a dt of 0.03, four frames run the clock
  // to -0.02 and the fifth pours, 0.15 s after the last dollop.
  if (currentTime <= 0.0f) {
    OnAddCreamPie();
    currentTime = stepWaiting;
  } else {
    currentTime -= dt;
  }
}

void Game::OnAddCreamPie() {
  if (isChecking) return;
  if (currentPos >= static_cast<int>(_listPosition.size())) {
    // Set before the routine starts, so later frames return early and cannot start a second
    // grading.
    isChecking = true;
    StartRoutine(CheckRoutine());
    return;
  }
  const size_t k = static_cast<size_t>(currentPos);
  const engine::Vector3 pos = _listPosition[k];
  const engine::Vector3 angle = _listAngle[k];
  engine::Transform* parent = startPosition.Get();
  engine::GameObject* object = dollopTemplate ? engine::Instantiate(dollopTemplate.Get(), parent) : nullptr;
  if (object) {
    // Must come before MovingTo, which takes the current angles as the start of its turn. The y
    // angle is already the slot's, which leaves the tilt to be turned away.
    object->GetTransform()->SetEulerAngles({0.0f, angle.y, 150.0f});
    if (CreamDisplay* dollop = object->GetComponent<CreamDisplay>()) {
      const float share = static_cast<float>(currentPos) / static_cast<float>(std::max<size_t>(1, _listPosition.size()));
      // With topScale 0.5 the bottom dollop keeps its full size and slot 100 of 200 gets 0.75 of
      // it.
      const engine::Vector3 size = object->GetTransform()->GetLocalScale() * (1.0f + (topScale - 1.0f) * share);
      object->GetTransform()->SetLocalScale(size);
      if (engine::Transform* pipe = tfPipe.Get()) {
        const engine::Vector3 at = pipe->GetLocalPosition();
        // deltaDis matches the dollop's movingPercent, both 0.8, so that the nozzle and the start
        // of the flight share the same x and z. Change them together.
        pipe->SetLocalPosition({pos.x * deltaDis, at.y, pos.z * deltaDis});
      }
      dollop->MovingTo(pos, angle);
      dollop->OnSetColor(currentColor);
      dollop->SetColorID(CurrentButtonID);
      AddObject(dollop);
      _listCreamColor.push_back(CurrentButtonID);
      // The game view's progress bar fills with the cone.
      if (IntEvent* channel = ScoreEvent.Get()) channel->Raise(1);
    } else {
      platform::log::Warning("Cream: the dollop template has no CreamDisplay; nothing is laid");
      engine::Destroy(object);
    }
  }
  HapticFeedback::Generate(UIFeedbackType::ImpactLight);
  ++currentPos;
}

void Game::ShowPercent(int value) {
  if (engine::TextMesh* text = lPercent.Get()) text->text = std::to_string(value) + "%";
}

engine::Routine Game::CheckRoutine() {
  grade = GradeOf(_listPercent, _listCreamColor);
  co_await engine::WaitForSeconds{GRADE_PAUSE};

  // The machine clears away.
  if (engine::GameObject* topping = objTopup.Get()) {
    if (!_listPosition.empty() && tfCream) {
      const engine::Vector3 axis = tfCream->GetPosition();
      const engine::Vector3 lift = tfCream->TransformVector({0.0f, TOPPING_LIFT, 0.0f});
      // The height comes from the last slot. TransformVector applies the cone's scale to the lift,
      // so a cone at scale 2 lifts the topping by 0.7.
      topping->GetTransform()->SetPosition({axis.x, _listPosition.back().y + lift.y, axis.z});
    }
    topping->SetActive(true);
  }
  if (engine::GameObject* table = objTable.Get()) engine::Tweens::LocalMoveY(table->GetTransform(), TABLE_DOWN, CLEAR_TIME).SetEase(engine::Ease::InBack);
  if (engine::Transform* pipe = tfPipe.Get()) engine::Tweens::LocalMoveY(pipe, PIPE_UP, CLEAR_TIME).SetEase(engine::Ease::InQuad);
  if (engine::GameObject* panel = objButton.Get()) engine::Tweens::LocalMoveY(panel->GetTransform(), BUTTONS_DOWN, CLEAR_TIME).SetEase(engine::Ease::InBack);
  Play(SoundIDs::SFX_WHOOP_SMALL_4);
  co_await engine::WaitForSeconds{CLEAR_TIME};

  // The ice cream comes forward and spins.
  if (engine::GameObject* table = objTable.Get()) table->SetActive(false);
  if (engine::Animator* spin = _iceRotate.Get()) {
    engine::Tweens::MoveZ(spin->GetTransform(), 0.0f, COME_TIME).SetEase(engine::Ease::OutBack);
    spin->SetEnabled(true);
  }
  Play(SoundIDs::SFX_SPRING_BOUNCE);

  // The count-up, in steps of two, the target picture pulsing with each.
  for (int i = 0; i <= grade / 2; ++i) {
    ShowPercent(2 * i);
    if (engine::GameObject* picture = objObjective.Get()) {
      engine::Transform* t = picture->GetTransform();
      // Ends what is left of the previous step's shrink, so two scale tweens do not pull at the
      // picture together.
      engine::Tweens::Kill(t);
      engine::Tweens::Scale(t, 1.08f, PULSE_TIME);
      co_await engine::WaitForSeconds{PULSE_TIME};
      engine::Tweens::Scale(t, 1.0f, PULSE_TIME);
    } else {
      co_await engine::WaitForSeconds{PULSE_TIME};
    }
    HapticFeedback::Generate(UIFeedbackType::ImpactMedium);
    // Every fifth step, so the sound marks each ten percent.
    if (i % 5 == 0) Play(SoundIDs::SFX_COLLECT_ITEM_1);
    co_await engine::WaitForSeconds{COUNT_PAUSE};
  }
  if (engine::GameObject* panel = objButton.Get()) panel->SetActive(false);
  ShowPercent(grade);
  const bool passed = grade >= passPercent;
  Play(passed ? SoundIDs::SFX_COLLECT_ITEM_4 : SoundIDs::SFX_IMPACT_HARD_1);
  // The result is reported only after this pause, which leaves the final grade on screen before
  // the level ends.
  co_await engine::WaitForSeconds{FINAL_PAUSE};
  if (passed)
    SetWin();
  else
    SetLose();
}

}  // namespace CreamGame

DW_REGISTER_COMPONENT(CreamGame::Game, "CreamGame.Game") {
  using CreamGame::Game;
  BaseGame::DescribeGame(t);
  t.Field("MaxRad", &Game::MaxRad);
  t.Field("MinRad", &Game::MinRad);
  t.Field("height", &Game::height);
  // The neighbouring step is not among these fields, so levels shape the cone by its rings, height
  // and radii.
  t.Field("round", &Game::round);
  t.Field("slotTemplate", &Game::slotTemplate);
  t.Field("dollopTemplate", &Game::dollopTemplate);
  t.Field("objTopup", &Game::objTopup);
  t.Field("objTable", &Game::objTable);
  t.Field("tfPipe", &Game::tfPipe);
  t.Field("tfCream", &Game::tfCream);
  t.Field("startPosition", &Game::startPosition);
  t.Field("lPercent", &Game::lPercent);
  t.Field("stepWaiting", &Game::stepWaiting);
  t.Field("_iceRotate", &Game::_iceRotate);
  t.Field("objButton", &Game::objButton);
  t.Field("_listPercent", &Game::_listPercent);
  t.Field("objObjective", &Game::objObjective);
  t.Field("bandTemplate", &Game::bandTemplate);
  t.Field("objectiveHeight", &Game::objectiveHeight);
  t.Field("topScale", &Game::topScale);
  t.Field("passPercent", &Game::passPercent);
  t.Method("OnAddCreamPie", &Game::OnAddCreamPie);
}
