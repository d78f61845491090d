/*
 * Stores each object's pose relative to its parent and works out world values on demand. Setters
 * write local values and mark the whole subtree dirty; the first world read afterwards rebuilds
 * the matrix, rotation and scale together, refreshing the ancestors first. World setters convert
 * into the parent's space and go through the local ones. Changes to the hierarchy move the owning
 * pointer between sibling lists, which are the parent's children or, for a root, the scene's
 * roots.
 */
#include <algorithm>

#include "engine/core/core.h"

namespace engine {
namespace {
// One counter serves all transforms, so a new version number differs from every earlier one,
// whichever transform had it.
uint64_t transformVersion = 0;

// Empty parts are dropped: "/Panel//Button/" gives "Panel" and "Button", and an empty path gives
// no parts.
std::vector<std::string> SplitPath(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    if (slash > start) parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}
}  // namespace

Transform::Transform() { SetName("Transform"); }
Transform::~Transform() = default;

// Goes down even into children that are already dirty, because their version has to change on
// every move, not just on the first one since the last read.
void Transform::MarkDirty() {
  dirty_ = true;
  version_ = ++transformVersion;
  for (auto& child : children_) child->GetTransform()->MarkDirty();
}

void Transform::SetLocalPosition(Vector3 p) {
  localPosition_ = p;
  MarkDirty();
}
void Transform::SetLocalRotation(Quaternion q) {
  // Normalizing here stops rounding errors from building up over repeated turns and leaking into
  // the matrix as scale.
  localRotation_ = glm::normalize(q);
  MarkDirty();
}
Vector3 Transform::GetLocalEulerAngles() const { return math::EulerAngles(localRotation_); }
void Transform::SetLocalEulerAngles(Vector3 d) { SetLocalRotation(math::Euler(d)); }
void Transform::SetLocalScale(Vector3 s) {
  localScale_ = s;
  MarkDirty();
}

// A clean transform has clean ancestors, since MarkDirty reaches the whole subtree and a rebuild
// refreshes the parent first. Testing this one flag is therefore enough.
const Matrix4& Transform::GetLocalToWorldMatrix() const {
  if (dirty_) {
    // Applied right to left: scale, then rotation, then translation.
    Matrix4 local = glm::translate(Matrix4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                    glm::scale(Matrix4(1.0f), localScale_);
    world_ = parent_ ? parent_->GetLocalToWorldMatrix() * local : local;
    // Rotation and scale ride on the same dirty flag: physics sync and the
    // draw read them for every body every step, and walking the parents each
    // time cost more than the whole matrix.
    worldRotation_ = parent_ ? glm::normalize(parent_->GetRotation() * localRotation_) : localRotation_;
    lossyScale_ = parent_ ? parent_->GetLossyScale() * localScale_ : localScale_;
    dirty_ = false;
  }
  return world_;
}
Matrix4 Transform::GetWorldToLocalMatrix() const { return glm::inverse(GetLocalToWorldMatrix()); }

Vector3 Transform::GetPosition() const { return Vector3(GetLocalToWorldMatrix()[3]); }
void Transform::SetPosition(Vector3 p) { SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p); }
Quaternion Transform::GetRotation() const {
  GetLocalToWorldMatrix();
  return worldRotation_;
}
void Transform::SetRotation(Quaternion q) {
  // World rotation is parent * local, so the parent's inverse on the left leaves the local part.
  SetLocalRotation(parent_ ? glm::inverse(parent_->GetRotation()) * q : q);
}
Vector3 Transform::GetEulerAngles() const { return math::EulerAngles(GetRotation()); }
void Transform::SetEulerAngles(Vector3 d) { SetRotation(math::Euler(d)); }
Vector3 Transform::GetLossyScale() const {
  GetLocalToWorldMatrix();
  return lossyScale_;
}
void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
  SetPosition(p);
  SetRotation(q);
}

Vector3 Transform::Forward() const { return GetRotation() * Vector3(0, 0, 1); }
Vector3 Transform::Right() const { return GetRotation() * Vector3(1, 0, 0); }
Vector3 Transform::Up() const { return GetRotation() * Vector3(0, 1, 0); }

Vector3 Transform::TransformPoint(Vector3 p) const { return Vector3(GetLocalToWorldMatrix() * Vector4(p, 1)); }
Vector3 Transform::InverseTransformPoint(Vector3 p) const { return Vector3(GetWorldToLocalMatrix() * Vector4(p, 1)); }
Vector3 Transform::TransformDirection(Vector3 d) const { return GetRotation() * d; }
Vector3 Transform::InverseTransformDirection(Vector3 d) const { return glm::inverse(GetRotation()) * d; }
// With w = 0 the matrix's translation has no effect.
Vector3 Transform::TransformVector(Vector3 v) const { return Vector3(GetLocalToWorldMatrix() * Vector4(v, 0)); }

void Transform::Translate(Vector3 delta, Space space) {
  // Self turns delta without scaling it, so a scaled object still moves the given distance in
  // world units.
  SetPosition(GetPosition() + (space == Space::Self ? TransformDirection(delta) : delta));
}
void Transform::Rotate(Vector3 e, Space space) {
  Quaternion q = math::Euler(e);
  // A factor on the right turns about the object's own axes, one on the left about the world axes.
  if (space == Space::Self) SetLocalRotation(localRotation_ * q);
  else SetRotation(q * GetRotation());
}
void Transform::RotateAround(Vector3 point, Vector3 axis, float degrees) {
  Quaternion q = math::AngleAxis(degrees, axis);
  // Turns the offset from the pivot, then adds the pivot back: 180 degrees about Y around (2,0,0)
  // takes (3,0,0) to (1,0,0). The next line turns the object itself by the same amount.
  SetPosition(point + q * (GetPosition() - point));
  SetRotation(q * GetRotation());
}
void Transform::LookAt(Vector3 target, Vector3 up) { SetRotation(math::LookRotation(target - GetPosition(), up)); }

// The answer depends on parent_, so SetParent has to fetch the old list before it changes that
// link.
std::vector<std::unique_ptr<GameObject>>& Transform::SiblingList() const {
  if (parent_) return parent_->children_;
  return GetGameObject()->GetScene()->roots_;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  if (parent && (parent == this || parent->IsChildOf(this))) return;  // would make a cycle
  GameObject* self = GetGameObject();
  // The world pose is read while the old parent is still linked; afterwards it would be derived
  // from the new one.
  Vector3 pos = GetPosition();
  Quaternion rot = GetRotation();
  Vector3 scale = GetLossyScale();

  auto& from = SiblingList();
  auto it = std::find_if(from.begin(), from.end(), [self](const auto& p) { return p.get() == self; });
  if (it == from.end()) return;
  // The unique_ptr changes lists but the object keeps its address, so raw pointers to it stay
  // valid.
  std::unique_ptr<GameObject> owned = std::move(*it);
  from.erase(it);

  Scene* scene = parent ? parent->GetGameObject()->GetScene() : self->GetScene();
  parent_ = parent;
  (parent ? parent->children_ : scene->roots_).push_back(std::move(owned));
  if (scene != self->GetScene()) self->SetSceneRecursive(scene);

  if (worldPositionStays) {
    // The fields are written directly so that the single MarkDirty below covers all three.
    localPosition_ = parent ? parent->InverseTransformPoint(pos) : pos;
    localRotation_ = parent ? glm::normalize(glm::inverse(parent->GetRotation()) * rot) : rot;
    Vector3 ps = parent ? parent->GetLossyScale() : Vector3(1);
    // World scale 4 under a parent of scale 2 gives local scale 2. A parent axis of zero would
    // divide by zero, so that axis takes the world value as it is.
    localScale_ = Vector3(ps.x != 0 ? scale.x / ps.x : scale.x, ps.y != 0 ? scale.y / ps.y : scale.y,
                          ps.z != 0 ? scale.z / ps.z : scale.z);
  }
  MarkDirty();
  detail::TouchHierarchy();
  // Runs last, when the parent and scene links are already the new ones.
  self->RefreshActive();
}

Transform* Transform::GetRoot() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

// A transform counts as a child of itself, and a null ancestor gives false.
bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == ancestor) return true;
  return false;
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= GetChildCount()) return nullptr;
  return children_[index]->GetTransform();
}

// Each part takes the first match with no way back, so a second sibling of the same name is not
// tried. An empty path returns this transform.
Transform* Transform::Find(const std::string& path) const {
  const Transform* t = this;
  for (const std::string& part : SplitPath(path)) {
    if (part == ".") continue;
    const Transform* next = nullptr;
    // "#2" picks the child at index 2, counting destroyed children too, which the search by name
    // skips. Text that is not a number reads as 0.
    if (part[0] == '#') {
      next = t->GetChild(std::atoi(part.c_str() + 1));
    } else {
      for (const auto& c : t->children_)
        if (c->GetName() == part && !c->IsDestroyed()) {
          next = c->GetTransform();
          break;
        }
    }
    if (!next) return nullptr;
    t = next;
  }
  return const_cast<Transform*>(t);
}

int Transform::GetSiblingIndex() const {
  auto& list = SiblingList();
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == GetGameObject()) return static_cast<int>(i);
  return -1;
}

void Transform::SetSiblingIndex(int index) {
  auto& list = SiblingList();
  int current = GetSiblingIndex();
  if (current < 0) return;
  // Clamping is what lets SetAsLastSibling pass a huge index. The list holds at least this object,
  // so the upper bound is not negative.
  index = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
  auto owned = std::move(list[current]);
  list.erase(list.begin() + current);
  // The index is the place in the finished list: moving A to 1 in A, B, C leaves B, C after the
  // erase, then B, A, C.
  list.insert(list.begin() + index, std::move(owned));
  detail::TouchHierarchy();
}

uint64_t Transform::GetVersion() const { return version_; }

}  // namespace engine
