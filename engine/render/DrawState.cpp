// SPDX-License-Identifier: MIT
#include "engine/render/DrawState.h"

#include "engine/render/Texture.h"

namespace zv {

namespace {

// Boils a texture's size and sampling down to one byte of flags, and records which pipeline states
// have been drawn with. The flags go in through TextureKind and come out through KindSize,
// KindRepeats and KindLinear, so an image of the same kind can be made without the texture itself.
// DrawStateLog tells states apart by a key that includes this byte, and Describe puts a state into
// words.
constexpr uint8_t PRESENT = 1;
constexpr uint8_t REPEAT = 2;
constexpr uint8_t LINEAR = 4;
constexpr uint8_t POT_WIDTH = 8;
constexpr uint8_t POT_HEIGHT = 16;
// One texel, so one mipmap level: the driver samples it with simpler code.
constexpr uint8_t SINGLE = 32;

bool PowerOfTwo(int n) {
    // Clearing the lowest set bit leaves zero for a power of two: 8 & 7 is 0, but 6 & 5 is 4. Zero
    // would pass that test too, hence n > 0.
    return n > 0 && (n & (n - 1)) == 0;
}

}  // namespace

uint8_t TextureKind(int width, int height, bool repeat, bool linear) {
    width = width > 0 ? width : 1;
    height = height > 0 ? height : 1;
    // Set in every kind, so that a clamped, nearest texture with no power-of-two side still
    // differs from 0, which stands for no texture.
    uint8_t kind = PRESENT;
    if (repeat)
        kind |= REPEAT;
    if (linear)
        kind |= LINEAR;
    if (PowerOfTwo(width))
        kind |= POT_WIDTH;
    if (PowerOfTwo(height))
        kind |= POT_HEIGHT;
    if (width == 1 && height == 1)
        kind |= SINGLE;
    return kind;
}

uint8_t TextureKind(const Texture& texture) {
    return TextureKind(texture.width(), texture.height(), texture.repeat, texture.linearFilter);
}

void KindSize(uint8_t kind, int& width, int& height) {
    if (kind & SINGLE) {
        width = height = 1;
        return;
    }
    // 2 rather than 1 for a power of two, so that it is not the single kind.
    width = (kind & POT_WIDTH) ? 2 : 3;
    height = (kind & POT_HEIGHT) ? 2 : 3;
}

bool KindRepeats(uint8_t kind) {
    return (kind & REPEAT) != 0;
}

bool KindLinear(uint8_t kind) {
    return (kind & LINEAR) != 0;
}

std::string DrawState::Describe() const {
    std::string text;
    switch (program) {
        case PROGRAM_DEPTH:
            text = "shadow depth";
            break;
        case PROGRAM_SKY:
            text = "sky";
            break;
        case PROGRAM_PARTICLE:
            text = "particle";
            break;
        case PROGRAM_UI:
            text = "ui";
            break;
        default:
            text = "surface variant " + std::to_string(program);
    }
    // Each table is indexed by its enum's value, so it must keep the enum's order and length.
    static constexpr const char* BLENDS[] = {"opaque", "alpha blend", "additive"};
    static constexpr const char* DEPTHS[] = {"no depth", "depth write", "depth test"};
    static constexpr const char* CULLS[] = {"no culling", "back faces culled", "front faces culled"};
    text += std::string(", ") + BLENDS[static_cast<int>(blend)] + ", " + DEPTHS[static_cast<int>(depth)] +
            ", " + CULLS[static_cast<int>(cull)];
    if (texture) {
        int w = 0;
        int h = 0;
        KindSize(texture, w, h);
        text += std::string(", texture ") + (KindRepeats(texture) ? "repeat" : "clamp") + " " +
                (KindLinear(texture) ? "linear" : "nearest") + " " + (w == 3 ? "npot" : "pot") + " x " +
                (h == 3 ? "npot" : "pot") + (w == 1 ? " single texel" : "");
    }
    return text;
}

bool DrawStateLog::Note(const DrawState& state) {
    // A state enters firstThisFrame_ once in the log's life: BeginFrame empties that list but
    // leaves seen_ alone.
    if (!seen_.insert(state.Key()).second)
        return false;
    firstThisFrame_.push_back(state);
    return true;
}

}  // namespace zv
