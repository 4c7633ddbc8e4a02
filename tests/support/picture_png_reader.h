/*
 * Decodes a PNG held in memory into its size, RGBA bytes and number of stored blocks. The chunk
 * walk gathers the IDAT bytes, the block loop unwraps them into raw rows, and the last loop drops
 * each row's filter byte. A mismatch caught by EXPECT_EQ fails the test but decoding goes on, so a
 * returned picture alone does not prove that the rules were kept.
 */
#pragma once
// Reads back the PNG files our writer makes (8-bit RGBA, stored deflate blocks), failing the
// running test on any broken rule of the format: chunk CRCs, IHDR, the zlib header, stored block
// lengths, Adler-32, row filters. For the picture tests only.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "engine/backend/headless/Png.h"

namespace picturetest {

using engine::adler32;
using engine::crc32;

// Most significant byte first, as PNG and Adler-32 store numbers; the caller must make sure that
// four bytes exist from `at`.
inline std::uint32_t big32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) |
           b[at + 3];
}

struct Decoded {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    // A block's length has 16 bits, so more than 65535 raw bytes need several blocks.
    int storedBlocks = 0;
};

/// Reads what encodePng writes; nullopt (and a failed test) when a rule is broken.
inline std::optional<Decoded> decode(const std::vector<std::uint8_t>& png) {
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (png.size() < 8 || std::memcmp(png.data(), kSignature, 8) != 0) {
        ADD_FAILURE() << "bad signature";
        return std::nullopt;
    }
    Decoded d;
    std::vector<std::uint8_t> zlib;
    std::vector<std::string> order;
    std::size_t at = 8;
    // 12 is a chunk without its data: length, type and CRC, four bytes each.
    while (at + 12 <= png.size()) {
        const std::uint32_t length = big32(png, at);
        // Stopping here leaves `at` short of the end, which the check after the loop reports.
        if (at + 12 + length > png.size()) break;
        const std::string type(png.begin() + static_cast<std::ptrdiff_t>(at + 4),
                               png.begin() + static_cast<std::ptrdiff_t>(at + 8));
        const std::uint8_t* data = png.data() + at + 8;
        // The CRC covers the type and the data but not the length field, hence 4 + length.
        EXPECT_EQ(big32(png, at + 8 + length), crc32(png.data() + at + 4, 4 + length)) << type << " CRC";
        order.push_back(type);
        if (type == "IHDR") {
            EXPECT_EQ(length, 13u);
            std::vector<std::uint8_t> h(data, data + 13);
            d.width = static_cast<int>(big32(h, 0));
            d.height = static_cast<int>(big32(h, 4));
            EXPECT_EQ(h[8], 8) << "bit depth";
            EXPECT_EQ(h[9], 6) << "colour type RGBA";
            EXPECT_EQ(h[10], 0);
            EXPECT_EQ(h[11], 0);
            EXPECT_EQ(h[12], 0);
        } else if (type == "IDAT") {
            zlib.insert(zlib.end(), data, data + length);
        }
        at += 12 + length;
    }
    EXPECT_EQ(at, png.size()) << "bytes after the last chunk";
    EXPECT_EQ(order, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
    if (zlib.size() < 6) return std::nullopt;

    EXPECT_EQ(zlib[0] & 0x0F, 8) << "deflate";
    // The first two bytes, read as one big-endian number, must divide by 31: 0x78 0x01 is 30721 =
    // 31 * 991.
    EXPECT_EQ(((zlib[0] << 8) | zlib[1]) % 31, 0) << "zlib header check bits";
    std::vector<std::uint8_t> raw;
    std::size_t z = 2;
    for (bool last = false; !last;) {
        if (z + 5 > zlib.size()) {
            ADD_FAILURE() << "deflate data cut short";
            return std::nullopt;
        }
        last = zlib[z] & 1;
        EXPECT_EQ((zlib[z] >> 1) & 3, 0) << "only stored blocks";
        // Unlike the PNG fields these are little-endian, and nlen is len with its 16 bits flipped.
        const unsigned len = zlib[z + 1] | (zlib[z + 2] << 8), nlen = zlib[z + 3] | (zlib[z + 4] << 8);
        EXPECT_EQ(len ^ 0xFFFFu, nlen);
        z += 5;
        if (z + len > zlib.size()) {
            ADD_FAILURE() << "stored block longer than the data";
            return std::nullopt;
        }
        raw.insert(raw.end(), zlib.begin() + static_cast<std::ptrdiff_t>(z),
                   zlib.begin() + static_cast<std::ptrdiff_t>(z + len));
        z += len;
        ++d.storedBlocks;
    }
    EXPECT_EQ(z + 4, zlib.size());
    EXPECT_EQ(big32(zlib, z), adler32(raw.data(), raw.size()));

    const std::size_t row = static_cast<std::size_t>(d.width) * 4;
    // Each row has one filter byte before its pixels: 2 x 3 pixels give (8 + 1) * 3 = 27 bytes,
    // with row 1 starting at 9.
    if (raw.size() != (row + 1) * static_cast<std::size_t>(d.height)) {
        ADD_FAILURE() << "image data of the wrong size";
        return std::nullopt;
    }
    for (int y = 0; y < d.height; ++y) {
        const std::size_t r = (row + 1) * static_cast<std::size_t>(y);
        // Filter 0 means the bytes are stored as they are, so the row can be copied without
        // undoing anything.
        EXPECT_EQ(raw[r], 0) << "row " << y << " filter";
        d.rgba.insert(d.rgba.end(), raw.begin() + static_cast<std::ptrdiff_t>(r + 1),
                      raw.begin() + static_cast<std::ptrdiff_t>(r + 1 + row));
    }
    return d;
}

}  // namespace picturetest
