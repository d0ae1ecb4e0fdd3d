// SPDX-License-Identifier: MIT
// An RGBA8 image: decoded PNGs (resource kind ".png"), the font atlases and
// generated images. Pixels stay on the CPU so headless runs can load and
// inspect textures; the renderer uploads them when a GL context exists.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/resources/Asset.h"

namespace zv {

class Texture : public Asset {
public:
    Texture() = default;
    Texture(int width, int height, std::vector<uint8_t> rgba);
    ~Texture() override;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    // Rows from the top, 4 bytes a pixel.
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    // Replaces the image; the GPU copy is refreshed before its next use.
    void SetPixels(int width, int height, std::vector<uint8_t> rgba);
    uint64_t version() const { return version_; }
    // Repeat (tiling) or clamp at the edges; fonts and sprites clamp.
    bool repeat = true;
    bool linearFilter = true;

    // Decodes PNG bytes (PngImage.h, with its bounds); nullptr on bad data (logged).
    static std::shared_ptr<Texture> Decode(const std::string& name, const uint8_t* data, size_t size);

    // GPU side, kept by the renderer: texture name and the context it lives in.
    mutable unsigned gpuName = 0;
    mutable uint64_t gpuContext = 0;
    mutable uint64_t gpuVersion = 0;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
    uint64_t version_ = 1;
};

}  // namespace zv
