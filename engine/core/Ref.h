// SPDX-License-Identifier: MIT
// Weak reference to a scene object or component. It never dangles: once the
// target is deleted (at the end of the frame it was destroyed in) it reads
// as empty, which is how code asks "has this been destroyed?".
#pragma once

#include <memory>
#include <typeindex>

#include "engine/core/Object.h"

namespace zv {

// Using an empty Ref as an object: one error line naming the type, then the
// program stops (a null object would be undefined behaviour anyway). Test
// with `if (ref)` or Get() where the target may be gone.
[[noreturn]] void EmptyRefDereferenced(std::type_index type);

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {
        if (target)
            handle_ = static_cast<const Object*>(target)->Handle();
    }
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.Get()) {}

    T* Get() const { return handle_ && handle_->ptr ? static_cast<T*>(handle_->ptr) : nullptr; }
    T* operator->() const { return Checked(); }
    T& operator*() const { return *Checked(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }
    void Reset() { handle_.reset(); }

private:
    T* Checked() const {
        T* target = Get();
        if (!target)
            EmptyRefDereferenced(typeid(T));
        return target;
    }

    std::shared_ptr<ObjectHandle> handle_;
};

}  // namespace zv
