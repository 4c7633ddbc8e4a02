// A script file's bytes: parsed, and when accepted, played into the input state frame by frame.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/Script.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    app::ScriptParse parsed = app::ParseScript(text, "fuzz.txt");
    if (!parsed.ok()) {
        if (!parsed.touches.empty()) std::abort();  // a rejected script delivers nothing
        return 0;
    }
    for (std::size_t i = 1; i < parsed.touches.size(); ++i)
        if (parsed.touches[i].time < parsed.touches[i - 1].time) std::abort();

    engine::World world;
    engine::Input& input = world.input();
    input.setScreenSize(540, 960);
    app::ScriptPlayer player(std::move(parsed.touches));
    // Frames of 1/60 s until every touch is delivered; touches are at most 1e9 s away, so a
    // last touch far off is reached by jumping the frame end to it.
    double frameEnd = 0;
    for (int frame = 0; !player.finished() && frame < 100000; ++frame) {
        frameEnd += 1.0 / 60;
        if (frame % 64 == 63) frameEnd *= 4;
        player.beforeFrame(world, frameEnd);
        if (input.touchCount() > engine::Input::kMaxTouches) std::abort();
        input.endFrame();
    }
    if (!player.finished()) std::abort();
    return 0;
}
