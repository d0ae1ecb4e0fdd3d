// SPDX-License-Identifier: MIT
// PNG decoding: every colour type and depth arrives as 8-bit RGBA, chunks
// other than the image's are skipped, a broken file is one refusal line.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "engine/render/PngImage.h"
#include "engine/render/Texture.h"
#include "tests/support/LogCapture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Writes the number high byte first, the order PNG uses for lengths, sizes and CRCs: 270 goes out
// as 00 00 01 0e. The shift has to be signed, since the loop ends when it drops below zero.
void Put32(Bytes& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

// Appends one whole chunk: length, type, data, CRC. The length counts the data alone, while the
// CRC covers type and data, so both are joined in one buffer first. With empty data, as for IEND,
// the length is 0 and the CRC is that of the four type letters. The type must have at least four
// characters.
void Chunk(Bytes& png, const char* type, const Bytes& data) {
    Put32(png, static_cast<uint32_t>(data.size()));
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    Put32(png, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// The cases fill this by position, so a new field belongs at the end with a default, or the
// existing initialisers shift. Nothing is checked here: Encode writes whatever depth, colour type
// and rows it is given, which is how the broken files are made.
struct Picture {
    uint32_t width;
    uint32_t height;
    uint8_t depth;
    uint8_t colour;  // PNG colour type
    bool interlaced = false;
    // Scanlines as stored before compression: each row's filter byte (0) is
    // added here, so these are the packed samples only, row after row (for
    // an interlaced picture, pass after pass).
    std::vector<Bytes> rows;
    Bytes palette = {};
    // Raw tRNS contents, whose meaning depends on the colour type: for a palette one alpha byte
    // per entry, with entries past the end opaque; for RGB one colour as three 16-bit samples.
    Bytes transparency = {};
    bool withText = false;
};

// Builds a complete file in memory. The order of chunks matters: IHDR comes first, PLTE before
// tRNS, and both before IDAT. An empty palette or transparency leaves its chunk out altogether.
Bytes Encode(const Picture& p) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes header;
    Put32(header, p.width);
    Put32(header, p.height);
    // The two zeros are the compression and filter methods, the only values PNG defines. With them
    // the header data is 13 bytes, so the IHDR chunk takes 4 + 4 + 13 + 4 = 25.
    header.insert(header.end(), {p.depth, p.colour, 0, 0, static_cast<uint8_t>(p.interlaced ? 1 : 0)});
    Chunk(png, "IHDR", header);
    if (p.withText) {
        Chunk(png, "tEXt", Bytes{'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'h', 'i'});
        Chunk(png, "iCCP", Bytes{'x', 0, 0, 1, 2, 3});  // not a profile: never interpreted
    }
    if (!p.palette.empty())
        Chunk(png, "PLTE", p.palette);
    if (!p.transparency.empty())
        Chunk(png, "tRNS", p.transparency);
    Bytes raw;
    for (const Bytes& row : p.rows) {
        // Filter type 0 stores the samples unchanged, so the rows in a case can be read directly
        // as pixels.
        raw.push_back(0);
        raw.insert(raw.end(), row.begin(), row.end());
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    Bytes packed(packedSize);
    // On entry packedSize is the room in the buffer, on return the length really used. EXPECT is
    // used because ASSERT cannot stand in a function that returns a value.
    EXPECT_EQ(compress(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size())), Z_OK);
    // Without this cut the unused tail of the worst-case buffer would be written into IDAT.
    packed.resize(packedSize);
    Chunk(png, "IDAT", packed);
    Chunk(png, "IEND", {});
    return png;
}

struct Case {
    const char* name;
    Picture picture;
    Bytes rgba;
};

TEST(PngImageTest, EveryColourTypeAndDepthArrivesAsRgba8) {
    // Samples under 8 bits are packed from the high bit down and each row is padded to a whole
    // byte. For grey 1, 0b10100000 gives 1, 0, 1, so white, black, white, and five padding bits.
    // For the 2-bit palette, 0b00010000 gives entries 0 and 1.
    const Case cases[] = {
        {"grey 8", {2, 1, 8, 0, false, {{0, 200}}}, {0, 0, 0, 255, 200, 200, 200, 255}},
        {"grey 1",
         {3, 1, 1, 0, false, {{0b10100000}}},
         {255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255}},
        {"grey and alpha", {1, 1, 8, 4, false, {{90, 40}}}, {90, 90, 90, 40}},
        {"RGB 16 keeps the high bytes",
         {1, 1, 16, 2, false, {{0x12, 0x34, 0xab, 0xcd, 0xff, 0x00}}},
         {0x12, 0xab, 0xff, 255}},
        {"RGBA 8", {1, 2, 8, 6, false, {{1, 2, 3, 4}, {5, 6, 7, 8}}}, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"palette with tRNS",
         {2, 1, 2, 3, false, {{0b00010000}}, {255, 0, 0, 0, 255, 0}, {0x80}},
         {255, 0, 0, 0x80, 0, 255, 0, 255}},
        {"RGB with a transparent colour",
         {2, 1, 8, 2, false, {{10, 20, 30, 1, 2, 3}}, {}, {0, 10, 0, 20, 0, 30}},
         {10, 20, 30, 0, 1, 2, 3, 255}},
        {"other chunks are skipped", {1, 1, 8, 2, false, {{7, 8, 9}}, {}, {}, true}, {7, 8, 9, 255}},
        // Adam7 over 3x3 grey, pixel v at (x, y) = 10 * y + x: pass 1 holds
        // (0,0), pass 4 (2,0), pass 5 (0,2) (2,2), pass 6 (1,0) and (1,2),
        // pass 7 the whole middle row; passes 2 and 3 are empty.
        {"interlaced",
         {3, 3, 8, 0, true, {{0}, {2}, {20, 22}, {1}, {21}, {10, 11, 12}}},
         {0,  0,   0,  255, 1,  1,   1,  255, 2,  2,   2,  255, 10, 10,  10, 255, 11, 11,
          11, 255, 12, 12,  12, 255, 20, 20,  20, 255, 21, 21,  21, 255, 22, 22,  22, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes png = Encode(c.picture);
        // A fresh capture for each case, started before decoding, so the check for no lines sees
        // this case's messages alone.
        zvtest::LogCapture log;
        zv::PngImage image;
        std::string error;
        ASSERT_TRUE(zv::DecodePng(png.data(), png.size(), image, error)) << error;
        EXPECT_EQ(image.width, static_cast<int>(c.picture.width));
        EXPECT_EQ(image.height, static_cast<int>(c.picture.height));
        EXPECT_EQ(image.rgba, c.rgba);
        EXPECT_TRUE(log.Lines().empty());
    }
}

// Goes through Texture::Decode, not DecodePng, because the subject is the logged line. Each broken
// file differs from a sound one in a single respect, so the reason in the log can be told apart.
TEST(PngImageTest, ABrokenFileIsOneLineNamingWhy) {
    const Bytes good = Encode({2, 2, 8, 2, false, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}});
    const size_t idat = 8 + 25;  // after the signature and IHDR
    Bytes badCrc = good;
    badCrc[idat - 1] ^= 0xff;  // IHDR's CRC
    // Keeps the length, the type and two data bytes of IDAT, 43 bytes in all, so the chunk
    // promises more than the file holds.
    Bytes cutInIdat(good.begin(), good.begin() + static_cast<long>(idat + 10));
    // The header says two rows but only one is packed: 7 bytes unpacked where 14 are due. The zlib
    // stream and the CRCs are correct, so only the row count can be at fault.
    Bytes shortRows = Encode({2, 2, 8, 2, false, {{1, 2, 3, 4, 5, 6}}});
    Bytes badType = Encode({2, 2, 8, 5, false, {{1, 2, 3, 4}, {5, 6, 7, 8}}});  // there is no colour type 5
    struct Broken {
        const char* name;
        Bytes bytes;
        const char* logged;
    };
    const Broken cases[] = {
        {"CrcWrong", badCrc, "IHDR: CRC error"},
        {"CutInIdat", cutInIdat, "the file ends inside a chunk"},
        {"RowsMissing", shortRows, "Not enough image data"},
        {"NoSuchColourType", badType, "Invalid IHDR data; Invalid color type in IHDR"},
    };
    for (const Broken& c : cases) {
        SCOPED_TRACE(c.name);
        zvtest::LogCapture log;
        EXPECT_FALSE(zv::Texture::Decode(c.name, c.bytes.data(), c.bytes.size()));
        std::vector<std::string> lines = log.Lines();
        // Has to be an ASSERT, since the checks below index the first line.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(std::string("Texture ") + c.name + ": not a readable image ("),
                  std::string::npos)
            << lines[0];
        EXPECT_NE(lines[0].find(c.logged), std::string::npos) << lines[0];
    }
}

// The window's icon comes from the committed icon set: each size decodes.
TEST(PngImageTest, TheIconSetDecodesAtItsSizes) {
    int seen = 0;
    // With an error code, a folder that cannot be opened gives an empty loop instead of an
    // exception; the check after the loop then reports it.
    std::error_code ec;
    for (const auto& size : std::filesystem::directory_iterator(ZV_ICON_DIR, ec)) {
        SCOPED_TRACE(size.path().string());
        std::filesystem::path file = size.path() / "apps" / "org.zorvane.Zorvane.png";
        std::ifstream in(file, std::ios::binary);
        ASSERT_TRUE(in);
        Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        zv::PngImage image;
        std::string error;
        ASSERT_TRUE(zv::DecodePng(bytes.data(), bytes.size(), image, error)) << error;
        std::string side = std::to_string(image.width);
        // The folder's name must match the decoded size, so a 64 pixel icon has to lie in "64x64".
        EXPECT_EQ(size.path().filename().string(), side + "x" + side);
        EXPECT_EQ(image.width, image.height);
        ++seen;
    }
    EXPECT_FALSE(ec) << ec.message();
    // An empty folder would otherwise pass without decoding anything.
    EXPECT_GE(seen, 1);
}

}  // namespace
