// SPDX-License-Identifier: MIT
// A perspective camera. It looks along its transform's forward (+z) with y
// up and x to the right. The main camera is the first active, enabled
// camera tagged "MainCamera" in hierarchy order (else the first camera).
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ray.h"

namespace zv {

class Camera : public Component {
public:
    // Vertical field of view, degrees.
    float fieldOfView = 60.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    // Lower draws first when several cameras render.
    float depth = 0.0f;
    glm::vec4 backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    // Clears to the background colour; otherwise the sky (if any) fills it.
    bool clearToColor = false;

    Camera();
    ~Camera() override;
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    // Asked for every frame by the game and the renderer: answered from the
    // few cameras that exist, without a walk over the scene, whenever one
    // camera is plainly the answer.
    static Camera* main();

    float aspect() const;
    // View space looks down -z as OpenGL expects; note the mirror this adds
    // (front faces wind clockwise on screen).
    glm::mat4 ViewMatrix() const;
    glm::mat4 ProjectionMatrix() const;
    // Pixel position, origin bottom-left, y up.
    Ray ScreenPointToRay(const glm::vec2& screenPoint) const;
    // (0,0) bottom-left, (1,1) top-right; z is the distance in front of the camera.
    glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
};

}  // namespace zv
