// A headless run draws the artwork's pixels only when it takes a picture: playing, tracing and
// describing the screen need the pictures' sizes alone. The run is the game itself in this
// process, so that its artwork is the one looked at.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/Cli.h"
#include "app/Runner.h"
#include "content/Artwork.h"

namespace fs = std::filesystem;

namespace {

// One row of the table: the first two flags choose which files the run is asked to write, and
// drawsPixels is what must then be true of the artwork.
struct PictureCase {
    const char* name;
    bool screenshot, describe;
    bool drawsPixels;
};

class RunArtwork : public ::testing::TestWithParam<PictureCase> {};

TEST_P(RunArtwork, DrawsPixelsOnlyForAPicture) {
    // The artwork is shared by the whole process, so the check after the run cannot tell who drew
    // a picture. The test therefore needs every sprite still pending at the start and skips itself
    // otherwise. The fade cover is left out of both this check and the later one.
    const PictureCase& c = GetParam();
    const app::Artwork& art = app::artwork();
    for (const engine::SpritePtr& s : app::everySprite(art))
        if (s != art.scenery.fadeCover && !s->pixelsPending())
            GTEST_SKIP() << "an earlier test in this process drew " << s->name << "; run this one alone";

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
    // One time serves both files. The Play row leaves it unset, as it asks for neither.
    if (c.screenshot || c.describe) options.screenshotAt = 2;
    // The trace and messages go to unnamed temporary files, which vanish when closed, so they stay
    // out of the test's own output.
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
        // The message is evaluated only when the expectation fails, that is when the list is not
        // empty, so front() has an element to name.
        EXPECT_TRUE(drawn.empty()) << drawn.size() << " pictures drawn, the first " << drawn.front();
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// Screenshot comes last because it draws pixels in the shared artwork: a row run after it in the
// same process would be skipped.
INSTANTIATE_TEST_SUITE_P(Table, RunArtwork,
                         ::testing::Values(PictureCase{"Play", false, false, false},
                                           PictureCase{"Describe", false, true, false},
                                           PictureCase{"Screenshot", true, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
