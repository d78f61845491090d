/*
 * Numbers objects from 1 up and clears each one's shared handle on destruction.
 */
#include "engine/core/object.h"

namespace engine {
namespace {
uint64_t nextInstanceId = 1;
}

Object::Object() : id_(nextInstanceId++), handle_(std::make_shared<ObjectHandle>()) { handle_->object = this; }

Object::~Object() { handle_->object = nullptr; }

}  // namespace engine
