// Weak reference to a scene object or component. It never dangles: once the
// target is deleted (at the end of the frame it was destroyed in) it reads
// as empty, which is how code asks "has this been destroyed?".
#pragma once

#include <memory>

#include "engine/core/Object.h"

namespace zv {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {
        if (target) handle_ = static_cast<const Object*>(target)->Handle();
    }
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}

    T* Get() const { return handle_ && handle_->ptr ? static_cast<T*>(handle_->ptr) : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }
    void Reset() { handle_.reset(); }

private:
    std::shared_ptr<ObjectHandle> handle_;
};

}  // namespace zv
