// The PNG writer: checksums against published values, and files read back by a reader written
// here from the format's rules (chunk CRCs, IHDR, zlib header, stored blocks, Adler-32).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/backend/headless/Png.h"

using engine::adler32;
using engine::crc32;

namespace {

// The length comes from strlen, so the closing zero byte is left out of the checksums.
std::vector<std::uint8_t> bytes(const char* s) { return {s, s + std::strlen(s)}; }

// Reads four bytes, highest first, the order PNG uses for lengths, sizes and CRCs and zlib for its
// Adler-32. The caller must make sure that four bytes are there.
std::uint32_t big32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) |
           b[at + 3];
}

// What decode got out of a file. The block count is kept so that a test can check how the writer
// split the data, which the pixels alone would not show.
struct Decoded {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    int storedBlocks = 0;
};

/// Reads what encodePng writes, failing the test on any broken rule; nullopt if it failed.
std::optional<Decoded> decode(const std::vector<std::uint8_t>& png) {
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The size is tested first, so that memcmp does not read past a short file.
    if (png.size() < 8 || std::memcmp(png.data(), kSignature, 8) != 0) {
        ADD_FAILURE() << "bad signature";
        return std::nullopt;
    }
    Decoded d;
    std::vector<std::uint8_t> zlib;
    std::vector<std::string> order;
    std::size_t at = 8;
    // A chunk takes 12 bytes besides its data: four each for the length, the type and the CRC.
    while (at + 12 <= png.size()) {
        const std::uint32_t length = big32(png, at);
        // A length running past the end stops the loop with the position short of the file's size,
        // which the check after the loop then reports.
        if (at + 12 + length > png.size()) break;
        const std::string type(png.begin() + static_cast<std::ptrdiff_t>(at + 4),
                               png.begin() + static_cast<std::ptrdiff_t>(at + 8));
        const std::uint8_t* data = png.data() + at + 8;
        // The CRC covers the type and the data but not the length field, hence the start at offset
        // 4 and the 4 added to the length.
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
    // Two header bytes and four of Adler-32 are the least a zlib stream can have; the reads below
    // rely on them.
    if (zlib.size() < 6) return std::nullopt;

    EXPECT_EQ(zlib[0] & 0x0F, 8) << "deflate";
    // The two header bytes, taken as one big-endian number, must divide by 31. For example 0x78
    // 0x01 is 30721, which is 31 * 991.
    EXPECT_EQ(((zlib[0] << 8) | zlib[1]) % 31, 0) << "zlib header check bits";
    std::vector<std::uint8_t> raw;
    std::size_t z = 2;
    for (bool last = false; !last;) {
        // A stored block opens with five bytes: one of flags, two of length and two of the
        // length's complement.
        if (z + 5 > zlib.size()) {
            ADD_FAILURE() << "deflate data cut short";
            return std::nullopt;
        }
        // Bit 0 marks the final block and the two bits above it give the type, 0 for stored.
        // Stored data ends on a whole byte, so the next header starts on one too.
        last = zlib[z] & 1;
        EXPECT_EQ((zlib[z] >> 1) & 3, 0) << "only stored blocks";
        // Deflate puts the low byte first, unlike the PNG fields, so big32 does not fit here. A
        // length of 516 is stored as 04 02 and its complement as FB FD.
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
    // Only the Adler-32 may follow the last block.
    EXPECT_EQ(z + 4, zlib.size());
    // This checksum is over the unpacked bytes, filter bytes included, not over the blocks with
    // their headers.
    EXPECT_EQ(big32(zlib, z), adler32(raw.data(), raw.size()));

    const std::size_t row = static_cast<std::size_t>(d.width) * 4;
    // Each row has one filter byte before its pixels, so a 3 x 2 picture needs (12 + 1) * 2 = 26
    // bytes. The row copies below depend on this size.
    if (raw.size() != (row + 1) * static_cast<std::size_t>(d.height)) {
        ADD_FAILURE() << "image data of the wrong size";
        return std::nullopt;
    }
    for (int y = 0; y < d.height; ++y) {
        const std::size_t r = (row + 1) * static_cast<std::size_t>(y);
        // Filter 0 means the row is stored as it is, which is why the bytes can be copied without
        // undoing anything.
        EXPECT_EQ(raw[r], 0) << "row " << y << " filter";
        d.rgba.insert(d.rgba.end(), raw.begin() + static_cast<std::ptrdiff_t>(r + 1),
                      raw.begin() + static_cast<std::ptrdiff_t>(r + 1 + row));
    }
    return d;
}

// Bytes that vary in all four channels, alpha included. The i / 13 term keeps the run from
// repeating every 256 bytes: byte 0 is 0 but byte 256 is 19, so misplaced data would show.
std::vector<std::uint8_t> pattern(int w, int h) {
    std::vector<std::uint8_t> p(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<std::uint8_t>(i * 7 + i / 13);
    return p;
}

}  // namespace

TEST(PngChecksums, MatchPublishedValues) {
    const auto iend = bytes("IEND");
    EXPECT_EQ(crc32(iend.data(), iend.size()), 0xAE426082u);  // every PNG ends with these bytes
    const auto fox = bytes("The quick brown fox jumps over the lazy dog");
    EXPECT_EQ(crc32(fox.data(), fox.size()), 0x414FA339u);
    const auto wiki = bytes("Wikipedia");
    EXPECT_EQ(adler32(wiki.data(), wiki.size()), 0x11E60398u);
    // Adler-32 starts from 1, so that is the sum of no bytes; the null pointer goes with a length
    // of 0.
    EXPECT_EQ(adler32(nullptr, 0), 1u);

    // Continuing a checksum over a second part gives the checksum of the whole.
    EXPECT_EQ(crc32(fox.data() + 10, fox.size() - 10, crc32(fox.data(), 10)), 0x414FA339u);
    EXPECT_EQ(adler32(wiki.data() + 4, 5, adler32(wiki.data(), 4)), 0x11E60398u);
}

TEST(PngChecksums, AdlerSurvivesLongRunsOfHighBytes) {
    // The sums are reduced in chunks; a long run of 0xFF is where a late reduction overflows.
    const std::vector<std::uint8_t> ff(100000, 0xFF);
    // The plain definition as a reference: reducing after every byte keeps both sums below 65521,
    // so they cannot overflow however long the run is.
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t v : ff) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    EXPECT_EQ(adler32(ff.data(), ff.size()), (b << 16) | a);
}

TEST(PngEncode, RoundTripsPicturesOfEverySize) {
    struct Case {
        int w, h;
        int blocks;  // stored blocks of at most 65535 bytes
    };
    // The smallest pictures; one whose data is just over a block (127 rows of 1 + 129 * 4 bytes
    // make 65659); one of several blocks.
    for (const Case c : {Case{1, 1, 1}, Case{3, 2, 1}, Case{129, 127, 2}, Case{300, 200, 4}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const auto pixels = pattern(c.w, c.h);
        const auto d = decode(engine::encodePng(c.w, c.h, pixels.data()));
        // Stops the test here if decoding failed, since the lines below read through the optional.
        ASSERT_TRUE(d);
        EXPECT_EQ(d->width, c.w);
        EXPECT_EQ(d->height, c.h);
        // The 300 x 200 picture has 200 rows of 1201 bytes, 240200 in all: three full blocks of
        // 65535 and one of 43595.
        EXPECT_EQ(d->storedBlocks, c.blocks);
        EXPECT_EQ(d->rgba, pixels);
    }
}

TEST(PngWrite, WritesTheFileAndReportsWhatFails) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // directory.
    const auto dir = std::filesystem::temp_directory_path() / ("rimwhirl_png_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto pixels = pattern(4, 3);
    std::string error;
    const std::string file = (dir / "p.png").string();
    ASSERT_TRUE(engine::writePng(file, 4, 3, pixels, error)) << error;
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> written{std::istreambuf_iterator<char>(in), {}};
    // The file must hold exactly what encodePng returns, and the round-trip test has already
    // covered that format.
    EXPECT_EQ(written, engine::encodePng(4, 3, pixels.data()));

    // The writer does not create a missing directory; it fails, and the error names the path.
    EXPECT_FALSE(engine::writePng((dir / "missing" / "p.png").string(), 4, 3, pixels, error));
    EXPECT_NE(error.find("missing/p.png"), std::string::npos) << error;
    // The 4 x 3 pixels are 48 bytes, while 5 x 3 needs 60.
    EXPECT_FALSE(engine::writePng(file, 5, 3, pixels, error)) << "pixels of the wrong size";
    // An empty vector is the right amount for 0 x 0, so it is the size itself that must be
    // refused.
    EXPECT_FALSE(engine::writePng(file, 0, 0, {}, error));
    std::filesystem::remove_all(dir);
}
