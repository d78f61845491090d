/*
 * Plays a sheet of picture cells in a UI button by moving the image's uv window from cell to cell.
 * SetContent takes picture, name and grid for an index from CrossPromo and shows the first cell.
 * Update then passes frame times to Advance, which picks the cell that ShowFrame turns into a uv
 * rectangle. hasContent, set by SetContent and cleared by Hide, gates both playback and taps.
 */
#include <cmath>

#include "engine/animation/animation.h"
#include "src/services/crosspromo/crosspromo.h"

namespace Plimsa::SDK {

namespace {
// Halves go to the even neighbour, as the sheets' grids were measured.
int RoundHalfEven(float value) { return static_cast<int>(std::nearbyint(value)); }
}  // namespace

void CrossPromoButton::SetContent(int newIndex) {
  GetGameObject()->SetActive(true);
  if (engine::GameObject* replacement = replacementObject.Get()) replacement->SetActive(false);
  if (engine::GameObject* native = nativeAdPanel.Get()) native->SetActive(false);
  if (engine::GameObject* panel = normalPanel.Get()) panel->SetActive(true);
  index = newIndex;
  CrossPromo* promo = CrossPromo::Instance();
  if (engine::RawImage* picture = image.Get()) picture->SetPicture(promo ? promo->GetTexture(index) : nullptr);
  if (engine::Text* label = GameName.Get()) label->text = promo ? promo->GetGameName(index) : std::string();
  // Columns come in x and rows in y; without a CrossPromo instance both are 0 and the scale stays
  // 1.
  engine::Vector2 grid = promo ? promo->GetGridSize(index) : engine::Vector2{0, 0};
  crossPromoRow = RoundHalfEven(grid.y);
  crossPromoCol = RoundHalfEven(grid.x);
  if (crossPromoRow >= 1 && crossPromoCol >= 1) crossPromoScale = {1.0f / crossPromoCol, 1.0f / crossPromoRow};
  else crossPromoScale = {1, 1};
  crossPromoTime = 0;
  crossPromoFrame = 0;
  hasContent = true;
  // Advance redraws only when the frame number changes, so the first cell is drawn here, after
  // scale and grid are set.
  ShowFrame(0);
  if (engine::Animator* anim = animator.Get()) anim->SetTrigger("show");
}

void CrossPromoButton::ShowFrame(int frame) {
  const float sx = crossPromoScale.x, sy = crossPromoScale.y;
  // With 4 columns and 2 rows, frame 5 is column 1 of the lower row: scale (0.25, 0.5), offset
  // (0.25, 0).
  const int column = crossPromoCol == 0 ? frame : frame % crossPromoCol;
  const int rowFromTop = crossPromoCol == 0 ? 0 : frame / crossPromoCol;
  // Cells play left to right, top row first; v runs up from the bottom.
  textureST_ = {sx, sy, sx * float(column), sy * float(crossPromoRow - 1 - rowFromTop)};
  if (engine::RawImage* picture = image.Get()) picture->uvRect = {textureST_.z, textureST_.w, textureST_.x, textureST_.y};
}

void CrossPromoButton::Advance(float seconds) {
  if (!hasContent || index == NATIVE_AD_INDEX) return;
  crossPromoTime += seconds;
  int frame = crossPromoFrame;
  // Keeps the remainder, so a slow update skips cells without losing time: 0.12 s from zero moves
  // two frames and leaves 0.02.
  while (crossPromoTime > CROSS_PROMO_FRAME_TIME) {
    crossPromoTime -= CROSS_PROMO_FRAME_TIME;
    ++frame;
  }
  const int frames = crossPromoRow * crossPromoCol;
  // Wraps past the end, 9 to 1 on a sheet of 8; the test avoids a division by zero.
  if (frames != 0) frame %= frames;
  if (frame != crossPromoFrame) {
    crossPromoFrame = frame;
    ShowFrame(frame);
  }
}

void CrossPromoButton::Update() { Advance(engine::Time::DeltaTime()); }

void CrossPromoButton::OnButtonPressed() {
  if (!hasContent || index == NATIVE_AD_INDEX) return;
  if (CrossPromo* promo = CrossPromo::Instance()) promo->OnCrossPromoTap(index);
}

void CrossPromoButton::Hide() {
  if (engine::Animator* anim = animator.Get()) anim->SetTrigger("hide");
  GetGameObject()->SetActive(false);
  if (engine::GameObject* replacement = replacementObject.Get()) replacement->SetActive(true);
  // The index keeps its value, so this flag alone stops later ticks and taps.
  hasContent = false;
  if (engine::RawImage* picture = image.Get()) picture->SetPicture(nullptr);
}

DW_REGISTER_COMPONENT(CrossPromoButton, "CrossPromoButton") {
  t.Field("GameName", &CrossPromoButton::GameName);
  t.Field("image", &CrossPromoButton::image);
  t.Field("animator", &CrossPromoButton::animator);
  t.Field("normalPanel", &CrossPromoButton::normalPanel);
  t.Field("nativeAdPanel", &CrossPromoButton::nativeAdPanel);
  t.Field("replacementObject", &CrossPromoButton::replacementObject);
  t.Method("OnButtonPressed", &CrossPromoButton::OnButtonPressed);
}

}  // namespace Plimsa::SDK
