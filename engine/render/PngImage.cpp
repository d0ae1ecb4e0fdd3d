// SPDX-License-Identifier: MIT
#include "engine/render/PngImage.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <png.h>

namespace zv {

namespace {

// Ancillary chunks are passed over (see below); this only bounds what libpng
// would set aside for one should that change.
constexpr png_alloc_size_t MAX_CHUNK_BYTES = 1u << 20;

// What one decode shares with libpng's callbacks. Plain data: a png_error
// jumps over the frames that hold it.
struct Decoding {
    const uint8_t* data;
    size_t size;
    size_t at;
    size_t workBytes;
    bool overBudget;
    bool headerRead;
    char error[160];
    char warning[160];
};

Decoding& Of(png_voidp pointer) {
    return *static_cast<Decoding*>(pointer);
}

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
    Decoding& d = Of(png_get_error_ptr(png));
    std::snprintf(d.error, sizeof d.error, "%s", message);
    png_longjmp(png, 1);
}

// Warnings about the header say why it is refused; later ones are about
// chunks that are skipped anyway.
void OnWarning(png_structp png, png_const_charp message) {
    Decoding& d = Of(png_get_error_ptr(png));
    if (!d.headerRead && d.warning[0] == '\0')
        std::snprintf(d.warning, sizeof d.warning, "%s", message);
}

void ReadBytes(png_structp png, png_bytep out, size_t count) {
    Decoding& d = Of(png_get_io_ptr(png));
    if (count > d.size - d.at)
        png_error(png, "the file ends inside a chunk");
    std::memcpy(out, d.data + d.at, count);
    d.at += count;
}

// libpng's own allocations, counted against MAX_PNG_WORK_BYTES. Each block
// keeps its size in front of it.
constexpr size_t BLOCK_HEADER = alignof(std::max_align_t);

png_voidp Allocate(png_structp png, png_alloc_size_t bytes) {
    Decoding& d = Of(png_get_mem_ptr(png));
    if (bytes > MAX_PNG_WORK_BYTES - d.workBytes) {
        d.overBudget = true;
        return nullptr;
    }
    auto* block = static_cast<unsigned char*>(std::malloc(bytes + BLOCK_HEADER));
    if (!block)
        return nullptr;
    size_t size = bytes;
    std::memcpy(block, &size, sizeof size);
    d.workBytes += size;
    return block + BLOCK_HEADER;
}

void Release(png_structp png, png_voidp pointer) {
    if (!pointer)
        return;
    Decoding& d = Of(png_get_mem_ptr(png));
    unsigned char* block = static_cast<unsigned char*>(pointer) - BLOCK_HEADER;
    size_t size = 0;
    std::memcpy(&size, block, sizeof size);
    d.workBytes -= size;
    std::free(block);
}

uint32_t BigEndian32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// The decode proper. A png_error jumps back to the setjmp here; everything
// it may leave half done lives in the caller (`out`, `rows`), so the jump
// passes no destructor.
bool Run(png_structp png, png_infop info, Decoding& d, PngImage& out, std::vector<png_bytep>& rows) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, &d, ReadBytes);
    png_set_user_limits(png, MAX_PNG_SIDE, MAX_PNG_SIDE);
    png_set_chunk_malloc_max(png, MAX_CHUNK_BYTES);
    // Only IHDR, PLTE, tRNS, IDAT and IEND are interpreted: text, colour
    // profiles and the rest are passed over, so none is inflated.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_read_info(png, info);
    d.headerRead = true;

    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    png_set_expand(png);  // palette to RGB, grey below 8 bits to 8, tRNS to alpha
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);  // for pictures without alpha
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    if (png_get_rowbytes(png, info) != rowBytes || png_get_channels(png, info) != 4 ||
        png_get_bit_depth(png, info) != 8)
        png_error(png, "unexpected row layout after conversion to RGBA");
    if (static_cast<size_t>(height) * rowBytes > MAX_PNG_PIXEL_BYTES)
        png_error(png, "more pixels than a picture may have");

    out.rgba.assign(static_cast<size_t>(height) * rowBytes, 0);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = out.rgba.data() + y * rowBytes;
    // Reads the rows only: whatever follows the last one is not needed.
    png_read_image(png, rows.data());
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    return true;
}

}  // namespace

bool DecodePng(const uint8_t* data, size_t size, PngImage& out, std::string& error) {
    out = PngImage{};
    constexpr size_t SIGNATURE = 8;
    if (!data || size < SIGNATURE || png_sig_cmp(data, 0, SIGNATURE) != 0) {
        error = size == 0 ? "not a readable image (empty)" : "not a readable image (not a PNG file)";
        return false;
    }
    // The sides, straight from IHDR, to name them in the refusal; libpng's
    // own limit below holds the same bound.
    constexpr size_t IHDR_END = SIGNATURE + 8 + 13;
    if (size >= IHDR_END && std::memcmp(data + SIGNATURE + 4, "IHDR", 4) == 0) {
        uint32_t w = BigEndian32(data + SIGNATURE + 8);
        uint32_t h = BigEndian32(data + SIGNATURE + 12);
        if (w > static_cast<uint32_t>(MAX_PNG_SIDE) || h > static_cast<uint32_t>(MAX_PNG_SIDE)) {
            error = "refused size " + std::to_string(w) + "x" + std::to_string(h) + " (at most " +
                    std::to_string(MAX_PNG_SIDE) + " a side)";
            return false;
        }
    }

    Decoding d{};
    d.data = data;
    d.size = size;
    d.at = 0;
    png_structp png =
        png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &d, OnError, OnWarning, &d, Allocate, Release);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool decoded = false;
    if (info) {
        std::vector<png_bytep> rows;
        decoded = Run(png, info, d, out, rows);
    }
    png_destroy_read_struct(png ? &png : nullptr, info ? &info : nullptr, nullptr);
    if (decoded)
        return true;
    out = PngImage{};
    if (d.overBudget) {
        error = "not a readable image (decoding needs more than " + std::to_string(MAX_PNG_WORK_BYTES >> 20) +
                " MiB of working memory)";
    } else {
        error = std::string("not a readable image (") + (d.error[0] ? d.error : "libpng could not start");
        if (d.warning[0])
            error += std::string("; ") + d.warning;
        error += ")";
    }
    return false;
}

}  // namespace zv
