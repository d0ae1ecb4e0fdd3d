#include "engine/core/Object.h"

namespace zv {

Object::Object() : handle_(std::make_shared<ObjectHandle>()) { handle_->ptr = this; }

Object::~Object() { handle_->ptr = nullptr; }

}  // namespace zv
