#pragma once
// Transform: position, rotation and scale of a game object, relative to its
// parent, and the hierarchy of children. Every game object has exactly one.
//
// World values are derived from the parent chain and cached; setting any
// local value marks the subtree stale. Children are owned by their parent.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

enum class Space { World, Self };

class Transform final : public Component {
 public:
  Transform();
  ~Transform() override;

  Vector3 GetLocalPosition() const { return localPosition_; }
  void SetLocalPosition(Vector3 p);
  Quaternion GetLocalRotation() const { return localRotation_; }
  void SetLocalRotation(Quaternion q);
  Vector3 GetLocalEulerAngles() const;
  void SetLocalEulerAngles(Vector3 degrees);
  Vector3 GetLocalScale() const { return localScale_; }
  void SetLocalScale(Vector3 s);

  Vector3 GetPosition() const;
  void SetPosition(Vector3 p);
  Quaternion GetRotation() const;
  void SetRotation(Quaternion q);
  Vector3 GetEulerAngles() const;
  void SetEulerAngles(Vector3 degrees);
  // World scale, exact for unrotated or uniformly scaled chains.
  Vector3 GetLossyScale() const;
  void SetPositionAndRotation(Vector3 p, Quaternion q);

  Vector3 Forward() const;
  Vector3 Right() const;
  Vector3 Up() const;

  const Matrix4& GetLocalToWorldMatrix() const;
  Matrix4 GetWorldToLocalMatrix() const;
  Vector3 TransformPoint(Vector3 p) const;
  Vector3 InverseTransformPoint(Vector3 p) const;
  Vector3 TransformDirection(Vector3 d) const;  // rotation only
  Vector3 InverseTransformDirection(Vector3 d) const;
  Vector3 TransformVector(Vector3 v) const;  // rotation and scale

  void Translate(Vector3 delta, Space space = Space::Self);
  void Rotate(Vector3 eulerDegrees, Space space = Space::Self);
  void RotateAround(Vector3 point, Vector3 axis, float degrees);
  void LookAt(Vector3 target, Vector3 up = Vector3(0, 1, 0));

  Transform* GetParent() const { return parent_; }
  // Moves this object under `parent` (nullptr: to its scene's root). With
  // worldPositionStays the world pose is kept, else the local values are.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  Transform* GetRoot();
  bool IsChildOf(const Transform* ancestor) const;

  int GetChildCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  // Finds a descendant by a "/"-separated path of names ("Panel/Button").
  Transform* Find(const std::string& path) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling() { SetSiblingIndex(1 << 30); }

  // Changes every time this transform or one of its ancestors moves.
  uint64_t GetVersion() const;

 private:
  friend class GameObject;
  friend class Scene;
  friend class World;
  friend struct ContentAccess;

  void MarkDirty();
  std::vector<std::unique_ptr<GameObject>>& SiblingList() const;

  Vector3 localPosition_{0, 0, 0};
  Quaternion localRotation_{1, 0, 0, 0};
  Vector3 localScale_{1, 1, 1};
  Transform* parent_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> children_;
  mutable Matrix4 world_{1.0f};
  mutable Quaternion worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  mutable Vector3 lossyScale_{1.0f};
  mutable bool dirty_ = true;
  mutable uint64_t version_ = 0;
};

}  // namespace engine
