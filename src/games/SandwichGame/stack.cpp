/*
 * Runs a stack's opening drop and keeps its slice list, slice positions and height in step. While
 * slices are laid, height is the top of what is already there, so each new slice is placed from it
 * and then added to it. Merging goes through the same AddSlice and keeps the order it finds, so a
 * turned stack needs FlipContent before MergeStack.
 */
#include <algorithm>

#include "src/audio/audio.h"
#include "src/games/SandwichGame/SandwichGame.h"

namespace SandwichGame {

namespace {
// The slices still alive, bottom first: a slice destroyed behind the
// stack's back no longer counts.
std::vector<Slice*> Live(const std::vector<engine::Ref<Slice>>& slices) {
  std::vector<Slice*> live;
  live.reserve(slices.size());
  for (const engine::Ref<Slice>& s : slices)
    if (Slice* slice = s.Get()) live.push_back(slice);
  return live;
}
}  // namespace

// Drop settings, sliceGap and slices have to be set after this call: it clears the numbers but not
// the list, so slices added earlier would no longer count in height.
void Stack::BeginGame() {
  GameItem::BeginGame();
  height = 0;
  fallSpeed = 0;
  fallDelay = 0;
  isFalling = false;
  index = 0;
  sliceGap = 0;
}

void Stack::UpdateGame(float dt) {
  GameItem::UpdateGame(dt);
  if (!isFalling) return;
  if (fallDelay > 0) {
    // With 0.01 s left and a frame of 0.016 s, the stack falls for 0.006 s in this frame. The
    // delay stays negative afterwards, so later frames skip the wait.
    fallDelay -= dt;
    if (fallDelay >= 0) return;
    dt = -fallDelay;  // the part of this frame after the delay ran out
  }
  float y = GetPosition().y - dt * fallSpeed;
  if (y < 0) {
    y = 0;
    // Ends the drop, so the landing is reported to the game once.
    isFalling = false;
    if (SoundSystem* sounds = SoundSystem::Instance()) sounds->PlaySFX(SoundIDs::SFX_IMPACT_SOFT_1);
    HapticFeedback::Generate(UIFeedbackType::ImpactLight);
    if (Game* owner = GetGame()) owner->OnStackLanded();
  }
  SetY(y);
}

void Stack::AddSlice(Slice* slice) {
  if (!slice) return;
  if (!slices.empty()) height += sliceGap;
  slices.emplace_back(slice);
  slice->stack = this;
  engine::Transform* node = slice->GetTransform();
  node->SetParent(GetTransform(), true);
  // Slices of 0.2 with a gap of 0.02 have their centres at 0.1 and 0.32, and height ends at 0.42.
  node->SetLocalPosition({0, height + slice->height / 2, 0});
  height += slice->height;
}

void Stack::FlipContent(engine::Quaternion rotation) {
  std::vector<Slice*> live = Live(slices);
  std::reverse(live.begin(), live.end());
  // Destroyed slices leave the list here, and the height built below no longer includes them.
  slices.assign(live.begin(), live.end());
  height = 0;
  for (size_t i = 0; i < live.size(); ++i) {
    Slice* slice = live[i];
    if (i > 0) height += sliceGap;
    engine::Transform* node = slice->GetTransform();
    node->SetLocalPosition({0, height + slice->height / 2, 0});
    node->SetLocalRotation(node->GetLocalRotation() * rotation);
    height += slice->height;
  }
}

void Stack::MergeStack(Stack* other) {
  if (!other || other == this) return;
  // AddSlice moves each slice under this node first, so none is still a child of other when it is
  // deleted.
  for (Slice* slice : Live(other->slices)) AddSlice(slice);
  other->slices.clear();
  other->Delete();
}

bool Stack::IsFinished() const {
  std::vector<Slice*> live = Live(slices);
  // A lone bread is both front and back, hence the size test.
  return live.size() > 1 && live.front()->isCap && live.back()->isCap;
}

bool Stack::HasTwoCaps() const {
  std::vector<Slice*> live = Live(slices);
  return std::count_if(live.begin(), live.end(), [](const Slice* s) { return s->isCap; }) >= 2;
}

void Stack::SetPosition(engine::Vector3 position) { GetTransform()->SetLocalPosition(position); }
engine::Vector3 Stack::GetPosition() const { return GetTransform()->GetLocalPosition(); }

void Stack::SetY(float y) {
  engine::Vector3 p = GetPosition();
  p.y = y;
  SetPosition(p);
}

void Stack::SetRotation(engine::Quaternion rotation) { GetTransform()->SetLocalRotation(rotation); }

}  // namespace SandwichGame

DW_REGISTER_COMPONENT(SandwichGame::Stack, "SandwichGame.Stack") {
  t.Base<SandwichGame::GameItem>();
}
