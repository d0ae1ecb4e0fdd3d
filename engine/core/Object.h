// SPDX-License-Identifier: MIT
// Base of everything that lives in the scene (objects and components): a
// name and a shared handle that Ref<T> watches, cleared when the object is
// actually deleted at the end of a frame.
#pragma once

#include <memory>
#include <string>

namespace zv {

class Object;

struct ObjectHandle {
    Object* ptr = nullptr;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::shared_ptr<ObjectHandle>& Handle() const { return handle_; }
    // True once Destroy has been asked for; the object is still readable
    // until the end of the frame.
    bool IsDestroying() const { return destroying_; }

protected:
    bool destroying_ = false;
    friend class Scene;

private:
    std::shared_ptr<ObjectHandle> handle_;
};

}  // namespace zv
