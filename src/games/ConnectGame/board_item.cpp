/*
 * Shows one cell's candy and plays its reactions to selection, clearing and failed matches.
 * OnSetInfo puts a model copy under ModelRoot, and the later calls animate that root with tweens
 * while Trigger drives the animator beside them. OnActive and OnSetEmpty first go through
 * StillModel, so that an older tween cannot fight the new one. A tap enters at OnClickMe and goes
 * to the game, which decides and calls back; the tile does not touch the board of ids itself.
 */
#include <cmath>

#include "src/games/ConnectGame/ConnectGame.h"

namespace ConnectGame {

namespace {
constexpr float SHAKE_DEGREES = 14.0f;
constexpr float SHAKE_TURNS = 3.0f;

// The colour the candy is drawn with: the first renderer of its model.
bool CandyColor(const engine::GameObject& model, engine::Color& color) {
  const auto* renderer = model.GetComponentInChildren<engine::MeshRenderer>();
  const engine::Material* material = renderer ? renderer->GetSharedMaterial() : nullptr;
  if (!material) return false;
  color = material->color;
  return true;
}
}  // namespace

// Falls back from tfModel to the display and then to the tile's own node, so the tweens have a
// target even when the template leaves both out.
engine::Transform* BoardItem::ModelRoot() const {
  if (engine::Transform* t = tfModel.Get()) return t;
  engine::GameObject* display = spDisplay.Get();
  return display ? display->GetTransform() : GetTransform();
}

// Stops the model's tweens and puts its wobble back to rest (the model
// node itself never turns otherwise).
engine::Transform* BoardItem::StillModel() const {
  engine::Transform* model = ModelRoot();
  // The tweens are killed before the rotation is reset, or a wobble still running would turn the
  // model again.
  engine::Tweens::Kill(model);
  model->SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
  return model;
}

std::vector<engine::ParticleBurst*> BoardItem::Bursts() const {
  engine::ParticleBurst* first = burst.Get();
  if (!first) return {};
  return first->GetGameObject()->GetComponentsInChildren<engine::ParticleBurst>(true);
}

void BoardItem::Trigger(const char* name) {
  if (engine::Animator* anim = _itemAnim.Get()) anim->SetTrigger(name);
}

void BoardItem::OnSetInfo(int candyID_, int pos_, int x_, int y_) {
  if (engine::GameObject* old = model_.Get()) engine::Destroy(old);
  model_ = nullptr;
  // With 4 entries in listSprite, ids 0 to 3 are valid; 4 or -1 leaves candyID at -1 and hides the
  // display.
  const bool valid = candyID_ >= 0 && candyID_ < static_cast<int>(listSprite.size());
  const engine::Prefab* candy = valid ? listSprite[static_cast<size_t>(candyID_)].Get() : nullptr;
  if (valid && candy) {
    model_ = engine::Instantiate(candy, ModelRoot());
    engine::Color color;
    if (model_ && CandyColor(*model_, color))
      for (engine::ParticleBurst* effect : Bursts()) effect->colors = {color, color, engine::Color::White()};
  }
  candyID = valid ? candyID_ : -1;
  if (engine::GameObject* display = spDisplay.Get()) display->SetActive(valid);
  pos = pos_;
  x = x_;
  y = y_;
}

void BoardItem::OnSetEmpty() {
  // The id goes at once, while the model stays visible and shrinks for CLEAR_TIME.
  candyID = -1;
  Trigger("disable");
  engine::Transform* model = StillModel();
  engine::Tweens::Scale(model, 0.0f, CLEAR_TIME).SetEase(engine::Ease::InBack);
  for (engine::ParticleBurst* effect : Bursts()) effect->Play();
}

void BoardItem::OnActive(bool isActive) {
  Trigger(isActive ? "active" : "idle");
  engine::Transform* model = StillModel();
  if (isActive) engine::Tweens::Scale(model, SELECT_SCALE, SELECT_TIME).SetEase(engine::Ease::OutBack);
  else engine::Tweens::Scale(model, 1.0f, RELEASE_TIME).SetEase(engine::Ease::OutQuad);
}

// Uses ModelRoot and not StillModel, so the scale tween that OnActive(false) started just before
// keeps running. Calling the two the other way round would stop the wobble, since OnActive kills
// the model's tweens.
void BoardItem::OnShake() {
  engine::Transform* model = ModelRoot();
  // The wobble fades out as it goes, and ends at rest.
  engine::Tweens::Value(model, 0.0f, 1.0f, SHAKE_TIME, [model](float t) {
    // Three full swings under a falling limit: at t = 1/12 the sine is 1 and the angle is 14 *
    // 11/12, about 12.8 degrees; at t = 1 the factor is 0.
    const float angle = SHAKE_DEGREES * (1.0f - t) * std::sin(t * SHAKE_TURNS * 2.0f * engine::math::PI);
    model->SetLocalRotation(engine::math::Euler({0.0f, 0.0f, angle}));
  }).SetEase(engine::Ease::Linear);
}

void BoardItem::ShowLineConnect() {
  engine::GameObject* line = objLine.Get();
  if (!line) return;
  line->SetActive(false);
  line->SetActive(true);
  // A reactivated animator goes on where it stood: start its clip again.
  if (auto* anim = line->GetComponent<engine::Animator>(); anim && anim->HasController())
    anim->Play(anim->GetCurrentStateName(), 0);
}

void BoardItem::OnClickMe() {
  if (Game* owner = GetGame()) owner->OnClick(this);
}

}  // namespace ConnectGame

DW_REGISTER_COMPONENT(ConnectGame::BoardItem, "ConnectGame.BoardItem") {
  t.Base<ConnectGame::GameItem>();
  t.Field("spBackground", &ConnectGame::BoardItem::spBackground);
  t.Field("spDisplay", &ConnectGame::BoardItem::spDisplay);
  t.Field("tfModel", &ConnectGame::BoardItem::tfModel);
  t.Field("listSprite", &ConnectGame::BoardItem::listSprite);
  t.Field("objLine", &ConnectGame::BoardItem::objLine);
  t.Field("_itemAnim", &ConnectGame::BoardItem::_itemAnim);
  t.Field("_disableAnim", &ConnectGame::BoardItem::_disableAnim);
  t.Field("burst", &ConnectGame::BoardItem::burst);
  t.Method("OnClickMe", &ConnectGame::BoardItem::OnClickMe);
  t.Method("OnSetEmpty", &ConnectGame::BoardItem::OnSetEmpty);
  t.Method("OnActive", &ConnectGame::BoardItem::OnActive);
  t.Method("OnShake", &ConnectGame::BoardItem::OnShake);
  t.Method("ShowLineConnect", &ConnectGame::BoardItem::ShowLineConnect);
}
