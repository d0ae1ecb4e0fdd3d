// SPDX-License-Identifier: MIT
#include "engine/render/Texture.h"

#include <fstream>
#include <iterator>

#include "engine/core/FileRead.h"
#include "engine/core/Log.h"
#include "engine/render/GpuContext.h"
#include "engine/render/PngImage.h"
#include "engine/resources/Resources.h"

namespace zv {

namespace {

// Turns PNG bytes into textures whose pixels live in CPU memory. The loader registered for the
// resource system reads a file and passes its bytes to Decode; a failure in either is logged and
// gives nullptr. Pixels enter through SetPixels, which also moves the version on.
std::shared_ptr<Asset> LoadPng(const std::string& file, const std::string& resourcePath) {
    std::vector<unsigned char> bytes;
    std::string error;
    if (ReadWholeFile(file, MAX_ASSET_FILE_BYTES, bytes, error) != FileReadResult::READ) {
        Log::Error("Texture: ", file, " ", error.empty() ? "does not exist" : error);
        return nullptr;
    }
    return Texture::Decode(resourcePath, bytes.data(), bytes.size());
}

// The comma expression exists for its side effect: registration runs during static initialisation.
const bool pngLoaderRegistered = (Resources::RegisterLoader(".png", LoadPng), true);
}  // namespace

Texture::Texture(int width, int height, std::vector<uint8_t> rgba) {
    SetPixels(width, height, std::move(rgba));
}

Texture::~Texture() {
    // A texture name means something only in the context that made it, so both are passed.
    GpuContext::ReleaseTexture(gpuName, gpuContext);
}

void Texture::SetPixels(int width, int height, std::vector<uint8_t> rgba) {
    width_ = width;
    height_ = height;
    pixels_ = std::move(rgba);
    // Short data is padded with 255 and long data cut, so the buffer matches the size: 2 by 2
    // needs 16 bytes.
    pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 255);
    ++version_;
}

std::shared_ptr<Texture> Texture::Decode(const std::string& name, const uint8_t* data, size_t size) {
    (void)pngLoaderRegistered;
    PngImage image;
    std::string error;
    if (!DecodePng(data, size, image, error)) {
        Log::Error("Texture ", name, ": ", error);
        return nullptr;
    }
    auto texture = std::make_shared<Texture>(image.width, image.height, std::move(image.rgba));
    texture->path = name;
    return texture;
}

}  // namespace zv
