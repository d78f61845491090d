/*
 * Tells whether an object counts as active even before it has been woken, by reading the self
 * switches up its parent chain.
 */
#include "src/core/singleton/singleton.h"

namespace Plimsa::Utilities::detail {

bool IsActiveOrWaking(engine::GameObject* object) {
  if (object == nullptr || object->IsDestroyed()) return false;
  if (object->IsActiveInHierarchy()) return true;
  // Starts at the object's own transform, so its own switch counts as well as those of its
  // ancestors.
  for (engine::Transform* t = object->GetTransform(); t != nullptr; t = t->GetParent())
    if (!t->GetGameObject()->IsActiveSelf()) return false;
  return true;
}

}  // namespace Plimsa::Utilities::detail
