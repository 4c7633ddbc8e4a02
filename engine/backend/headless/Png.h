#pragma once
// A PNG writer of our own: 8-bit RGBA, no filtering, the image data in stored (uncompressed)
// deflate blocks. Files come out about as large as the raw pixels, which is fine for pictures of
// a few frames; what matters is that any viewer opens them and nothing outside the engine is needed.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

/// CRC-32 as PNG chunks use it (polynomial 0xEDB88320), continued from `crc` (0 to start).
std::uint32_t crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0);
/// Adler-32 as the zlib stream around the deflate data uses it, continued from `adler` (1 to start).
std::uint32_t adler32(const std::uint8_t* data, std::size_t size, std::uint32_t adler = 1);

/// The PNG file of a picture: RGBA8 pixels, `width * height * 4` bytes, top row first.
std::vector<std::uint8_t> encodePng(int width, int height, const std::uint8_t* rgba);

/// Writes the PNG file: whole into "<path>.<pid>.partial", then renamed to path, so the file at
/// path is the old picture or the new one, never part of one. False with one line in `error`
/// when the picture is empty or the file cannot be written.
bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string& error);

}  // namespace engine
