// The PNG writer: checksums against published values, and files read back by a reader written
// here from the format's rules (chunk CRCs, IHDR, zlib header, stored blocks, Adler-32).
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/backend/headless/Png.h"
#include "tests/support/picture_png_reader.h"

using engine::adler32;
using engine::crc32;

using picturetest::decode;

namespace {

std::vector<std::uint8_t> bytes(const char* s) { return {s, s + std::strlen(s)}; }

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
    EXPECT_EQ(adler32(nullptr, 0), 1u);

    // Continuing a checksum over a second part gives the checksum of the whole.
    EXPECT_EQ(crc32(fox.data() + 10, fox.size() - 10, crc32(fox.data(), 10)), 0x414FA339u);
    EXPECT_EQ(adler32(wiki.data() + 4, 5, adler32(wiki.data(), 4)), 0x11E60398u);
}

TEST(PngChecksums, AdlerSurvivesLongRunsOfHighBytes) {
    // The sums are reduced in chunks; a long run of 0xFF is where a late reduction overflows.
    const std::vector<std::uint8_t> ff(100000, 0xFF);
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
        ASSERT_TRUE(d);
        EXPECT_EQ(d->width, c.w);
        EXPECT_EQ(d->height, c.h);
        EXPECT_EQ(d->storedBlocks, c.blocks);
        EXPECT_EQ(d->rgba, pixels);
    }
}

TEST(PngWrite, WritesTheFileAndReportsWhatFails) {
    const auto dir = std::filesystem::temp_directory_path() / ("rimwhirl_png_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto pixels = pattern(4, 3);
    std::string error;
    const std::string file = (dir / "p.png").string();
    ASSERT_TRUE(engine::writePng(file, 4, 3, pixels, error)) << error;
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> written{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(written, engine::encodePng(4, 3, pixels.data()));

    EXPECT_FALSE(engine::writePng((dir / "missing" / "p.png").string(), 4, 3, pixels, error));
    EXPECT_NE(error.find("missing/p.png"), std::string::npos) << error;
    EXPECT_FALSE(engine::writePng(file, 5, 3, pixels, error)) << "pixels of the wrong size";
    EXPECT_FALSE(engine::writePng(file, 0, 0, {}, error));
    std::filesystem::remove_all(dir);
}

// The file is written beside the old one and renamed over it: a write that fails half-way (here
// at a file size limit of 4 KiB) leaves the old picture whole and no partial file behind.
TEST(PngWrite, AFailedWriteKeepsTheOldPicture) {
    const auto dir = std::filesystem::temp_directory_path() / ("rimwhirl_png_old_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "p.png").string();
    std::string error;
    ASSERT_TRUE(engine::writePng(file, 4, 3, pattern(4, 3), error)) << error;
    const auto old = engine::encodePng(4, 3, pattern(4, 3).data());

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = engine::writePng(file, 64, 64, pattern(64, 64), error);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousSignal);

    EXPECT_FALSE(written);
    EXPECT_NE(error.find("p.png"), std::string::npos) << error;
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ((std::vector<std::uint8_t>{std::istreambuf_iterator<char>(in), {}}), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1) << "a partial file was left";
    std::filesystem::remove_all(dir);
}
