#pragma once
// The screen shapes the fitting tests play (phones from 9:20 to 9:16, landscape windows) and a
// fixture that reads back what a fresh headless run shows on one of them (`--describe`, and its
// picture).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/app/json_reader.h"
#include "tests/app/run_rimwhirl.h"
#include "tests/support/picture_png_reader.h"

namespace fittest {

namespace fs = std::filesystem;
using jsontest::Json;

struct Screen {
    int width, height;
    bool phone;  // the touch areas must be at least 44 x 44 pixels
};

const Screen kScreens[] = {{360, 800, true},    {390, 844, true},   {412, 915, true},   {540, 960, false},
                           {1080, 2400, false}, {1280, 720, false}, {1920, 1080, false}};

struct Box {
    double x, y, width, height;
};

inline Box boxOf(const Json& j) { return {j["x"].number, j["y"].number, j["width"].number, j["height"].number}; }

inline bool overlap(const Box& a, const Box& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

inline std::string show(const Box& b) {
    return std::to_string(b.x) + "," + std::to_string(b.y) + " " + std::to_string(b.width) + "x" +
           std::to_string(b.height);
}

class ScreensFit : public ::testing::TestWithParam<Screen> {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/rimwhirl-fit-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    /// What is on screen at `at` seconds of a fresh run of `level`; with `picture`, the frame too.
    Json describe(int level, double at, std::optional<picturetest::Decoded>* picture = nullptr) {
        const Screen s = GetParam();
        const std::string name = "l" + std::to_string(level) + "-" + std::to_string(at);
        const fs::path file = dir_ / (name + ".json"), png = dir_ / (name + ".png");
        const std::string screen = std::to_string(s.width) + "x" + std::to_string(s.height);
        std::vector<std::string> args = {"--headless", "--data-dir", (dir_ / name).string(), "--seed", "1"};
        args.insert(args.end(), {"--level", std::to_string(level), "--screen", screen});
        args.insert(args.end(), {"--describe", file.string(), "--at", std::to_string(at)});
        if (picture) args.insert(args.end(), {"--screenshot", png.string()});
        const runtest::Result r = runtest::runRimwhirl(dir_, args);
        EXPECT_EQ(r.status, 0) << r.err;
        if (picture) {
            const std::string bytes = runtest::readFile(png);
            *picture = picturetest::decode(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        }
        const auto json = jsontest::parseJson(runtest::readFile(file));
        EXPECT_TRUE(json) << runtest::readFile(file);
        return json.value_or(Json{});
    }

    bool inside(const Box& b) const {
        const Screen s = GetParam();
        return b.x >= 0 && b.y >= 0 && b.x + b.width <= s.width && b.y + b.height <= s.height;
    }

    fs::path dir_;
};

inline std::string sizeName(const ::testing::TestParamInfo<Screen>& info) {
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
}

}  // namespace fittest
