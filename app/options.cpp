#include "app/options.h"

#include <charconv>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string_view>
#include <utility>

namespace app {

namespace {
bool parseInt(const char* text, long long lo, long long hi, long long& out) {
    const char* end = text + std::strlen(text);
    auto [p, ec] = std::from_chars(text, end, out);
    return ec == std::errc{} && p == end && out >= lo && out <= hi;
}

// An argument as a message shows it: control characters as \xNN, so the message stays one
// line whatever was typed or scripted.
std::string shown(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F) {
            static constexpr char kHex[] = "0123456789ABCDEF";
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}
}  // namespace

std::string helpText() {
    return "Usage: resolute [options]\n"
           "Plays Resolute, from the first scene of the build list.\n"
           "\n"
           "  --scene NAME               start in that scene instead\n"
           "  --headless                 no window, no audio device; fixed 1/60 s frames, as fast "
           "as possible\n"
           "  --fixed-step               fixed 1/60 s frames in a window too (a replay plays as "
           "headless)\n"
           "  --no-draw                  with --headless: play without drawing (no screenshots)\n"
           "  --frames N                 stop after N frames\n"
           "  --replay FILE              feed recorded input (lines: FRAME ACTION ARGS)\n"
           "  --record FILE              write the input of this run in the same format\n"
           "  --trace FILE               write game events as JSON lines\n"
           "  --trace-frames             add a frame line (player position and velocity) per "
           "frame\n"
           "  --screenshot FILE[@FRAME]  write a PNG of the screen (at that frame, else at the "
           "last)\n"
           "  --save-dir DIR             where saved progress and settings live\n"
           "  --content DIR              the content root (default: found beside the executable)\n"
           "  --seed N                   seed of the random source (default 1)\n"
           "  --width W --height H       window or off-screen size (default 1920x1080)\n"
           "  --touch                    act as a phone or tablet: show the on-screen controls\n"
           "  --fullscreen               start in fullscreen\n"
           "  --present auto|cpu|gpu     how the frame reaches the window: auto (the GPU only "
           "where\n"
           "                             a real one is present), cpu (straight into the window's\n"
           "                             pixels) or gpu (through an SDL renderer); default auto\n"
           "  --check                    load every scene of the build list and report level "
           "errors\n"
           "                             (exit status 1 when a problem is found)\n"
           "  --check-solution LEVEL     play the level's recorded solutions, then once per\n"
           "                             ratio change without it; report changes not needed\n"
           "                             (exit status 1 when a problem is found)\n"
           "  --demo                     play the recorded solutions of the levels, in order\n"
           "  --demo-dir DIR             where --demo writes its screenshots\n"
           "  --new-asset TYPE NAME      create a data asset with its defaults (TYPE: PlayerData)\n"
           "  --version                  print the version\n"
           "  --help                     show this text\n"
           "\n"
           "Exit status: 0 on success, 2 on bad arguments or unreadable or invalid content,\n"
           "3 when a screenshot, trace, recording, demo picture or saved progress could not be\n"
           "written in full.\n";
}

std::string versionText() {
    return std::string("resolute ") + RESOLUTE_VERSION + "\n";
}

std::optional<Options> parseOptions(int argc, char** argv, std::string& error) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](const char* what) -> const char* {
            if (i + 1 >= argc) {
                error = shown(arg) + " needs " + what;
                return nullptr;
            }
            return argv[++i];
        };
        auto number = [&](const char* what, long long lo, long long hi, long long& out) {
            const char* v = value(what);
            if (!v) return false;
            if (!parseInt(v, lo, hi, out)) {
                error = shown(arg) + ": \"" + shown(v) + "\" is not " + what;
                return false;
            }
            return true;
        };
        long long n = 0;
        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--version") {
            o.version = true;
        } else if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--fixed-step") {
            o.fixedStep = true;
        } else if (arg == "--no-draw") {
            o.draw = false;
        } else if (arg == "--trace-frames") {
            o.traceFrames = true;
        } else if (arg == "--touch") {
            o.touch = true;
        } else if (arg == "--fullscreen") {
            o.fullscreen = true;
        } else if (arg == "--check") {
            o.check = true;
        } else if (arg == "--demo") {
            o.demo = true;
        } else if (arg == "--check-solution") {
            const char* v = value("a level name");
            if (!v) return std::nullopt;
            o.checkSolution = v;
        } else if (arg == "--scene" || arg == "--replay" || arg == "--record" || arg == "--trace" ||
                   arg == "--save-dir" || arg == "--content" || arg == "--demo-dir") {
            const char* v = value(arg == "--scene" ? "a scene name" : "a path");
            if (!v) return std::nullopt;
            if (!*v) {
                error = shown(arg) + " needs a non-empty value";
                return std::nullopt;
            }
            if (arg == "--scene")
                o.scene = v;
            else if (arg == "--replay")
                o.replay = v;
            else if (arg == "--record")
                o.record = v;
            else if (arg == "--trace")
                o.trace = v;
            else if (arg == "--save-dir")
                o.saveDir = v;
            else if (arg == "--demo-dir")
                o.demoDir = v;
            else
                o.content = v;
        } else if (arg == "--present") {
            const char* v = value("auto, cpu or gpu");
            if (!v) return std::nullopt;
            o.present = v;
            if (o.present != "auto" && o.present != "cpu" && o.present != "gpu") {
                error = "--present: \"" + shown(o.present) + "\" is not auto, cpu or gpu";
                return std::nullopt;
            }
        } else if (arg == "--frames") {
            if (!number(("a frame count from 0 to " + std::to_string(kMaxFrames)).c_str(), 0,
                        kMaxFrames, n))
                return std::nullopt;
            o.frames = static_cast<int>(n);
        } else if (arg == "--seed") {
            if (!number("a seed (a non-negative integer)", 0, (1LL << 62), n)) return std::nullopt;
            o.seed = static_cast<std::uint64_t>(n);
        } else if (arg == "--width" || arg == "--height") {
            if (!number("a size in pixels (64 to 8192)", 64, 8192, n)) return std::nullopt;
            (arg == "--width" ? o.width : o.height) = static_cast<int>(n);
        } else if (arg == "--screenshot") {
            const char* v = value("a PNG path, optionally with @FRAME");
            if (!v) return std::nullopt;
            std::string s = v;
            auto at = s.rfind('@');
            if (at != std::string::npos) {
                if (!parseInt(s.c_str() + at + 1, 0, kMaxFrames, n)) {
                    error =
                        "--screenshot: \"" + shown(s.substr(at + 1)) + "\" is not a frame number";
                    return std::nullopt;
                }
                o.screenshotFrame = static_cast<int>(n);
                s = s.substr(0, at);
            }
            if (s.empty()) {
                error = "--screenshot needs a file name";
                return std::nullopt;
            }
            o.screenshot = s;
        } else if (arg == "--new-asset") {
            if (i + 2 >= argc) {
                error = "--new-asset needs a type and a name (e.g. --new-asset PlayerData Pix)";
                return std::nullopt;
            }
            o.newAsset = {argv[i + 1], argv[i + 2]};
            i += 2;
        } else {
            error = "unknown option \"" + shown(arg) + "\" (see --help)";
            return std::nullopt;
        }
    }
    if (!o.draw && !o.headless) {
        error = "--no-draw needs --headless (a window is always drawn)";
        return std::nullopt;
    }
    if (!o.draw && !o.screenshot.empty()) {
        error = "--screenshot needs drawing: leave out --no-draw";
        return std::nullopt;
    }
    // A run must not write over a file it reads, nor two outputs over each other.
    const std::pair<const char*, const std::string*> files[] = {{"--replay", &o.replay},
                                                                {"--record", &o.record},
                                                                {"--trace", &o.trace},
                                                                {"--screenshot", &o.screenshot}};
    for (std::size_t a = 0; a < std::size(files); ++a)
        for (std::size_t b = a + 1; b < std::size(files); ++b) {
            if (files[a].second->empty() || files[b].second->empty()) continue;
            if (std::filesystem::path(*files[a].second).lexically_normal() ==
                std::filesystem::path(*files[b].second).lexically_normal()) {
                error = std::string(files[a].first) + " and " + files[b].first +
                        " name the same file \"" + shown(*files[b].second) + "\"";
                return std::nullopt;
            }
        }
    return o;
}

}  // namespace app
