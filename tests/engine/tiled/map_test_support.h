// Small map documents for the Tiled tests, built as JSON so each test states only what it is about.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/tiled/loader.h"

namespace engine::tiled::testing {

using json = nlohmann::json;

// A 4x3 map of 16-pixel tiles with one embedded 8-tile tileset ("terrain", gids 1-8) and no
// layers.
inline json baseMap() {
    return json::parse(R"({
        "type": "map", "version": "1.8", "tiledversion": "1.8.2", "orientation": "orthogonal",
        "renderorder": "right-down", "infinite": false,
        "width": 4, "height": 3, "tilewidth": 16, "tileheight": 16,
        "tilesets": [{ "firstgid": 1, "name": "terrain", "tilewidth": 16, "tileheight": 16,
                       "tilecount": 8, "columns": 4, "image": "../art/terrain.png",
                       "imagewidth": 64, "imageheight": 32, "margin": 0, "spacing": 0 }],
        "layers": [] })");
}

// A 4x3 tile layer with the given gids (as stored, flip bits included).
inline json tileLayer(const std::string& name, const std::vector<uint32_t>& gids) {
    return {{"id", 1},     {"name", name}, {"type", "tilelayer"}, {"width", 4},
            {"height", 3}, {"opacity", 1}, {"visible", true},     {"x", 0},
            {"y", 0},      {"data", gids}};
}

inline json objectLayer(const std::string& name, json objects) {
    return {{"id", 2}, {"name", name}, {"type", "objectgroup"}, {"objects", std::move(objects)}};
}

// Base64 of gids as little-endian 32-bit words, as Tiled writes uncompressed tile data.
inline std::string base64OfGids(const std::vector<uint32_t>& gids) {
    static const char* kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<uint8_t> bytes;
    for (uint32_t g : gids)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<uint8_t>(g >> shift));
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const uint32_t n = uint32_t{bytes[i]} << 16 |
                           (i + 1 < bytes.size() ? uint32_t{bytes[i + 1]} << 8 : 0) |
                           (i + 2 < bytes.size() ? uint32_t{bytes[i + 2]} : 0);
        out += kAlphabet[n >> 18 & 63];
        out += kAlphabet[n >> 12 & 63];
        out += i + 1 < bytes.size() ? kAlphabet[n >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? kAlphabet[n & 63] : '=';
    }
    return out;
}

struct Loaded {
    std::optional<Map> map;
    std::string error;
};

inline Loaded load(const json& doc, const std::string& path = "levels/a.tmj") {
    Loaded result;
    result.map = loadMapFromString(doc.dump(), path, result.error);
    return result;
}

}  // namespace engine::tiled::testing
