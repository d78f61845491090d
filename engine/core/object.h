#pragma once
// Object: the base of everything a reference can point at (game objects,
// components, shared assets), and Ref<T>, the weak reference that reads as
// null once its target is destroyed.
//
// Every object owns a small shared handle; destroying the object clears the
// handle, so a Ref never dangles. Reading a Ref costs one pointer hop.

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace engine {

class Object;

struct ObjectHandle {
  Object* object = nullptr;
};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const std::string& GetName() const { return name_; }
  virtual void SetName(std::string name) { name_ = std::move(name); }
  uint64_t GetInstanceID() const { return id_; }

  const std::shared_ptr<ObjectHandle>& Handle() const { return handle_; }

 protected:
  // Makes every reference read as null from now on; the memory is freed by the owner.
  void ReleaseHandle() { handle_->object = nullptr; }

 private:
  std::string name_;
  uint64_t id_;
  std::shared_ptr<ObjectHandle> handle_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : handle_(target ? static_cast<const Object*>(target)->Handle() : nullptr) {}
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  Ref(const Ref<U>& other) : Ref(other.Get()) {}

  T* Get() const {
    if (!handle_ || !handle_->object) return nullptr;
    return static_cast<T*>(handle_->object);
  }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  operator T*() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  // True when this reference was set to an object that no longer exists.
  bool IsDangling() const { return handle_ && !handle_->object; }
  void Reset() { handle_.reset(); }

 private:
  std::shared_ptr<ObjectHandle> handle_;
};

}  // namespace engine
