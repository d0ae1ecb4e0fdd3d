// SPDX-License-Identifier: MIT
#include "engine/core/Object.h"

#include <cxxabi.h>

#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeNames.h"

namespace zv {

// Gives each Object a shared handle that can outlive it, and aborts with a readable type name when
// an empty Ref is used. The destructor clears the handle's pointer, so its holders see null
// instead of a dangling address.
void EmptyRefDereferenced(std::type_index type) {
    std::string name = TypeNameOf(type);
    if (name.empty()) {
        int status = 0;
        char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
        name = status == 0 && readable ? readable : type.name();
        std::free(readable);
    }
    Log::Error("Ref<", name, "> used as an object while empty: its target was destroyed or never set");
    std::abort();
}

Object::Object() : handle_(std::make_shared<ObjectHandle>()) {
    handle_->ptr = this;
}

Object::~Object() {
    handle_->ptr = nullptr;
}

}  // namespace zv
