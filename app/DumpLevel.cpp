#include "app/DumpLevel.h"

#include <cmath>
#include <vector>

#include "app/TraceOutput.h"
#include "content/GameScene.h"
#include "engine/core/Json.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/LocalSocial.h"
#include "engine/tween/Ease.h"
#include "game/DotManager.h"
#include "game/GameManager.h"
#include "game/PoolSystem.h"
#include "game/Util.h"
#include "services/RunContext.h"

namespace app {
namespace {

// Positions come back through float transforms: an exact 0 can read as -8.7e-07.
double tidy(double v) { return std::fabs(v) < 1e-5 ? 0.0 : v; }

struct SquareRecord {
    double theta, factor, x, y;
    bool dark;
};

// A square placed at theta with factor f sits at (-R f sin theta, -R f cos theta) in the ring's
// frame, so both come back from its local position. The layouts do not reduce theta modulo 360
// (a staircase circles the ring twice), so the turn is recovered from the step between squares:
// every layout starts at 0, and every step lies between -90 and +270 degrees (the largest step
// forward is level 2's 180, the largest back a staircase's return of under 60).
std::vector<SquareRecord> readLayout(const GameManager& game, const PoolSystem& pool) {
    std::vector<SquareRecord> out;
    const double radius = game.positionTouchBorder;
    double previous = 0;
    // The pool hands out its free squares in creation order and the set-up took every square
    // back first, so the in-play squares in pool order are the squares in placement order.
    for (const auto& ref : pool.squares) {
        const DotManager* square = ref.get();
        if (!square || !square->isEnable) continue;
        const engine::Vec3 p = square->transform().localPosition();
        const double x = p.x, y = p.y;
        const double wrapped = std::atan2(-x, -y) * 180.0 / 3.14159265358979323846;
        double step = std::fmod(wrapped - previous, 360.0);
        if (step < 0) step += 360;
        if (step >= 270) step -= 360;
        const double theta = previous + step;
        previous = theta;
        out.push_back({tidy(theta), radius > 0 ? std::hypot(x, y) / radius : 0.0, tidy(x), tidy(y), square->isBlack()});
    }
    return out;
}

void field(std::string& json, const char* key) {
    if (json.size() > 1) json += ',';
    engine::appendJsonString(json, key);
    json += ':';
}

}  // namespace

std::optional<std::string> DumpLevel(int level, int failures, std::optional<std::uint64_t> seed, std::string& error) {
    // Progress in memory, no adverts: nothing of the player's is read or written.
    engine::LocalSocial social;
    RunScope run;
    run->shuffleSeed = seed;  // read when the controller is created

    std::optional<std::string> result;
    {
        engine::World world;
        run->social = &social;
        run->log = &world.log();
        if (seed) world.random().setSeed(*seed);
        // The game scene alone: a level above 999 asks for "Menu", which must not replace the
        // scene halfway through the set-up (outside a frame a scene loads at once).
        world.addScene("Game", BuildGameScene);
        world.loadScene("Game");
        GameManager* game = world.findObjectOfType<GameManager>();
        PoolSystem* pool = world.findObjectOfType<PoolSystem>();
        if (!game || !pool) {
            error = "the game scene has no GameManager or PoolSystem";
        } else {
            // After the scene's creation hooks (which reset the failure counter and repair the
            // stored level), the store as PlayLevel(level) leaves it.
            Util::SetLastLevelPlayed(level);
            Util::SetCountGameOver(failures);
            game->CreateGame(level);

            const auto squares = readLayout(*game, *pool);
            const int easeIndex = static_cast<int>(game->easeType);
            std::string json = "{";
            field(json, "level");
            json += std::to_string(game->Level);
            field(json, "rotateDelay");
            engine::appendJsonNumber(json, game->rotateCircleDelay, 6);
            field(json, "rotateLoopType");
            json += std::to_string(static_cast<int>(game->loopType));
            field(json, "rotateEaseType");
            json += std::to_string(easeIndex);
            field(json, "ease");
            engine::appendJsonString(json, engine::easeName(easeIndex));
            field(json, "numberDotsOnCircle");
            json += std::to_string(game->numberDotsOnCircle);
            field(json, "sizeRayonRation");
            engine::appendJsonNumber(json, game->SizeRayonRatio, 6);
            field(json, "positionTouchBorder");
            engine::appendJsonNumber(json, game->positionTouchBorder, 6);
            field(json, "rotateAxisZ");
            json += game->rotateVector.z < 0 ? "-1" : "1";
            field(json, "squares");
            json += '[';
            int dark = 0;
            for (std::size_t i = 0; i < squares.size(); ++i) {
                const SquareRecord& s = squares[i];
                json += i ? ",\n" : "\n";
                json += "{\"theta\":";
                engine::appendJsonNumber(json, s.theta, 6);
                json += ",\"factor\":";
                engine::appendJsonNumber(json, s.factor, 6);
                json += ",\"x\":";
                engine::appendJsonNumber(json, s.x, 6);
                json += ",\"y\":";
                engine::appendJsonNumber(json, s.y, 6);
                json += s.dark ? ",\"dark\":true}" : ",\"dark\":false}";
                dark += s.dark ? 1 : 0;
            }
            json += squares.empty() ? "]" : "\n]";
            field(json, "darkCount");
            json += std::to_string(dark);
            json += "}\n";
            result = std::move(json);
        }
    }
    return result;
}

}  // namespace app
