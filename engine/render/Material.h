// SPDX-License-Identifier: MIT
// A material: which shader draws a surface, its colours, main texture with
// offset and tiling, and the render queue that orders it. Materials are data
// assets ("asset": "Material") shared by every renderer that names them;
// MeshRenderer::material() hands out a per-object copy for changes that must
// stay on one object.
#pragma once

#include <map>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/resources/Asset.h"

namespace zv {

class Texture;

class Material : public Asset {
public:
    // Ordinary opaque geometry; lower queues draw first.
    static constexpr int QUEUE_OPAQUE = 2000;
    // From here on surfaces draw back to front with blending.
    static constexpr int QUEUE_TRANSPARENT = 3000;

    // "lit", "unlit", "transparent" (lit, alpha blended) or "sky".
    std::string shader = "lit";
    // "_Color"; the sky's overall tint.
    glm::vec4 color{1.0f};
    // The sky's top ("_Color2") and bottom ("_Color3") colours.
    glm::vec4 color2{0.36f, 0.67f, 0.98f, 1.0f};
    glm::vec4 color3{0.85f, 0.93f, 1.0f, 1.0f};
    // Resource path of a PNG for "_MainTex"; empty: plain colour.
    std::string texture;
    glm::vec2 textureOffset{0.0f};
    glm::vec2 textureScale{1.0f};
    int renderQueue = QUEUE_OPAQUE;
    // Lit shading: 0 matte .. 1 glossy highlight.
    float glossiness = 0.35f;

    void SetColor(const std::string& name, const glm::vec4& value);
    glm::vec4 GetColor(const std::string& name) const;
    void SetFloat(const std::string& name, float value);
    float GetFloat(const std::string& name) const;
    void SetTextureOffset(const std::string& name, const glm::vec2& offset);
    glm::vec2 GetTextureOffset(const std::string& name) const;
    void SetTextureScale(const std::string& name, const glm::vec2& scale);
    glm::vec2 GetTextureScale(const std::string& name) const;
    // Replaces "_MainTex" by a resource path (loaded on next use).
    void SetTexture(const std::string& path);
    // Replaces "_MainTex" by an image made in code.
    void SetTexture(std::shared_ptr<Texture> image);

    bool IsTransparent() const { return shader == "transparent" || renderQueue >= QUEUE_TRANSPARENT; }
    // The main texture, loaded on first use; nullptr without one or when it
    // cannot be loaded (logged once).
    std::shared_ptr<Texture> mainTexture() const;

private:
    std::map<std::string, glm::vec4> extraColors_;
    std::map<std::string, float> floats_;
    std::shared_ptr<Texture> assignedTexture_;
    mutable std::shared_ptr<Texture> loadedTexture_;
    mutable std::string loadedPath_;
    mutable bool loadFailed_ = false;
};

}  // namespace zv
