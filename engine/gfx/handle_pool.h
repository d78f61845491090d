#pragma once
// Slots addressed by ids that carry a generation, so an id kept after its slot
// was freed (and perhaps reused) is recognised as stale.

#include <cassert>
#include <cstdint>
#include <vector>

namespace engine::gfx {

template <typename T>
class HandlePool {
 public:
  std::uint32_t Add(T value) {
    std::uint32_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      index = std::uint32_t(slots_.size());
      assert(index < INDEX_MASK && "a million live GPU objects is a leak");
      slots_.push_back({});
    }
    Slot& slot = slots_[index];
    slot.value = std::move(value);
    slot.used = true;
    return (slot.generation << INDEX_BITS) | (index + 1);
  }

  T* Get(std::uint32_t id) {
    Slot* slot = Find(id);
    return slot != nullptr ? &slot->value : nullptr;
  }
  const T* Get(std::uint32_t id) const { return const_cast<HandlePool*>(this)->Get(id); }

  // Moves the value out and frees the slot; false for a stale or unknown id.
  bool Remove(std::uint32_t id, T& out) {
    Slot* slot = Find(id);
    if (slot == nullptr) return false;
    out = std::move(slot->value);
    slot->value = T{};
    slot->used = false;
    slot->generation = (slot->generation + 1) & GENERATION_MASK;
    if (slot->generation == 0) slot->generation = 1;
    free_.push_back((id & INDEX_MASK) - 1);
    return true;
  }

  template <typename F>
  void ForEach(F&& f) {
    for (Slot& slot : slots_) {
      if (slot.used) f(slot.value);
    }
  }

 private:
  static constexpr std::uint32_t INDEX_BITS = 20;
  static constexpr std::uint32_t INDEX_MASK = (1u << INDEX_BITS) - 1;
  static constexpr std::uint32_t GENERATION_MASK = (1u << (32 - INDEX_BITS)) - 1;

  struct Slot {
    T value{};
    std::uint32_t generation = 1;
    bool used = false;
  };

  Slot* Find(std::uint32_t id) {
    const std::uint32_t index = (id & INDEX_MASK);
    if (index == 0 || index > slots_.size()) return nullptr;
    Slot& slot = slots_[index - 1];
    if (!slot.used || slot.generation != (id >> INDEX_BITS)) return nullptr;
    return &slot;
  }

  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;
};

}  // namespace engine::gfx
