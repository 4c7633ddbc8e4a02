// Draws the narrowest timing window of each level (the JSON of rimwhirl --certify) as a PNG:
//     rimwhirl-plot-windows CERTIFY.json OUT.png
// Levels run left to right, one pixel column each after a margin; the window rises upwards,
// kPixelsPerFrame pixels for every frame (16.7 ms) of it. Grey lines mark every 100 levels and
// every 5 frames (83.3 ms); a level not won is a red mark under the axis.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/backend/headless/Png.h"

namespace {

constexpr int kMargin = 10;         // pixels around the plot
constexpr int kColumns = 1000;      // levels 0..999, one column each
constexpr int kPixelsPerFrame = 8;  // of the window's height
constexpr double kFrameMs = 1000.0 / 60;

struct Point {
    int level = 0;
    bool won = false;
    double windowMs = -1;  // -1: none
};

// The number after `key` in text from `at` on, or nothing (a null, or no such key before `end`).
bool numberAfter(const std::string& text, const std::string& key, std::size_t at, std::size_t end, double& out) {
    const std::size_t k = text.find(key, at);
    if (k == std::string::npos || k >= end) return false;
    const char* first = text.data() + k + key.size();
    return std::from_chars(first, text.data() + end, out).ec == std::errc();
}

std::vector<Point> read(const std::string& json) {
    std::vector<Point> points;
    for (std::size_t at = json.find("{\"level\": "); at != std::string::npos; at = json.find("{\"level\": ", at + 1)) {
        const std::size_t end = json.find('}', at);
        Point p;
        double level = 0;
        if (!numberAfter(json, "\"level\": ", at, end, level)) continue;
        p.level = static_cast<int>(level);
        p.won = json.compare(json.find("\"won\": ", at) + 7, 4, "true") == 0;
        numberAfter(json, "\"window_ms\": ", at, end, p.windowMs);
        points.push_back(p);
    }
    return points;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: rimwhirl-plot-windows CERTIFY.json OUT.png\n", stderr);
        return 2;
    }
    std::string json;
    if (std::FILE* f = std::fopen(argv[1], "rb")) {
        char buffer[65536];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) json.append(buffer, n);
        std::fclose(f);
    } else {
        std::fprintf(stderr, "rimwhirl-plot-windows: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::vector<Point> points = read(json);
    double widest = kFrameMs;
    for (const Point& p : points) widest = std::max(widest, p.windowMs);
    const int plotHeight = (static_cast<int>(widest / kFrameMs + 0.5) + 1) * kPixelsPerFrame;
    const int width = kColumns + 2 * kMargin, height = plotHeight + 2 * kMargin + 6;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4, 255);
    const auto put = [&](int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        std::uint8_t* px = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
        px[0] = r, px[1] = g, px[2] = b;
    };
    const int axisY = kMargin + plotHeight;  // the row of a window of 0
    for (int frames = 0; frames * kPixelsPerFrame <= plotHeight; frames += 5)
        for (int x = kMargin; x < kMargin + kColumns; ++x) put(x, axisY - frames * kPixelsPerFrame, 200, 200, 200);
    for (int level = 0; level <= kColumns; level += 100)
        for (int y = kMargin; y <= axisY; ++y) put(kMargin + level, y, 200, 200, 200);
    for (int x = kMargin; x < kMargin + kColumns; ++x) put(x, axisY, 0, 0, 0);
    for (const Point& p : points) {
        const int x = kMargin + p.level;
        if (!p.won) {
            for (int y = axisY + 2; y < axisY + 6; ++y) put(x, y, 220, 30, 30);
            continue;
        }
        if (p.windowMs < 0) continue;
        const int top = axisY - static_cast<int>(p.windowMs / kFrameMs * kPixelsPerFrame + 0.5);
        for (int dy = -1; dy <= 1; ++dy) put(x, top + dy, 30, 80, 200);
    }
    std::string error;
    if (!engine::writePng(argv[2], width, height, rgba, error)) {
        std::fprintf(stderr, "rimwhirl-plot-windows: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
