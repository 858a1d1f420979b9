#include "bench/scaled_level.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

namespace bench {

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

bool readJson(const fs::path& file, Json& out, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = file.string() + ": cannot open";
        return false;
    }
    out = Json::parse(in, nullptr, false);
    if (out.is_discarded()) {
        error = file.string() + ": not JSON";
        return false;
    }
    return true;
}

// Maps are written without indentation: a 256-fold map written one number a line would pass
// the size a content file may have.
bool writeJson(const fs::path& file, const Json& doc, std::string& error) {
    std::ofstream out(file);
    out << doc.dump();
    if (!out) error = file.string() + ": cannot write";
    return bool(out);
}

// The copy of the map tiled n x n times. The original stays in the bottom-left corner (world y
// counts up from the map's bottom row), so the scene's own objects keep their places.
bool tileMap(const Json& map, int n, Json& out, std::string& error) {
    out = map;
    const int w = map.value("width", 0), h = map.value("height", 0);
    const int tw = map.value("tilewidth", 16), th = map.value("tileheight", 16);
    const int idStride = map.value("nextobjectid", 1);
    out["width"] = w * n;
    out["height"] = h * n;
    out["nextobjectid"] = idStride * n * n + 1;
    // Copy (i, j): i across, j up from the bottom; its Tiled pixel offset.
    auto offsetX = [&](int i) { return double(i) * w * tw; };
    auto offsetY = [&](int j) { return double(n - 1 - j) * h * th; };
    std::function<bool(Json&)> layers = [&](Json& list) {
        for (Json& layer : list) {
            const std::string type = layer.value("type", "");
            if (type == "group") {
                if (!layers(layer["layers"])) return false;
            } else if (type == "tilelayer") {
                if (!layer["data"].is_array() || layer.contains("chunks")) {
                    error = "layer \"" + layer.value("name", "") + "\" is not a plain tile array";
                    return false;
                }
                const Json data = layer["data"];
                Json tiled = Json::array();
                for (int row = 0; row < h * n; ++row)
                    for (int col = 0; col < w * n; ++col)
                        tiled.push_back(data[std::size_t((row % h) * w + col % w)]);
                layer["data"] = std::move(tiled);
                layer["width"] = w * n;
                layer["height"] = h * n;
            } else if (type == "objectgroup") {
                Json objects = Json::array();
                for (const Json& o : layer["objects"]) {
                    if (o.value("type", "") == "Bounds") {  // one frame round the whole map
                        Json b = o;
                        b["x"] = o.value("x", 0.0) * n;
                        b["y"] = o.value("y", 0.0) * n;
                        for (Json& p : b["polygon"]) {
                            p["x"] = p.value("x", 0.0) * n;
                            p["y"] = p.value("y", 0.0) * n;
                        }
                        objects.push_back(b);
                        continue;
                    }
                    for (int j = 0; j < n; ++j)
                        for (int i = 0; i < n; ++i) {
                            const int copy = j * n + i;
                            Json c = o;
                            c["id"] = o.value("id", 0) + copy * idStride;
                            c["x"] = o.value("x", 0.0) + offsetX(i);
                            c["y"] = o.value("y", 0.0) + offsetY(j);
                            if (c.contains("properties"))
                                for (Json& p : c["properties"])
                                    if (p.value("type", "") == "object" && p["value"].is_number() &&
                                        p["value"].get<int>() != 0)
                                        p["value"] = p["value"].get<int>() + copy * idStride;
                            objects.push_back(std::move(c));
                        }
                }
                layer["objects"] = std::move(objects);
            }
        }
        return true;
    };
    return layers(out["layers"]);
}

// The shipped content under a new root: hard links where the file system allows (no copy of
// the pictures and sounds), copies elsewhere. Links, not symbolic links: the map loader
// resolves real paths, and a symbolic link would lead it out of the new root.
bool mirror(const fs::path& from, const fs::path& to, std::string& error) {
    std::error_code ec;
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::create_hard_links, ec);
    if (!ec) return true;
    fs::remove_all(to, ec);
    fs::create_directories(to, ec);
    fs::copy(from, to, fs::copy_options::recursive, ec);
    if (ec) error = "cannot copy " + from.string() + " to " + to.string() + ": " + ec.message();
    return !ec;
}

// Writes a new file; an existing one (a link to the shipped file) is unlinked first, so the
// shipped content is never written through.
bool replaceJson(const fs::path& file, const Json& doc, std::string& error) {
    std::error_code ec;
    fs::remove(file, ec);
    return writeJson(file, doc, error);
}

}  // namespace

std::string ScaledContent::sceneName(int tiling) {
    return "Scaled" + std::to_string(tiling * tiling) + "x";
}

fs::path ScaledContent::baseScene() {
    return fs::path(RESOLUTE_SOURCE_DIR) / "bench" / "scaling" / "scaling.json";
}

fs::path ScaledContent::baseMap() {
    return fs::path(RESOLUTE_SOURCE_DIR) / "bench" / "scaling" / "scaling.tmj";
}

std::unique_ptr<ScaledContent> ScaledContent::make(const fs::path& content,
                                                   const fs::path& scenePath,
                                                   const fs::path& mapFile,
                                                   const std::vector<int>& tilings,
                                                   std::string& error) {
    std::unique_ptr<ScaledContent> out(new ScaledContent());
    const fs::path root = out->root();
    Json scene, build, map;
    if (!readJson(scenePath, scene, error)) return nullptr;
    if (!readJson(mapFile, map, error)) return nullptr;
    if (!readJson(content / "build.json", build, error)) return nullptr;
    out->width_ = map.value("width", 0);
    out->height_ = map.value("height", 0);
    // The copies sit in levels/, where the map's tileset paths lead from.
    const fs::path mapPath = fs::path("levels") / mapFile.filename();

    if (!mirror(content, root, error)) return nullptr;
    for (int n : tilings) {
        Json tiled;
        if (!tileMap(map, n, tiled, error)) {
            error = (mapPath.generic_string()) + ": " + error;
            return nullptr;
        }
        const std::string name = sceneName(n);
        const fs::path tiledPath =
            mapPath.parent_path() / ("scaled" + std::to_string(n * n) + "x.tmj");
        if (!replaceJson(root / tiledPath, tiled, error)) return nullptr;
        Json copy = scene;
        copy["name"] = name;
        copy["map"] = tiledPath.generic_string();
        if (!replaceJson(root / "scenes" / (name + ".json"), copy, error)) return nullptr;
        build["scenes"].push_back(name);
    }
    if (!replaceJson(root / "build.json", build, error)) return nullptr;
    return out;
}

}  // namespace bench
