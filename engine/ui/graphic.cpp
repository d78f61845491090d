/*
 * Gives UI graphics a guaranteed RectTransform, a fading tint and a placement on the canvas. A
 * cross-fade stores its two end colours and a duration and registers with UISystem, and each
 * AdvanceFade step then moves tint_. DrawColor multiplies that tint into color, so a fade leaves
 * the color field itself untouched.
 */
#include <cmath>

#include "engine/ui/ui_internal.h"

namespace engine {

RectTransform* Graphic::GetRectTransform() const { return GetComponent<RectTransform>(); }

Canvas* Graphic::GetCanvas() const { return GetComponentInParent<Canvas>(); }

void Graphic::Awake() {
  if (!GetComponent<RectTransform>()) GetGameObject()->AddComponent<RectTransform>();
}

void Graphic::CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha, bool useRgb) {
  Color to = tint_;
  if (useRgb) to = {target.r, target.g, target.b, to.a};
  if (useAlpha) to.a = target.a;
  // An inactive graphic cannot be seen fading: it takes the colour at once.
  if (!(duration > 0) || !IsActiveAndEnabled()) {
    tint_ = to;
    fading_ = false;
    return;
  }
  fadeFrom_ = tint_;
  fadeTo_ = to;
  fadeTime_ = 0;
  fadeDuration_ = duration;
  fadeUnscaled_ = ignoreTimeScale;
  // A fade begun during another restarts from the present tint and is not registered a second
  // time.
  if (!fading_) UISystem::Current().StartFade(this);
  fading_ = true;
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
  CrossFadeColor({1, 1, 1, alpha}, duration, ignoreTimeScale, true, false);
}

bool Graphic::AdvanceFade(float scaledDt, float unscaledDt) {
  if (!fading_) return false;
  fadeTime_ += fadeUnscaled_ ? unscaledDt : scaledDt;
  // The division is sound because fading_ is set only with a duration above zero.
  const float t = math::Clamp01(fadeTime_ / fadeDuration_);
  tint_ = t >= 1.0f ? fadeTo_ : Color::Lerp(fadeFrom_, fadeTo_, t);
  fading_ = t < 1.0f;
  return fading_;
}

Color Graphic::DrawColor() const { return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a}; }

bool Graphic::HitTest(Vector2 screenPoint) const {
  const RectTransform* rect = GetRectTransform();
  return rect && rect->ContainsScreenPoint(screenPoint);
}

Graphic::Placement Graphic::Place(const Rect& local, float canvasScale) const {
  Placement p;
  const ui_detail::Affine2 a = ui_detail::Affine2::Of(*GetTransform());
  const float sx = glm::length(a.ex), sy = glm::length(a.ey);
  // Rejects collapsed axes and non-finite scales; p is returned without valid being set, and
  // callers must check that before drawing.
  if (!(sx > 1e-6f) || !(sy > 1e-6f) || !std::isfinite(sx + sy) || !(canvasScale > 0)) return p;
  p.rotation = std::atan2(a.ex.y, a.ex.x) * math::RAD2DEG;
  // The rectangle is laid out unrotated, with the rotation carried separately. With origin 100,
  // local.x -50, scale 2 and canvasScale 1, x is 0; a width of 200 gives pivot 0.25.
  p.rect = {(a.origin.x + local.x * sx) / canvasScale, (a.origin.y + local.y * sy) / canvasScale,
            local.width * sx / canvasScale, local.height * sy / canvasScale};
  // The rotation turns about the Transform's position, wherever it lies in the rectangle.
  p.pivot = {local.width != 0 ? -local.x / local.width : 0.5f, local.height != 0 ? -local.y / local.height : 0.5f};
  p.scale = sy / canvasScale;
  p.valid = true;
  return p;
}

}  // namespace engine

namespace engine {

DW_REGISTER_COMPONENT(Graphic, "Graphic") {
  t.Field("color", &Graphic::color);
  t.Field("raycastTarget", &Graphic::raycastTarget);
}

}  // namespace engine
