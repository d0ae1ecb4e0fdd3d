// SPDX-License-Identifier: MIT
#include "engine/render/Texture.h"

#include <fstream>
#include <iterator>

#include <stb_image.h>

#include "engine/core/FileRead.h"
#include "engine/core/Log.h"
#include "engine/render/GpuContext.h"
#include "engine/resources/Resources.h"

namespace zv {

namespace {
// Largest side accepted from a file; anything bigger is a corrupt or hostile
// header. Checked from the header alone, before the decoder allocates.
constexpr int MAX_SIDE = 4096;

std::shared_ptr<Asset> LoadPng(const std::string& file, const std::string& resourcePath) {
    std::vector<unsigned char> bytes;
    std::string error;
    if (ReadWholeFile(file, MAX_ASSET_FILE_BYTES, bytes, error) != FileReadResult::READ) {
        Log::Error("Texture: ", file, " ", error.empty() ? "does not exist" : error);
        return nullptr;
    }
    return Texture::Decode(resourcePath, bytes.data(), bytes.size());
}

const bool pngLoaderRegistered = (Resources::RegisterLoader(".png", LoadPng), true);
}  // namespace

Texture::Texture(int width, int height, std::vector<uint8_t> rgba) {
    SetPixels(width, height, std::move(rgba));
}

Texture::~Texture() {
    GpuContext::ReleaseTexture(gpuName, gpuContext);
}

void Texture::SetPixels(int width, int height, std::vector<uint8_t> rgba) {
    width_ = width;
    height_ = height;
    pixels_ = std::move(rgba);
    pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 255);
    ++version_;
}

std::shared_ptr<Texture> Texture::Decode(const std::string& name, const uint8_t* data, size_t size) {
    (void)pngLoaderRegistered;
    int w = 0;
    int h = 0;
    int channels = 0;
    if (size == 0 || size > static_cast<size_t>(INT32_MAX) ||
        !stbi_info_from_memory(data, static_cast<int>(size), &w, &h, &channels)) {
        Log::Error("Texture ", name, ": not a readable image (",
                   stbi_failure_reason() ? stbi_failure_reason() : "empty", ")");
        return nullptr;
    }
    if (w <= 0 || h <= 0 || w > MAX_SIDE || h > MAX_SIDE) {
        Log::Error("Texture ", name, ": refused size ", w, "x", h, " (at most ", MAX_SIDE, " a side)");
        return nullptr;
    }
    stbi_uc* pixels = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &channels, 4);
    if (!pixels) {
        Log::Error("Texture ", name, ": cannot decode (", stbi_failure_reason(), ")");
        return nullptr;
    }
    std::vector<uint8_t> rgba(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(pixels);
    auto texture = std::make_shared<Texture>(w, h, std::move(rgba));
    texture->path = name;
    return texture;
}

}  // namespace zv
