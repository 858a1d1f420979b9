/*
 * Moves the player's tuning record between its JSON file, memory and scene fields. A scene field's
 * path goes through the asset cache to the loader, which reads the text, parses it and lets
 * fromJson check each value before a record is handed out. Going the other way, toJson builds the
 * text that createPlayerDataAsset writes to a new file, while a field writes just the record's
 * path. Failures come back as a false or null result with the reason in an error string.
 */
#include "Player/Data/PlayerData.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/core/file_io.h"
#include "engine/core/number_text.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_loader.h"

namespace {

using engine::Json;

// The longest record name we accept: it becomes a file name.
constexpr std::size_t kMaxNameLength = 100;
// Far above any jump count a level is tuned for; a larger one is a typo, not a design.
constexpr long long kMaxJumpTimes = 1000;

// A missing key counts as success and leaves out as it was, which is how defaults survive. On
// failure out is also untouched and error names the key, without the file.
bool readFloat(const Json& doc, const char* key, float& out, bool positive, std::string& error) {
    auto it = doc.find(key);
    if (it == doc.end()) return true;
    if (!it->is_number() || !std::isfinite(it->get<double>())) {
        error = std::string(key) + ": expected a number, got " + engine::describeJson(*it);
        return false;
    }
    double v = it->get<double>();
    // With positive set, 0 is refused too; otherwise 0 passes and only negative values fail.
    if (positive ? v <= 0 : v < 0) {
        error = std::string(key) + ": expected a number " +
                (positive ? "above 0" : "of 0 or more") + ", got " + engine::describeJson(*it);
        return false;
    }
    // A tuning value is kept as a float: one too large for it would be infinite.
    if (v > std::numeric_limits<float>::max()) {
        error = std::string(key) + ": " + engine::describeJson(*it) + " is too large";
        return false;
    }
    out = static_cast<float>(v);
    return true;
}

// The double whose shortest decimal is the float's own (0.2f is written 0.2), so a record
// reads as it was typed.
double shortest(float v) {
    // Widening 0.2f directly would give about 0.200000003, so the float is written as "0.2" and
    // that text is read back as a double. If the writer produces nothing, the plain widened value
    // is used.
    char buf[32];
    char* end = engine::writeShortest(buf, buf + sizeof buf, v);
    return end != buf ? std::strtod(std::string(buf, end).c_str(), nullptr) : v;
}

// A plain file name: letters, digits, '_', '-' and '.', not starting with '.'; anything that
// could reach another folder is refused.
bool plainName(const std::string& name) {
    // The leading dot check also refuses "..", and the character check below stops both kinds of
    // slash.
    if (name.empty() || name.size() > kMaxNameLength || name.front() == '.') return false;
    // The unsigned type matters: isalnum is undefined for negative values, which a plain char can
    // hold for bytes above 127.
    for (unsigned char c : name)
        if (!(std::isalnum(c) || c == '_' || c == '-' || c == '.')) return false;
    return true;
}

}  // namespace

nlohmann::ordered_json PlayerData::toJson() const {
    // The ordered type keeps keys in the order they are added, so this sequence is the file's
    // order. Every key added here must also be in fromJson's list, or a written record could not
    // be read back.
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["format"] = kFormat;
    j["type"] = "PlayerData";
    j["movementVelocity"] = shortest(movementVelocity);
    j["jumpVelocity"] = shortest(jumpVelocity);
    j["maxJumpTimes"] = maxJumpTimes;
    j["coyoteTime"] = shortest(coyoteTime);
    j["variableJumpHeightMultiplier"] = shortest(variableJumpHeightMultiplier);
    j["groundCheckRadius"] = shortest(groundCheckRadius);
    j["whatIsGround"] = whatIsGround;
    return j;
}

// Builds the result in a local record and assigns out only once everything has passed, so a failed
// read leaves the caller's record unchanged.
bool PlayerData::fromJson(const Json& doc, const std::string& file, PlayerData& out,
                          std::string& error) {
    auto fail = [&](const std::string& what) {
        error = file + ": " + what;
        return false;
    };
    if (!doc.is_object()) return fail("expected an object, got " + engine::describeJson(doc));
    static const char* const kKeys[] = {"format",
                                        "type",
                                        "movementVelocity",
                                        "jumpVelocity",
                                        "maxJumpTimes",
                                        "coyoteTime",
                                        "variableJumpHeightMultiplier",
                                        "groundCheckRadius",
                                        "whatIsGround"};
    // Checked before any value is read, so a misspelt optional key is reported instead of silently
    // leaving its default in force.
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        bool known = false;
        for (const char* k : kKeys) known = known || it.key() == k;
        if (!known) return fail("unknown key \"" + it.key() + "\"");
    }
    auto format = doc.find("format");
    if (format == doc.end() || !format->is_number_integer())
        return fail("format: expected the format number " + std::to_string(kFormat));
    // With kFormat at 1, both 0 and 2 are refused.
    if (format->get<long long>() > kFormat || format->get<long long>() < 1)
        return fail("format: version " + std::to_string(format->get<long long>()) +
                    " is not one this game reads (it reads " + std::to_string(kFormat) + ")");
    auto type = doc.find("type");
    if (type == doc.end() || *type != "PlayerData")
        return fail("type: expected \"PlayerData\"" +
                    (type == doc.end() ? std::string() : ", got " + engine::describeJson(*type)));

    // Starts from the defaults, which stay for each key the document lacks.
    PlayerData d;
    std::string what;
    // The chain stops at the first bad value, so what holds that one message. Only the ground
    // radius has to be above 0.
    if (!readFloat(doc, "movementVelocity", d.movementVelocity, false, what) ||
        !readFloat(doc, "jumpVelocity", d.jumpVelocity, false, what) ||
        !readFloat(doc, "coyoteTime", d.coyoteTime, false, what) ||
        !readFloat(doc, "variableJumpHeightMultiplier", d.variableJumpHeightMultiplier, false,
                   what) ||
        !readFloat(doc, "groundCheckRadius", d.groundCheckRadius, true, what))
        return fail(what);
    if (auto it = doc.find("maxJumpTimes"); it != doc.end()) {
        // A value written as 2.0 is refused, as it is not stored as an integer. The range is
        // tested as long long, before the narrowing to int below.
        if (!it->is_number_integer() || it->get<long long>() < 0 ||
            it->get<long long>() > kMaxJumpTimes)
            return fail("maxJumpTimes: expected a whole number from 0 to " +
                        std::to_string(kMaxJumpTimes) + ", got " + engine::describeJson(*it));
        d.maxJumpTimes = it->get<int>();
    }
    if (auto it = doc.find("whatIsGround"); it != doc.end()) {
        if (!it->is_array())
            return fail("whatIsGround: expected a list of layer names, got " +
                        engine::describeJson(*it));
        // The index goes into the message: for ["Ground", ""] the error names whatIsGround[1].
        for (std::size_t i = 0; i < it->size(); ++i) {
            const Json& n = (*it)[i];
            if (!n.is_string() || n.get<std::string>().empty())
                return fail("whatIsGround[" + std::to_string(i) + "]: expected a layer name, got " +
                            engine::describeJson(n));
            d.whatIsGround.push_back(n.get<std::string>());
        }
    }
    // The path is not part of the document, so it is carried over from out before the whole record
    // is replaced.
    d.assetPath = out.assetPath;
    out = std::move(d);
    return true;
}

bool createPlayerDataAsset(const std::string& name, const std::filesystem::path& contentRoot,
                           std::string& error) {
    const std::string n = name.empty() ? PlayerData::kDefaultAssetName : name;
    if (!plainName(n)) {
        error = "\"" + n +
                "\" is not a plain record name (letters, digits, '_', '-' and '.', not starting "
                "with '.')";
        return false;
    }
    const std::filesystem::path folder = contentRoot / PlayerData::kAssetFolder;
    const std::filesystem::path file = folder / (n + ".json");
    std::error_code ec;
    // A folder that exists already is not an error here.
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        error = folder.string() + ": cannot create the folder: " + ec.message();
        return false;
    }
    // "x": created only if it does not exist yet, so an edited record is never overwritten.
    std::FILE* f = std::fopen(file.c_str(), "wx");
    if (!f) {
        // The open has already failed at this point; the existence test only picks the message.
        error = file.string() + (std::filesystem::exists(file, ec)
                                     ? ": a record of that name exists already"
                                     : ": cannot be created");
        return false;
    }
    const std::string text = PlayerData().toJson().dump(2) + "\n";
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose stands first so that it runs even after a short write. Its result counts because
    // buffered text may reach the disk only now.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        // A partial file left behind would make the next attempt fail as an existing record.
        std::filesystem::remove(file, ec);
        error = file.string() + ": could not be written";
        return false;
    }
    return true;
}

std::shared_ptr<PlayerData> engine::AssetLoader<PlayerData>::load(Runtime&,
                                                                  const std::filesystem::path& file,
                                                                  const std::string& name,
                                                                  std::string& error) {
    std::string text;
    if (auto failed = engine::files::readLimited(file, engine::files::kTextContentLimit, text)) {
        error = name + ": cannot be read (" + failed->reason + ")";
        return nullptr;
    }
    Json doc;
    if (!SceneLoader::parseJson(text, name, doc, error)) return nullptr;
    auto data = std::make_shared<PlayerData>();
    // Set before parsing because fromJson keeps the path it finds in the target record.
    data->assetPath = name;
    if (!PlayerData::fromJson(doc, name, *data, error)) return nullptr;
    return data;
}

bool engine::FieldCodec<std::shared_ptr<PlayerData>>::read(const Json& j,
                                                           std::shared_ptr<PlayerData>& out,
                                                           FieldContext& ctx) {
    // Null is a valid value meaning no record, so the field is cleared and the read succeeds.
    if (j.is_null()) {
        out = nullptr;
        return true;
    }
    if (!j.is_string()) {
        ctx.error = "expected the content path of a player data record, got " + describeJson(j);
        return false;
    }
    if (!ctx.runtime) {
        ctx.error = "a player data record can only be read inside a runtime";
        return false;
    }
    std::string error;
    // The cache hands out a shared pointer, so fields naming the same path see the same record.
    out = ctx.runtime->assets().get<PlayerData>(j.get<std::string>(), error);
    if (!out) {
        ctx.error = error;
        return false;
    }
    return true;
}

engine::Json engine::FieldCodec<std::shared_ptr<PlayerData>>::write(
    const std::shared_ptr<PlayerData>& v) {
    // A record made in code has no path to refer to, so it is written as null, just like an empty
    // field; its values are not saved here.
    return v && !v->assetPath.empty() ? Json(v->assetPath) : Json(nullptr);
}
