// SPDX-License-Identifier: MIT
// The pipeline state of a draw, as far as a driver may build code for it.
// Mesa's software renderer (llvmpipe) compiles a program's machine code not
// at link time but at the first draw with each combination of the state
// around it: blending, the depth test and writes, the framebuffer, and for
// every texture the program samples, its wrap, filter and whether its sides
// are powers of two. Each such first draw stalls the frame for a few
// milliseconds, so the renderer notes the states it draws with
// (DrawStateLog) and draws the ones play will need once, out of sight,
// before play (see Renderer::WarmUp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/FrameProfile.h"

namespace zv {

class Texture;

// The programs besides the surface variants (0 to 15, a LitVariant set).
enum DrawProgram : uint8_t {
    PROGRAM_DEPTH = 16,
    PROGRAM_SKY,
    PROGRAM_PARTICLE,
    PROGRAM_UI,
};

enum class DrawBlend : uint8_t { NONE, ALPHA, ADDITIVE };
// WRITE: the less-or-equal test, writing depth; TEST: the test only.
enum class DrawDepth : uint8_t { NONE, WRITE, TEST };
enum class DrawCull : uint8_t { NONE, BACK, FRONT };

// A texture as its sampler state shows it to the driver; 0 is none.
uint8_t TextureKind(const Texture& texture);
// The kind of an image of that size and sampling.
uint8_t TextureKind(int width, int height, bool repeat, bool linear);
// Width and height of the smallest image of a kind (1 for a side that is a
// power of two, else 3; 1 x 1 for the single-texel kind).
void KindSize(uint8_t kind, int& width, int& height);
bool KindRepeats(uint8_t kind);
bool KindLinear(uint8_t kind);

struct DrawState {
    uint8_t program = 0;
    DrawBlend blend = DrawBlend::NONE;
    DrawDepth depth = DrawDepth::NONE;
    DrawCull cull = DrawCull::NONE;
    // The TextureKind on unit 0 when the program samples it, else 0.
    uint8_t texture = 0;

    uint32_t Key() const {
        return static_cast<uint32_t>(program) | static_cast<uint32_t>(blend) << 8 |
               static_cast<uint32_t>(depth) << 10 | static_cast<uint32_t>(cull) << 12 |
               static_cast<uint32_t>(texture) << 16;
    }
    bool operator==(const DrawState& o) const { return Key() == o.Key(); }
    // "lit shadowed, alpha blend, depth test, back faces culled, texture
    // repeat linear 2^n x 2^n": for test messages and logs.
    std::string Describe() const;
};

// Times the draw that follows as the first with its state (the driver
// builds its code in it) when `first`; nothing otherwise.
class FirstDrawTimer {
public:
    explicit FirstDrawTimer(bool first) {
        if (first)
            timer_.emplace(FrameProfile::FIRST_DRAW);
    }

private:
    std::optional<FrameProfile::Timer> timer_;
};

// Every state drawn with in one GL context, and those first drawn with
// since the last BeginFrame().
class DrawStateLog {
public:
    // True when this is the context's first draw with the state.
    bool Note(const DrawState& state);
    bool Seen(const DrawState& state) const { return seen_.count(state.Key()) != 0; }
    void BeginFrame() { firstThisFrame_.clear(); }
    const std::vector<DrawState>& firstThisFrame() const { return firstThisFrame_; }
    size_t size() const { return seen_.size(); }

private:
    std::unordered_set<uint32_t> seen_;
    std::vector<DrawState> firstThisFrame_;
};

}  // namespace zv
