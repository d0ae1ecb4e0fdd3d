// SPDX-License-Identifier: MIT
#include "engine/render/Material.h"

#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "engine/resources/Resources.h"
#include "engine/resources/TypeRegistry.h"

namespace zv {

// Holds a surface's settings and maps shader-style property names onto them. Names with a field of
// their own read and write that field, so access by name and direct access agree; other colours
// and floats go into maps. The main texture is either an image set from code or a resource path,
// which mainTexture() resolves when asked.
ZV_REGISTER_TYPE(Material) {
    type.Field("shader", &Material::shader)
        .Field("color", &Material::color)
        .Field("color2", &Material::color2)
        .Field("color3", &Material::color3)
        .Field("texture", &Material::texture)
        .Field("textureOffset", &Material::textureOffset)
        .Field("textureScale", &Material::textureScale)
        .Field("renderQueue", &Material::renderQueue)
        .Field("glossiness", &Material::glossiness);
}

namespace {
// An empty name counts as the main texture too.
bool IsMainTex(const std::string& name) {
    return name == "_MainTex" || name.empty();
}
}  // namespace

void Material::SetColor(const std::string& name, const glm::vec4& value) {
    if (name == "_Color") {
        color = value;
    } else if (name == "_Color2") {
        color2 = value;
    } else if (name == "_Color3") {
        color3 = value;
    } else {
        // Kept under its name so GetColor() can return it; no field changes.
        extraColors_[name] = value;
    }
}

glm::vec4 Material::GetColor(const std::string& name) const {
    if (name == "_Color")
        return color;
    if (name == "_Color2")
        return color2;
    if (name == "_Color3")
        return color3;
    auto it = extraColors_.find(name);
    // A colour never set reads as all zeros, alpha included.
    return it == extraColors_.end() ? glm::vec4(0.0f) : it->second;
}

void Material::SetFloat(const std::string& name, float value) {
    if (name == "_Glossiness") {
        glossiness = value;
    } else {
        floats_[name] = value;
    }
}

float Material::GetFloat(const std::string& name) const {
    if (name == "_Glossiness")
        return glossiness;
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.0f : it->second;
}

void Material::SetTextureOffset(const std::string& name, const glm::vec2& offset) {
    if (!IsMainTex(name)) {
        Log::Warning("Material ", path, ": no texture property \"", name, "\" (only _MainTex)");
        return;
    }
    textureOffset = offset;
}

glm::vec2 Material::GetTextureOffset(const std::string& name) const {
    return IsMainTex(name) ? textureOffset : glm::vec2(0.0f);
}

void Material::SetTextureScale(const std::string& name, const glm::vec2& scale) {
    if (!IsMainTex(name)) {
        Log::Warning("Material ", path, ": no texture property \"", name, "\" (only _MainTex)");
        return;
    }
    textureScale = scale;
}

glm::vec2 Material::GetTextureScale(const std::string& name) const {
    return IsMainTex(name) ? textureScale : glm::vec2(1.0f);
}

void Material::SetTexture(const std::string& resourcePath) {
    texture = resourcePath;
    // mainTexture() prefers the assigned image, so it has to go or the new path would have no
    // effect.
    assignedTexture_ = nullptr;
}

void Material::SetTexture(std::shared_ptr<Texture> image) {
    // Without this the old path would come back if `image` is null.
    texture.clear();
    assignedTexture_ = std::move(image);
}

std::shared_ptr<Texture> Material::mainTexture() const {
    if (assignedTexture_)
        return assignedTexture_;
    if (texture.empty())
        return nullptr;
    // Compares paths rather than testing the pointer, so writing the `texture` field directly also
    // triggers a load, while a path that failed is neither retried nor logged again until another
    // path has been tried.
    if (texture != loadedPath_) {
        loadedPath_ = texture;
        loadedTexture_ = Resources::Load<Texture>(texture);
        loadFailed_ = !loadedTexture_;
        if (loadFailed_)
            Log::Error("Material ", path, ": texture \"", texture, "\" is not a loadable PNG");
    }
    return loadedTexture_;
}

}  // namespace zv
