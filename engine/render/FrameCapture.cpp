// SPDX-License-Identifier: MIT
#include <algorithm>

#include <epoxy/gl.h>
#include <stb_image_write.h>

#include "engine/core/Log.h"
#include "engine/render/GpuContext.h"
#include "engine/render/RendererGpu.h"

namespace zv {

// Reads the default framebuffer back into memory as RGBA rows and can save them as a PNG.
// ReadFrame returns false, with its outputs untouched, unless GPU state exists, belongs to the
// current context and has a recorded frame width. WriteScreenshot takes both pixels and size from
// ReadFrame and logs either kind of failure.
bool Renderer::ReadFrame(std::vector<uint8_t>& rgba, int& width, int& height) const {
    if (!gpu_ || gpu_->context != GpuContext::Current() || frameWidth_ <= 0)
        return false;
    width = frameWidth_;
    height = frameHeight_;
    std::vector<uint8_t> bottomUp(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    // Framebuffer 0 stays bound after the call.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    rgba.resize(bottomUp.size());
    size_t row = static_cast<size_t>(width) * 4;
    // OpenGL returns the bottom row first: with 3 rows, output row 0 comes from row 2.
    for (int y = 0; y < height; ++y) {
        std::copy_n(bottomUp.data() + static_cast<size_t>(height - 1 - y) * row, row,
                    rgba.data() + static_cast<size_t>(y) * row);
    }
    // Alpha left over from blending would otherwise make the PNG see-through.
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
    return true;
}

bool Renderer::WriteScreenshot(const std::string& file) const {
    std::vector<uint8_t> rgba;
    int w = 0;
    int h = 0;
    if (!ReadFrame(rgba, w, h)) {
        Log::Error("Renderer: no drawn frame to write to ", file);
        return false;
    }
    if (!stbi_write_png(file.c_str(), w, h, 4, rgba.data(), w * 4)) {
        Log::Error("Renderer: cannot write ", file);
        return false;
    }
    Log::Info("Renderer: wrote ", w, "x", h, " screenshot to ", file);
    return true;
}

}  // namespace zv
