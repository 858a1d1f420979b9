// Helpers of the flow tests that play the flows fixture (tests/fixtures/flows) with the built
// game: run the binary headless, read its trace and its screenshots, read the shipped tuning.
#pragma once

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/render/texture.h"
#include "engine/render/types.h"
#include "support/run_game.h"

namespace flow_run {

namespace fs = std::filesystem;

/// The content root of the flows fixture: two levels on the shipped furniture.
inline const fs::path kFixture = fs::path(RESOLUTE_FIXTURES) / "flows";

/// The arguments of a headless run of a fixture scene for that many frames on that save
/// folder, followed by `more`.
inline std::vector<std::string> headless(const std::string& scene, int frames, const fs::path& save,
                                         std::initializer_list<std::string> more = {}) {
    std::vector<std::string> args = {
        "--headless",           "--content",  kFixture.string(), "--scene", scene, "--frames",
        std::to_string(frames), "--save-dir", save.string()};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

/// What one run of the game left behind.
using Run = testing_support::GameRun;
using testing_support::runGame;

/// The events of a trace file in order; a line that is not JSON becomes a "broken" event that
/// carries the line, so a test sees it.
inline std::vector<nlohmann::json> readTrace(const fs::path& file) {
    std::vector<nlohmann::json> events;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        auto e = nlohmann::json::parse(line, nullptr, false);
        if (e.is_discarded() || !e.is_object() || !e.contains("ev"))
            e = {{"f", -1}, {"ev", "broken"}, {"line", line}};
        events.push_back(std::move(e));
    }
    return events;
}

/// The warnings, errors and broken lines of a trace, as text.
inline std::vector<std::string> problems(const std::vector<nlohmann::json>& events) {
    std::vector<std::string> out;
    for (const auto& e : events) {
        if (e["ev"] == "broken") out.push_back("not JSON: " + e["line"].get<std::string>());
        if (e["ev"] == "log" && e.value("level", "") != "info")
            out.push_back(e.value("level", "") + ": " + e.value("msg", ""));
    }
    return out;
}

/// One `frame` line of a trace: the player's place and speed and the ratio shown.
struct Frame {
    float x = 0, y = 0, vx = 0, vy = 0;
    int ratio = 0;
};

/// The frame lines of a trace by frame number (frames without a player are left out).
inline std::vector<Frame> frames(const std::vector<nlohmann::json>& events) {
    std::vector<Frame> out;
    for (const auto& e : events) {
        if (e["ev"] != "frame" || !e.contains("x")) continue;
        const int f = e["f"].get<int>();
        if (f < 0) continue;
        if (static_cast<int>(out.size()) <= f) out.resize(f + 1);
        out[f] = {e["x"].get<float>(), e["y"].get<float>(), e["vx"].get<float>(),
                  e["vy"].get<float>(), e["ratio"].get<int>()};
    }
    return out;
}

/// A screenshot's pixels.
struct Shot {
    std::shared_ptr<engine::Texture> texture;
    std::string error;
    explicit operator bool() const { return texture != nullptr; }
    /// Red, green and blue of the pixel at (x, y) from the top-left.
    std::array<int, 3> rgb(int x, int y) const {
        const engine::Argb p = texture->pixel(x, y);
        return {engine::argbR(p), engine::argbG(p), engine::argbB(p)};
    }
};

inline Shot loadShot(const fs::path& file) {
    Shot shot;
    shot.texture = engine::Texture::loadPng(file, shot.error);
    return shot;
}

/// The largest difference of one colour channel between two pixels.
inline int channelDistance(const std::array<int, 3>& a, const std::array<int, 3>& b) {
    int d = 0;
    for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(a[c] - b[c]));
    return d;
}

/// A JSON file of the fixture's content root (a shipped file, through the fixture's links).
inline nlohmann::json contentJson(const std::string& path) {
    std::ifstream in(kFixture / path);
    return nlohmann::json::parse(in, nullptr, false);
}

}  // namespace flow_run
