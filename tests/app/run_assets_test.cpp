// A headless run draws the artwork's pixels only when it takes a picture: playing, tracing and
// describing the screen need the pictures' sizes alone; and it mixes no sound, so it synthesises
// no samples (the clips' lengths are all the game reads). The run is the game itself in this
// process, so that its artwork and sounds are the ones looked at.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/Cli.h"
#include "app/Runner.h"
#include "content/Artwork.h"
#include "content/Sounds.h"

namespace fs = std::filesystem;

namespace {

struct PictureCase {
    const char* name;
    bool screenshot, describe;
    bool drawsPixels;
};

class RunAssets : public ::testing::TestWithParam<PictureCase> {};

TEST_P(RunAssets, DrawPixelsOnlyForAPictureAndNoSamples) {
    const PictureCase& c = GetParam();
    const app::Artwork& art = app::artwork();
    for (const engine::SpritePtr& s : app::everySprite(art))
        if (s != art.scenery.fadeCover && !s->pixelsPending())
            GTEST_SKIP() << "an earlier test in this process drew " << s->name << "; run this one alone";
    if (!app::makeMusicLoop()->samplesPending()) GTEST_SKIP() << "an earlier test in this process made the music";

    char pattern[] = "/tmp/rimwhirl-artwork-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path dir = pattern;
    app::Options options;
    options.headless = true;
    options.autoplay = true;
    options.trace = true;
    options.noAds = true;
    options.seed = 1;
    options.maxSeconds = 30;
    options.dataDir = (dir / "data").string();
    if (c.screenshot) options.screenshotFile = (dir / "at-2.png").string();
    if (c.describe) options.describeFile = (dir / "at-2.json").string();
    if (c.screenshot || c.describe) options.screenshotAt = 2;
    FILE* out = tmpfile();
    FILE* err = tmpfile();
    EXPECT_EQ(app::RunGame(options, out, err), 0);
    fclose(out);
    fclose(err);

    std::vector<std::string> drawn;
    for (const engine::SpritePtr& s : app::everySprite(art))
        if (s != art.scenery.fadeCover && !s->pixelsPending()) drawn.push_back(s->name);
    if (c.drawsPixels) {
        EXPECT_FALSE(art.squareLight->pixelsPending());
        EXPECT_FALSE(art.runnerWalk.front()->pixelsPending());
    } else {
        EXPECT_TRUE(drawn.empty()) << drawn.size() << " pictures drawn, the first " << drawn.front();
    }
    for (const engine::AudioClipRef& clip :
         {app::makeBeep(), app::makeFail(), app::makeSuccess(), app::makeMusicLoop()})
        EXPECT_TRUE(clip->samplesPending()) << clip->name();
    std::error_code ec;
    fs::remove_all(dir, ec);
}

INSTANTIATE_TEST_SUITE_P(Table, RunAssets,
                         ::testing::Values(PictureCase{"Play", false, false, false},
                                           PictureCase{"Describe", false, true, false},
                                           PictureCase{"Screenshot", true, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
