/*
 * Turns physics contacts into scoring, losing and colour changes for one candy. Each callback
 * first drops out if the candy is already deleted, then sorts the contact by the other object's
 * name: the goal leads to ReachGoal, another candy to TouchCandy, a losing trigger to SetLose. The
 * pair isColor and ColorID is the state behind it all: it decides whether the goal scores, how two
 * candies react and which mark is visible. Code that changes either one must call RefreshMark
 * afterwards, or the mark shows the old state.
 */
#include <algorithm>
#include <cctype>

#include "src/games/PullGame/PullGame.h"

namespace PullGame {

namespace {
// Below this squared distance from white a colour counts as "pick one".
constexpr float WHITE_EPSILON_SQ = 1e-10f;

// Alpha counts as a fourth channel, so a transparent white is not white and is written as a plain
// colour.
bool IsWhite(engine::Color c) {
  const float dr = c.r - 1, dg = c.g - 1, db = c.b - 1, da = c.a - 1;
  return dr * dr + dg * dg + db * db + da * da < WHITE_EPSILON_SQ;
}
}  // namespace

bool CandyItem::NameHas(const engine::GameObject* object, const std::string& word) {
  if (!object) return false;
  std::string name = object->GetName();
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  return name.find(word) != std::string::npos;
}

void CandyItem::Awake() { RefreshMark(); }

engine::MeshRenderer* CandyItem::Renderer() const {
  if (engine::MeshRenderer* r = render.Get()) return r;
  return GetComponent<engine::MeshRenderer>();
}

void CandyItem::OnSetColor(engine::Color color) {
  if (!GetGame()) return;
  engine::MeshRenderer* renderer = Renderer();
  if (IsWhite(color)) {
    if (!listMat.empty()) {
      // The upper bound is exclusive, so the result is always a valid index into listMat.
      ColorID = engine::Random::Range(0, static_cast<int>(listMat.size()));
      if (renderer) renderer->SetSharedMaterial(listMat[static_cast<size_t>(ColorID)].Get());
    }
  } else if (renderer) {
    if (engine::Material* own = renderer->GetMaterial()) own->SetColor("_Color", color);
  }
  // Set even when white finds an empty listMat: the candy then counts as coloured but keeps its
  // former ColorID.
  isColor = true;
  RefreshMark();
}

engine::Color CandyItem::GetColor() const {
  const engine::MeshRenderer* renderer = Renderer();
  const engine::Material* material = renderer ? renderer->GetSharedMaterial() : nullptr;
  return material ? material->GetColor("_Color") : engine::Color::White();
}

// Changes only the visible colour. ColorID stays as it was, so the caller sets the new class and
// refreshes the mark.
void CandyItem::MixWith(const CandyItem& other) {
  const engine::Color a = GetColor(), b = other.GetColor();
  const engine::Color half{(a.r + b.r) * 0.5f, (a.g + b.g) * 0.5f, (a.b + b.b) * 0.5f, (a.a + b.a) * 0.5f};
  if (engine::MeshRenderer* renderer = Renderer())
    if (engine::Material* own = renderer->GetMaterial()) own->SetColor("_Color", half);
}

bool CandyItem::CanScore() const {
  const Game* game = GetGame();
  if (!isColor) return false;
  // With colorCombine = 1 in the colour variant, classes -2, -1 and 0 are refused and class 1
  // scores. The normal variant ignores ColorID.
  return !(game && game->IsColorVariant() && ColorID < game->colorCombine);
}

int CandyItem::MarkIndex() const {
  if (!isColor) return -1;
  const Game* game = GetGame();
  if (!game || !game->IsColorVariant() || CanScore()) return 0;
  if (ColorID < 0) return -ColorID;
  // With NEGATIVE_MARKS = 2, class 0 gives mark 3 and class 1 gives mark 4, just after marks 1 and
  // 2 of the negative classes.
  return NEGATIVE_MARKS + 1 + ColorID;
}

void CandyItem::RefreshMark() {
  const int shown = MarkIndex();
  const int last = static_cast<int>(marks.size()) - 1;
  // With five marks, last is 4, so a shown value of 6 lights mark 4. An empty list gives last = -1
  // and the loop never runs.
  const int index = std::min(shown, last);
  for (int i = 0; i <= last; ++i)
    if (engine::GameObject* mark = marks[static_cast<size_t>(i)].Get()) mark->SetActive(i == index && shown >= 0);
}

void CandyItem::OnCollisionEnter(const engine::Collision& collision) {
  // Gone already this step (scored or lost); the step's later calls still come.
  if (IsDeleted()) return;
  Game* game = GetGame();
  if (game) game->Pulse();
  engine::GameObject* other = collision.gameObject;
  if (!isScore && NameHas(other, "end")) {
    ReachGoal();
    return;
  }
  TouchCandy(other);
}

void CandyItem::OnCollisionStay(const engine::Collision& collision) {
  if (!IsDeleted()) TouchCandy(collision.gameObject);
}

void CandyItem::OnTriggerEnter(engine::Collider* other) {
  if (IsDeleted() || isScore || !other || !NameHas(other->GetGameObject(), "lose")) return;
  SetLose();
}

void CandyItem::ReachGoal() {
  Game* game = GetGame();
  if (CanScore()) {
    isScore = true;
    if (game) {
      game->Burst(game->scoreEffect.Get(), GetTransform()->GetPosition(), BURST_LIFE);
      // Picks one of three sounds by offset, so the two SoundIDs after SFX_COLLECT_ITEM_1 must
      // stay its variants.
      game->Play(static_cast<SoundIDs>(static_cast<int>(SoundIDs::SFX_COLLECT_ITEM_1) + engine::Random::Range(0, 3)));
      game->OnScore(1);
    }
  } else {
    if (game) game->Play(SoundIDs::SFX_LOSE);
    SetLose();
  }
  // Both outcomes remove the candy. Marking it deleted at once is what makes the remaining
  // contacts of this step return early, so it cannot score twice.
  Delete();
  engine::Destroy(GetGameObject());
}

// The normal variant changes the other candy, the colour variant changes only this one. In the
// latter a partner changes through its own callbacks, which may already see this candy's new
// class.
void CandyItem::TouchCandy(engine::GameObject* otherObject) {
  Game* game = GetGame();
  if (!game || !otherObject || !NameHas(otherObject, "candy")) return;
  CandyItem* o = otherObject->GetComponent<CandyItem>();
  if (!o || o == this) return;
  if (!game->IsColorVariant()) {
    if (isColor && !o->isColor) {
      o->OnSetColor(engine::Color::White());
      game->Play(SoundIDs::SFX_POP_BUBBLE_1);
    }
    return;
  }
  const int k = game->colorCombine;
  // Fully mixed candies are final: they pass their colour on but take none.
  if (!isColor || ColorID >= k) return;
  const int a = ColorID, b = o->ColorID;
  if (a == b) return;
  // A fully mixed partner converts this candy outright, with no halfway colour. With k = 1, a = 0
  // and b = 1, this candy copies the colour and becomes class 1.
  if (b >= k) {
    if (engine::MeshRenderer* renderer = Renderer())
      if (engine::Material* own = renderer->GetMaterial()) own->SetColor("_Color", o->GetColor());
    ColorID = k;
  } else if (b < 0) {
    // Only two different negative classes react here: -1 meeting -2 becomes class 1, while a candy
    // of class 0 or above is left alone.
    if (a >= 0) return;
    MixWith(*o);
    ColorID = 1;
  } else if (b == 0) {
    return;
  } else {
    MixWith(*o);
    // Steps up from this candy's own class, not the partner's: with k = 3, a = 2 and b = 1 give 3,
    // which is fully mixed.
    ColorID = a + 1;
  }
  RefreshMark();
  game->Play(SoundIDs::SFX_POP_BUBBLE_1);
}

}  // namespace PullGame

DW_REGISTER_COMPONENT(PullGame::CandyItem, "PullGame.CandyItem") {
  using PullGame::CandyItem;
  t.Base<PullGame::GameItem>();
  t.Field("render", &CandyItem::render);
  t.Field("listMat", &CandyItem::listMat);
  t.Field("marks", &CandyItem::marks);
  t.Field("isColor", &CandyItem::isColor);
  t.Field("ColorID", &CandyItem::ColorID);
}
