// Describing a live object tree as a blueprint, so Instantiate can copy it
// through the same build path as a prefab file.

#include "engine/core/content.h"
#include "engine/core/content_internal.h"
#include "engine/core/core.h"
#include "platform/log/log.h"

namespace engine::content {
namespace {

// Turns a live object tree into a Prefab that the builder can copy. DescribeNode records one
// object and then its children, writing component fields through the type registry. Object
// references in those fields go through the callback set up in DescribeWithExternals, which turns
// them into paths inside the tree or ids of objects outside it.
void DescribeNode(const GameObject& o, ObjectBlueprint& out, WriteContext& wctx) {
  const Transform* t = o.GetTransform();
  out.name = o.GetName();
  out.tag = o.GetTag();
  out.layer = o.GetLayer();
  out.active = o.IsActiveSelf();
  out.position = t->GetLocalPosition();
  out.rotation = t->GetLocalRotation();
  out.scale = t->GetLocalScale();
  for (const auto& c : o.GetComponentList()) {
    // The transform is already recorded as the object's own position, rotation and scale.
    if (dynamic_cast<const Transform*>(c.get()) || c->IsDestroyed()) continue;
    const TypeInfo* type = c->GetTypeInfo();
    if (!type || !type->create) {
      platform::log::Warning("Content: cannot copy unregistered component " + c->GetTypeName() + " of \"" +
                             o.GetName() + "\"");
      continue;
    }
    ComponentBlueprint bp;
    bp.type = type;
    bp.enabled = c->IsEnabled();
    bp.fields = Json::object();
    for (const FieldInfo& f : type->fields) bp.fields[f.name] = f.write(c.get(), wctx);
    out.components.push_back(std::move(bp));
  }
  // No child is skipped: references use sibling indices, and a gap would make "#2" name another
  // object.
  for (int i = 0; i < t->GetChildCount(); ++i) {
    ObjectBlueprint child;
    DescribeNode(*t->GetChild(i)->GetGameObject(), child, wctx);
    out.children.push_back(std::move(child));
  }
}

}  // namespace

namespace detail {
std::unique_ptr<Prefab> DescribeWithExternals(const GameObject& root, std::unordered_map<uint64_t, Object*>& externals) {
  WriteContext wctx;
  wctx.reference = [&root, &externals](const Object* target) -> Json {
    const GameObject* go = dynamic_cast<const GameObject*>(target);
    if (auto* c = dynamic_cast<const Component*>(target)) go = c->GetGameObject();
    if (go && go->GetTransform()->IsChildOf(root.GetTransform())) {
      std::string path;
      // Climbs from the target to the root, putting each step in front: the third child of the
      // first child gives "#2", then "#0/#2". Indices keep siblings with equal names apart.
      for (const Transform* t = go->GetTransform(); t != root.GetTransform(); t = t->GetParent())
        path = "#" + std::to_string(t->GetSiblingIndex()) + (path.empty() ? "" : "/" + path);
      return path;
    }
    // JSON cannot hold a pointer, so the field keeps the id and this map leads back to the object.
    externals[target->GetInstanceID()] = const_cast<Object*>(target);
    return Json{{"$id", target->GetInstanceID()}};
  };
  auto prefab = std::make_unique<Prefab>();
  prefab->file = "(copy of \"" + root.GetName() + "\")";
  DescribeNode(root, prefab->root, wctx);
  // Described components keep the default scope 0, so their paths start at the copied root.
  prefab->root.scopeRoot = 0;
  return prefab;
}
}  // namespace detail

std::unique_ptr<Prefab> Describe(const GameObject& root) {
  std::unordered_map<uint64_t, Object*> externals;
  return detail::DescribeWithExternals(root, externals);
}

}  // namespace engine::content
