#pragma once
// Object pools offered to mini-games: Pool<T> for any item type and
// TemplatePool<T> for scene components copied from a template. Include
// framework.h, not this file.

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/core.h"
#include "platform/log/log.h"

namespace BaseGame {

// What a pooled item does when it comes back to its pool.
class IPoolItem {
 public:
  virtual ~IPoolItem() = default;
  virtual void Reset() = 0;
};

// A free list without a size limit: GetItem hands out the item returned
// last (or a new one when none is free), ReturnItem resets an item and puts
// it back. Nothing is ever discarded. Items the pool made itself (plain
// types) live as long as the pool; scene components live with their objects,
// and one destroyed while free is skipped. Both calls cost O(1) apart from
// the check for an item returned twice (a scan of the free list).
template <class T>
class Pool {
  static_assert(std::is_base_of_v<IPoolItem, T>, "pooled items implement IPoolItem");

 public:
  // Called with every item the pool makes, before GetItem returns it.
  std::function<void(T*)> OnItemCreated;

  Pool() = default;
  virtual ~Pool() = default;
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  // Null only when making a new item failed.
  T* GetItem() {
    while (!items.empty()) {
      T* item = Get(items.back());
      items.pop_back();
      if (item) return item;
    }
    T* made = CreateItem();
    if (made && OnItemCreated) OnItemCreated(made);
    return made;
  }

  // Resets the item and makes it the next one handed out. An item that is
  // already free is refused with a warning line: handing one item to two
  // users would corrupt both.
  void ReturnItem(T* item) {
    if (!item) return;
    for (const Slot& slot : items) {
      if (Get(slot) == item) {
        platform::log::Warning("Pool: an item was returned twice; the second return is ignored");
        return;
      }
    }
    item->Reset();
    items.push_back(Slot(item));
  }

  // Free items that still exist.
  int FreeCount() const {
    int count = 0;
    for (const Slot& slot : items) count += Get(slot) ? 1 : 0;
    return count;
  }

 protected:
  // Makes a new item: a default-constructed T owned by the pool, or for a
  // scene component a new object carrying one.
  virtual T* CreateItem() {
    if constexpr (std::is_base_of_v<engine::Component, T>) {
      return engine::GameObject::Create("PoolItem")->template AddComponent<T>();
    } else {
      owned_.push_back(std::make_unique<T>());
      return owned_.back().get();
    }
  }

 private:
  // Engine objects are held weakly so a destroyed one never dangles.
  using Slot = std::conditional_t<std::is_base_of_v<engine::Object, T>, engine::Ref<T>, T*>;
  static T* Get(const Slot& slot) {
    if constexpr (std::is_pointer_v<Slot>) return slot;
    else return slot.Get();
  }

  std::vector<Slot> items;
  std::vector<std::unique_ptr<T>> owned_;
};

// A pool of scene components: each new item is a copy of the template
// (a live object or a prefab) under the parent, and the item is its T.
template <class T>
class TemplatePool : public Pool<T> {
  static_assert(std::is_base_of_v<engine::Component, T>, "a template pool holds scene components");

 public:
  TemplatePool(const engine::GameObject* templateObject, engine::Transform* parent)
      : object_(const_cast<engine::GameObject*>(templateObject)), parent_(parent) {}
  TemplatePool(const engine::Prefab* prefab, engine::Transform* parent)
      : prefab_(const_cast<engine::Prefab*>(prefab)), parent_(parent) {}

 protected:
  // Null, with one log line, when the template is gone or its copy has no T.
  T* CreateItem() override {
    engine::GameObject* copy = nullptr;
    if (engine::Prefab* prefab = prefab_.Get()) copy = engine::Instantiate(prefab, parent_.Get());
    else if (engine::GameObject* object = object_.Get()) copy = engine::Instantiate(object, parent_.Get());
    if (!copy) {
      platform::log::Warning("Pool: the template of this pool no longer exists");
      return nullptr;
    }
    T* item = copy->GetComponent<T>();
    if (!item) {
      engine::Prefab* prefab = prefab_.Get();
      const std::string name = prefab ? prefab->GetPath() : object_.Get()->GetName();
      platform::log::Warning("Pool: template " + name + " has no component of the pooled type");
      engine::Destroy(copy);
    }
    return item;
  }

 private:
  engine::Ref<engine::GameObject> object_;
  engine::Ref<engine::Prefab> prefab_;
  engine::Ref<engine::Transform> parent_;
};

}  // namespace BaseGame
