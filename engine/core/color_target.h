#pragma once
// IColorTarget: anything with a colour and an alpha that animations and
// tweens may drive (UI images and texts, canvas groups, renderers).

#include "engine/core/math.h"

namespace engine {

class IColorTarget {
 public:
  virtual ~IColorTarget() = default;
  virtual Color GetColor() const = 0;
  virtual void SetColor(Color color) = 0;
  virtual float GetAlpha() const { return GetColor().a; }
  virtual void SetAlpha(float alpha) {
    Color c = GetColor();
    c.a = alpha;
    SetColor(c);
  }
};

}  // namespace engine
