// SPDX-License-Identifier: MIT
// PNG bytes to RGBA8 pixels through libpng, within stated bounds: the sides
// are measured from the header before anything is allocated, the pixels are
// at most MAX_PNG_SIDE squared, and libpng's own working memory has a budget
// of its own. Textures and the window's icon decode through here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zv {

// Largest side accepted; anything bigger is a corrupt or hostile header.
constexpr int MAX_PNG_SIDE = 4096;
// The decoded pixels of the largest picture accepted.
constexpr size_t MAX_PNG_PIXEL_BYTES = static_cast<size_t>(MAX_PNG_SIDE) * MAX_PNG_SIDE * 4;
// What libpng may hold while decoding, besides the pixels (rows, inflate
// state, chunk buffers): a few rows of the widest picture need under 200 KiB.
constexpr size_t MAX_PNG_WORK_BYTES = 4u << 20;

struct PngImage {
    int width = 0;
    int height = 0;
    // Rows from the top, 4 bytes a pixel.
    std::vector<uint8_t> rgba;
};

// Decodes any PNG colour type and depth to 8-bit RGBA (a 16-bit channel keeps
// its high byte; a tRNS colour becomes alpha). Only IHDR, PLTE, tRNS, IDAT and
// IEND are interpreted; every other chunk is passed over. False with `error` set
// ("refused size 8192x8192 (at most 4096 a side)", "not a readable image
// (...)") on anything else.
bool DecodePng(const uint8_t* data, size_t size, PngImage& out, std::string& error);

}  // namespace zv
