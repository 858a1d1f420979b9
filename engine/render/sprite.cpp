/*
 * Builds sprites, each a rectangle of a shared texture with a scale and a pivot, from code or from
 * content files. A content name takes one of three forms: an image, a JSON sprite file, or an
 * entry of a JSON sheet after a '#'. Both JSON forms go through the same two helpers, the first
 * opening the document and its texture, the second checking the optional keys against that
 * texture's size, so the texture has to load first. Failures come back as a null or false result
 * with a message naming the file. The source path set on a loaded sprite is what the field codec
 * later saves, so it must be a name the loader accepts.
 */
#include "engine/render/sprite.h"

#include <algorithm>

#include "engine/core/runtime.h"
#include "engine/core/scene_loader.h"

namespace engine {

std::shared_ptr<Sprite> Sprite::fromTexture(std::shared_ptr<Texture> texture, PixelRect rect,
                                            float pixelsPerUnit, Vec2 pivot) {
    auto s = std::make_shared<Sprite>();
    // Clips instead of failing: on a 64x64 texture, {48, 0, 32, 32} becomes {48, 0, 16, 32}. This
    // has to run before the texture is moved from below. With a null texture the rectangle is kept
    // as given.
    if (texture) rect = rect.intersect({0, 0, texture->width(), texture->height()});
    s->texture_ = std::move(texture);
    s->rect_ = rect;
    // Zero, negative and NaN scales all fail this comparison and get the default.
    s->pixelsPerUnit_ = pixelsPerUnit > 0 ? pixelsPerUnit : kDefaultPixelsPerUnit;
    s->pivot_ = pivot;
    return s;
}

std::shared_ptr<Sprite> Sprite::fromTexture(std::shared_ptr<Texture> texture) {
    // The size is read into a local first, because the call below moves the pointer away.
    PixelRect all{0, 0, texture ? texture->width() : 0, texture ? texture->height() : 0};
    return fromTexture(std::move(texture), all);
}

namespace {

// Compares from the last character backwards, ignoring case, so "HERO.PNG" matches ".png". The
// length check keeps the walk from running past the start of a shorter name.
bool endsWith(const std::string& s, std::string_view suffix) {
    if (s.size() < suffix.size()) return false;
    return std::equal(suffix.rbegin(), suffix.rend(), s.rbegin(),
                      [](char a, char b) { return std::tolower(a) == std::tolower(b); });
}

// Reads the keys shared by a sprite file, a sheet and a sheet entry; `where` prefixes errors.
bool readSpriteKeys(const Json& j, const Texture& texture, PixelRect& rect, float& ppu, Vec2& pivot,
                    const std::string& where, std::string& error) {
    // Every key is optional and a missing one leaves the caller's value alone, so callers fill in
    // their defaults beforehand. After a false return the outputs may be partly changed and must
    // be dropped.
    if (auto it = j.find("rect"); it != j.end()) {
        const Json& r = *it;
        bool ok = r.is_array() && r.size() == 4;
        for (std::size_t i = 0; ok && i < 4; ++i) ok = r[i].is_number_integer();
        if (!ok) {
            error = where + "\"rect\" must be [x, y, width, height] in whole pixels, got " +
                    describeJson(r);
            return false;
        }
        rect = {r[0].get<int>(), r[1].get<int>(), r[2].get<int>(), r[3].get<int>()};
        // A rectangle from a file is refused, not clipped, when it leaves the texture. Touching
        // the edge is fine: in a texture 64 wide, x 48 with w 16 passes and w 17 fails.
        if (rect.w <= 0 || rect.h <= 0 || rect.x < 0 || rect.y < 0 ||
            rect.x + rect.w > texture.width() || rect.y + rect.h > texture.height()) {
            error = where + "rect " + r.dump() + " does not lie inside the texture (" +
                    std::to_string(texture.width()) + "x" + std::to_string(texture.height()) + ")";
            return false;
        }
    }
    if (auto it = j.find("pixelsPerUnit"); it != j.end()) {
        if (!it->is_number() || !(it->get<double>() > 0)) {
            error = where + "\"pixelsPerUnit\" must be a number above 0, got " + describeJson(*it);
            return false;
        }
        ppu = it->get<float>();
    }
    if (auto it = j.find("pivot"); it != j.end()) {
        const Json& p = *it;
        if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number()) {
            error =
                where + "\"pivot\" must be [x, y] (fractions of the rect), got " + describeJson(p);
            return false;
        }
        pivot = {p[0].get<float>(), p[1].get<float>()};
    }
    return true;
}

// Reads the document of a sprite file or sheet and loads its texture.
bool readSpriteDocument(Runtime& rt, const std::string& name, Json& doc,
                        std::shared_ptr<Texture>& texture, std::string& error) {
    if (!SceneLoader::readJsonFile(rt, name, doc, error)) return false;
    if (!doc.is_object()) {
        error = name + ": expected a JSON object";
        return false;
    }
    // A missing "format" is accepted; a present one must be the integer 1, so 1.0 and "1" are
    // refused.
    if (auto f = doc.find("format"); f != doc.end() && (!f->is_number_integer() || *f != 1)) {
        error = name + ": unsupported \"format\" " + describeJson(*f) + " (this build reads 1)";
        return false;
    }
    auto t = doc.find("texture");
    if (t == doc.end() || !t->is_string() || t->get<std::string>().empty()) {
        error = name + ": \"texture\" must name the image, relative to this file";
        return false;
    }
    // The image path is resolved against the document's own folder: "art/hero/idle.json" with
    // "../shared/hero.png" gives "art/shared/hero.png". Normalising removes the dots and the
    // generic form keeps forward slashes, so the name looks the same on every platform.
    const std::string texPath = (std::filesystem::path(name).parent_path() / t->get<std::string>())
                                    .lexically_normal()
                                    .generic_string();
    std::string err;
    texture = rt.assets().get<Texture>(texPath, err);
    if (!texture) {
        error = name + ": texture: " + err;
        return false;
    }
    return true;
}

}  // namespace

std::shared_ptr<SpriteSheet> AssetLoader<SpriteSheet>::load(Runtime& rt,
                                                            const std::filesystem::path&,
                                                            const std::string& name,
                                                            std::string& error) {
    Json doc;
    auto sheet = std::make_shared<SpriteSheet>();
    if (!readSpriteDocument(rt, name, doc, sheet->texture, error)) return nullptr;
    auto list = doc.find("sprites");
    if (list == doc.end() || !list->is_object()) {
        error =
            name + ": a sprite sheet needs \"sprites\": {\"name\": {\"rect\": [x, y, w, h]}, ...}";
        return nullptr;
    }
    PixelRect whole{0, 0, sheet->texture->width(), sheet->texture->height()};
    // Scale and pivot given at the top of the sheet replace these defaults and become the starting
    // values of each entry.
    float ppu = Sprite::kDefaultPixelsPerUnit;
    Vec2 pivot{0.5f, 0.5f};
    if (!readSpriteKeys(doc, *sheet->texture, whole, ppu, pivot, name + ": ", error))
        return nullptr;
    // One bad entry fails the whole sheet, so a sheet is never returned with sprites missing.
    for (auto it = list->begin(); it != list->end(); ++it) {
        const std::string where = name + ": sprite \"" + it.key() + "\": ";
        if (!it->is_object() || !it->contains("rect")) {
            error = where + "expected {\"rect\": [x, y, w, h]}, got " + describeJson(*it);
            return nullptr;
        }
        // Fresh copies per entry keep one sprite's overrides from leaking into the next. Entry
        // rectangles are measured from the texture's corner.
        PixelRect rect = whole;
        float sppu = ppu;
        Vec2 spivot = pivot;
        if (!readSpriteKeys(*it, *sheet->texture, rect, sppu, spivot, where, error)) return nullptr;
        auto s = Sprite::fromTexture(sheet->texture, rect, sppu, spivot);
        // This has the "file#entry" form that the sprite loader splits, so a saved reference finds
        // the same entry again.
        s->setSourcePath(name + "#" + it.key());
        sheet->sprites.emplace(it.key(), std::move(s));
    }
    return sheet;
}

std::shared_ptr<Sprite> AssetLoader<Sprite>::load(Runtime& rt, const std::filesystem::path&,
                                                  const std::string& name, std::string& error) {
    // Tested before the extensions, since an entry name may itself end in ".png". The first '#'
    // splits the name: "a.json#run#1" is entry "run#1" of "a.json".
    if (auto hash = name.find('#'); hash != std::string::npos) {
        const std::string file = name.substr(0, hash), entry = name.substr(hash + 1);
        auto sheet = rt.assets().get<SpriteSheet>(file, error);
        if (!sheet) return nullptr;
        auto it = sheet->sprites.find(entry);
        if (it == sheet->sprites.end()) {
            std::string names;
            for (auto& [n, s] : sheet->sprites) names += (names.empty() ? "" : ", ") + n;
            error = file + ": no sprite \"" + entry + "\" in this sheet (it has: " + names + ")";
            return nullptr;
        }
        // The caller shares the sheet's own sprite object, so a change made through it shows for
        // every other holder.
        return it->second;
    }
    if (endsWith(name, ".png")) {
        auto texture = rt.assets().get<Texture>(name, error);
        if (!texture) return nullptr;
        auto s = Sprite::fromTexture(texture);
        s->setSourcePath(name);
        return s;
    }
    if (!endsWith(name, ".json")) {
        error = name + ": a sprite is a .png image, a .json sprite file or \"sheet.json#name\"";
        return nullptr;
    }
    Json doc;
    std::shared_ptr<Texture> texture;
    if (!readSpriteDocument(rt, name, doc, texture, error)) return nullptr;
    // Only the presence of "sprites" tells a sheet from a single sprite file, both being .json.
    if (doc.contains("sprites")) {
        error = name + ": this is a sprite sheet; name one of its sprites as \"" + name + "#NAME\"";
        return nullptr;
    }
    PixelRect rect{0, 0, texture->width(), texture->height()};
    float ppu = Sprite::kDefaultPixelsPerUnit;
    Vec2 pivot{0.5f, 0.5f};
    if (!readSpriteKeys(doc, *texture, rect, ppu, pivot, name + ": ", error)) return nullptr;
    auto s = Sprite::fromTexture(texture, rect, ppu, pivot);
    s->setSourcePath(name);
    return s;
}

// Null is a valid value and clears the field. A wrong type or a missing runtime leaves the field
// as it was, while a failed load sets it to null as well as returning false.
bool FieldCodec<std::shared_ptr<Sprite>>::read(const Json& j, std::shared_ptr<Sprite>& out,
                                               FieldContext& ctx) {
    if (j.is_null()) {
        out = nullptr;
        return true;
    }
    if (!j.is_string()) {
        ctx.error = "expected the content path of a sprite, got " + describeJson(j);
        return false;
    }
    if (!ctx.runtime) {
        ctx.error = "no runtime to load the sprite from";
        return false;
    }
    std::string err;
    out = ctx.runtime->assets().get<Sprite>(j.get<std::string>(), err);
    if (!out) ctx.error = err;
    return out != nullptr;
}

Json FieldCodec<std::shared_ptr<Sprite>>::write(const std::shared_ptr<Sprite>& s) {
    // A sprite built in code with no source path is written as null, so it does not survive a save
    // and reload.
    return s && !s->sourcePath().empty() ? Json(s->sourcePath()) : Json(nullptr);
}

}  // namespace engine
