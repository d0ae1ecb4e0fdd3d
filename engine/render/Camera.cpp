// SPDX-License-Identifier: MIT
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/resources/TypeRegistry.h"

namespace zv {

ZV_REGISTER_TYPE(Camera) {
    type.Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("depth", &Camera::depth)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("clearToColor", &Camera::clearToColor);
}

namespace {
// Every camera alive, in the order they were made (main thread only).
std::vector<Camera*>& Cameras() {
    static std::vector<Camera*> cameras;
    return cameras;
}
}  // namespace

Camera::Camera() {
    Cameras().push_back(this);
}

Camera::~Camera() {
    auto& cameras = Cameras();
    cameras.erase(std::remove(cameras.begin(), cameras.end(), this), cameras.end());
}

// Counts the active cameras of the active scene first, and walks the scene only when several could
// be the answer.
Camera* Camera::main() {
    Scene* scene = Scene::Active();
    if (!scene)
        return nullptr;
    // One tagged camera among the active ones, or one active camera and none
    // tagged, is the answer whatever the hierarchy order; only several leave
    // it to that order.
    Camera* tagged = nullptr;
    Camera* any = nullptr;
    int taggedCount = 0;
    int activeCount = 0;
    for (Camera* c : Cameras()) {
        if (&c->gameObject().scene() != scene || !c->isActiveAndEnabled())
            continue;
        ++activeCount;
        any = c;
        if (c->gameObject().CompareTag("MainCamera")) {
            ++taggedCount;
            tagged = c;
        }
    }
    if (taggedCount == 1)
        return tagged;
    // With no active camera this returns null, as `any` was never set.
    if (taggedCount == 0 && activeCount <= 1)
        return any;
    // Several candidates: the first tagged one found wins at once, else the first active one.
    Camera* first = nullptr;
    for (Camera* c : scene->FindObjectsOfType<Camera>()) {
        if (!c->isActiveAndEnabled())
            continue;
        if (c->gameObject().CompareTag("MainCamera"))
            return c;
        if (!first)
            first = c;
    }
    return first;
}

float Camera::aspect() const {
    // A screen without height counts as square, which avoids dividing by zero.
    return Screen::height > 0 ? static_cast<float>(Screen::width) / static_cast<float>(Screen::height) : 1.0f;
}

glm::mat4 Camera::ViewMatrix() const {
    const Transform& t = transform();
    // Built from position and rotation alone, so a scale on the transform does not stretch the
    // view.
    glm::mat4 world = glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
    // The z flip comes after the move into camera space: a point 5 units ahead goes from z = 5 to
    // z = -5.
    return glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(world);
}

glm::mat4 Camera::ProjectionMatrix() const {
    return glm::perspective(glm::radians(fieldOfView), aspect(), nearClipPlane, farClipPlane);
}

Ray Camera::ScreenPointToRay(const glm::vec2& screenPoint) const {
    float w = static_cast<float>(std::max(Screen::width, 1));
    float h = static_cast<float>(std::max(Screen::height, 1));
    // Maps pixels to -1..1 across the screen: at a width of 800, x = 600 gives 2 * 600 / 800 - 1 =
    // 0.5.
    glm::vec2 ndc(2.0f * screenPoint.x / w - 1.0f, 2.0f * screenPoint.y / h - 1.0f);
    float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    // A point on the view plane one unit ahead. As its z is 1, scaling it by nearClipPlane puts
    // the ray's origin on the near plane, not at the camera.
    glm::vec3 local(ndc.x * tanHalf * aspect(), ndc.y * tanHalf, 1.0f);
    glm::quat rot = transform().rotation();
    Ray ray;
    ray.origin = transform().position() + rot * (local * nearClipPlane);
    ray.direction = glm::normalize(rot * local);
    return ray;
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
    glm::vec3 p = glm::inverse(transform().rotation()) * (world - transform().position());
    float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    // Level with the camera the division below has no usable result, so the centre is returned
    // with z near 0.
    if (std::abs(p.z) < 1e-6f)
        return {0.5f, 0.5f, p.z};
    // With a 90 degree view and aspect 1, the camera-space point (2, 0, 4) gives x = 0.5, so 0.75
    // in the viewport. Behind the camera z is negative and x and y come out mirrored, so check z
    // before using them.
    float x = p.x / (p.z * tanHalf * aspect());
    float y = p.y / (p.z * tanHalf);
    return {x * 0.5f + 0.5f, y * 0.5f + 0.5f, p.z};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    glm::vec3 v = WorldToViewportPoint(world);
    // Only x and y become pixels; z stays the distance ahead.
    return {v.x * static_cast<float>(Screen::width), v.y * static_cast<float>(Screen::height), v.z};
}

}  // namespace zv
