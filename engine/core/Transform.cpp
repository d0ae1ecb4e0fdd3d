// SPDX-License-Identifier: MIT
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace zv {

// Converts between Euler degrees and quaternions and keeps each transform's place in the tree.
// Euler angles turn about z first, then x, then y. Local position, rotation and scale are what is
// stored; the world matrix and world rotation are caches, filled on reading by walking up the
// parents. The setters write a local value and end in Touch, which drops those caches down the
// subtree. SetParent runs Detach, links the transform again, then tells the scene.
glm::quat EulerToQuat(const glm::vec3& degrees) {
    glm::vec3 r = glm::radians(degrees);
    glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return qy * qx * qz;
}

glm::vec3 QuatToEuler(const glm::quat& q) {
    // Inverse of R = Ry * Rx * Rz.
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // m[col][row]; element (row 1, col 2) = -sin(x).
    // atan2 of sin and cos keeps x exact near +-90 degrees, where asin is
    // ill-conditioned; y and z stay readable until cos(x) is truly tiny.
    float sx = -m[2][1];
    // Not negative, so x stays within -90..90 and a steeper pitch comes back as an equal turn:
    // (100, 0, 0) reads as (80, 180, 180).
    float cx = std::sqrt(m[2][0] * m[2][0] + m[2][2] * m[2][2]);
    float x = std::atan2(sx, cx);
    float y, z;
    if (cx > 1e-6f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // With x at +-90 degrees, y and z turn about the same axis, so z is fixed at 0 and y takes
        // the whole turn: (90, 50, 20) gives (90, 30, 0).
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    glm::vec3 deg = glm::degrees(glm::vec3(x, y, z));
    for (int i = 0; i < 3; ++i) {
        if (deg[i] < 0.0f)
            deg[i] += 360.0f;
        // A tiny negative such as -0.000001 rounds to exactly 360 once 360 is added; this brings
        // it back to 0.
        if (deg[i] >= 360.0f)
            deg[i] -= 360.0f;
    }
    return deg;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount())
        return nullptr;
    return children_[static_cast<size_t>(index)];
}

// An empty path answers this transform itself.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (name.empty() || name == ".")
            continue;
        const Transform* next = nullptr;
        // The first child with the name is taken and not reconsidered: with two children "Arm",
        // "Arm/Hand" is nullptr if only the second has a "Hand".
        for (Transform* child : current->children_) {
            if (child->owner_.name == name) {
                next = child;
                break;
            }
        }
        if (!next)
            return nullptr;
        current = next;
    }
    return const_cast<Transform*>(current);
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_)
        t = t->parent_;
    return t;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_) {
        if (t == &ancestor)
            return true;
    }
    return false;
}

void Transform::Touch() {
    ++changeCount_;
    Invalidate();
}

void Transform::Invalidate() {
    // Reading a child's cache fills the same one in its parent, so when both are unknown here,
    // nothing below is known and the walk can stop. Code that filled a child alone would leave
    // stale values below.
    if (!worldKnown_ && !rotationKnown_)
        return;
    worldKnown_ = false;
    rotationKnown_ = false;
    for (Transform* child : children_)
        child->Invalidate();
}

// Leaves the transform in neither a child list nor the root list; the caller must link it again.
void Transform::Detach() {
    Scene& scene = owner_.scene();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    } else {
        scene.RemoveRoot(&owner_);
    }
    parent_ = nullptr;
    Invalidate();
}

// Setting the same parent again still moves the transform to the end of its siblings.
void Transform::SetParent(Transform* newParent, bool keepWorld) {
    if (newParent == this || (newParent && newParent->IsChildOf(*this)))
        return;
    // Read before Detach, which drops the parent these are worked out from.
    glm::vec3 worldPos = position();
    glm::quat worldRot = rotation();
    glm::vec3 worldScale = lossyScale();
    bool wasActive = owner_.activeInHierarchy();
    Detach();
    parent_ = newParent;
    if (newParent) {
        newParent->children_.push_back(this);
    } else {
        owner_.scene().AddRoot(&owner_);
    }
    if (keepWorld) {
        glm::quat parentRot = newParent ? newParent->rotation() : glm::quat(1, 0, 0, 0);
        glm::vec3 parentScale = newParent ? newParent->lossyScale() : glm::vec3(1.0f);
        localRotation_ = glm::inverse(parentRot) * worldRot;
        localPosition_ = newParent ? newParent->InverseTransformPoint(worldPos) : worldPos;
        for (int i = 0; i < 3; ++i) {
            // World scale 2 under parent scale 4 gives 0.5; a zero parent axis can't be divided
            // by, so the world value is kept.
            localScale_[i] = parentScale[i] != 0.0f ? worldScale[i] / parentScale[i] : worldScale[i];
        }
    }
    Touch();
    owner_.scene().NoteHierarchyChanged();
    owner_.OnHierarchyActiveChanged(wasActive);
}

int Transform::GetSiblingIndex() const {
    const auto& siblings = parent_ ? parent_->children_ : owner_.scene().RootTransforms();
    auto it = std::find(siblings.begin(), siblings.end(), this);
    return it == siblings.end() ? -1 : static_cast<int>(it - siblings.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::find(siblings.begin(), siblings.end(), this));
        // The list is already one shorter, so index is the final place: moving A to 1 in A, B, C
        // gives B, A, C.
        index = std::clamp(index, 0, static_cast<int>(siblings.size()));
        siblings.insert(siblings.begin() + index, this);
    } else {
        owner_.scene().MoveRoot(&owner_, index);
    }
    owner_.scene().NoteHierarchyChanged();
}

void Transform::SetAsLastSibling() {
    SetSiblingIndex(1 << 30);
}

void Transform::SetLocalPosition(const glm::vec3& p) {
    localPosition_ = p;
    Touch();
}
void Transform::SetLocalRotation(const glm::quat& r) {
    localRotation_ = glm::normalize(r);
    Touch();
}
void Transform::SetLocalScale(const glm::vec3& s) {
    localScale_ = s;
    Touch();
}

glm::mat4 Transform::localToWorldMatrix() const {
    if (!worldKnown_) {
        glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                          glm::scale(glm::mat4(1.0f), localScale_);
        world_ = parent_ ? parent_->localToWorldMatrix() * local : local;
        worldKnown_ = true;
    }
    return world_;
}

glm::vec3 Transform::position() const {
    if (!parent_)
        return localPosition_;
    return parent_->TransformPoint(localPosition_);
}

glm::quat Transform::rotation() const {
    if (!rotationKnown_) {
        worldRotation_ = parent_ ? parent_->rotation() * localRotation_ : localRotation_;
        rotationKnown_ = true;
    }
    return worldRotation_;
}

glm::vec3 Transform::lossyScale() const {
    // A per-axis product that leaves rotation out, so it is only approximate under unevenly scaled
    // parents with turned children.
    return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

glm::vec3 Transform::TransformPoint(const glm::vec3& p) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(p, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(p, 1.0f));
}

void Transform::SetPosition(const glm::vec3& worldPosition) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(worldPosition) : worldPosition;
    Touch();
}

void Transform::SetRotation(const glm::quat& worldRotation) {
    localRotation_ =
        glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * worldRotation : worldRotation);
    Touch();
}

void Transform::SetPositionAndRotation(const glm::vec3& worldPosition, const glm::quat& worldRotation) {
    // Each call works from the parent alone, so their order doesn't matter; changeCount_ rises by
    // two.
    SetPosition(worldPosition);
    SetRotation(worldRotation);
}

}  // namespace zv
