/*
 * Turns JSON text into checked values for the map reader, and turns bad input into messages that
 * say where it went wrong. A Place carries the source file and a trail of context; the field
 * readers and readProperties take one and report through its fail, which throws LoadError.
 * parseJson throws the same error with a line and column, while readTextFile hands its reason back
 * to the caller instead. Paths go through resolvePath, which needs the Source's folder and root to
 * place and confine them.
 */
#include "engine/tiled/reading.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include "engine/core/file_io.h"

namespace engine::tiled::reading {

namespace {

// nlohmann's parser and copies recurse once per nesting level; a map needs a few levels per
// group layer, so this leaves room for any real map and keeps hostile files off the stack.
constexpr int kMaxNesting = 1000;

struct LineColumn {
    size_t line = 1, column = 1;
};

LineColumn lineColumnAt(std::string_view text, size_t offset) {
    // An error at the end of the input can point past the last byte.
    offset = std::min(offset, text.size());
    LineColumn lc;
    for (size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++lc.line;
            lc.column = 1;
        } else {
            ++lc.column;
        }
    }
    return lc;
}

// Finds where nesting first goes deeper than the limit, skipping brackets inside strings.
std::optional<size_t> tooDeepAt(std::string_view text) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // An escaped character is skipped whatever it is, so the quote in \" does not end the
            // string and brackets after it still do not count.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // The bracket that opens level 1001 is the one reported. Whether brackets match in
            // kind or number is left to the parser.
            if (++depth > kMaxNesting) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::nullopt;
}

// nlohmann's message reads "[json.exception.parse_error.101] parse error at line 1, column 2:
// syntax error while parsing value - invalid literal; ..."; keep what comes after the position.
std::string parseReason(const std::string& what) {
    std::string reason = what;
    // If either mark is missing from the message, the text is kept whole rather than cut in the
    // wrong place.
    if (size_t column = reason.find("column "); column != std::string::npos) {
        if (size_t colon = reason.find(": ", column); colon != std::string::npos)
            reason = reason.substr(colon + 2);
    }
    const std::string noise = "syntax error while parsing ";
    if (reason.rfind(noise, 0) == 0) reason = reason.substr(noise.size());
    return reason;
}

// Being noreturn, it lets callers use the value as the expected type straight after the check;
// that depends on Place::fail always throwing.
[[noreturn]] void wrongType(const Place& at, const char* key, const char* expected,
                            const json& value) {
    at.fail(inQuotes(key) + " must be " + expected + ", not " + typeName(value));
}

// Names must match exactly, and an unknown one rejects the input instead of being read as a
// string.
PropertyType propertyTypeFrom(const std::string& name, const Place& at) {
    if (name == "string") return PropertyType::String;
    if (name == "int") return PropertyType::Int;
    if (name == "float") return PropertyType::Float;
    if (name == "bool") return PropertyType::Bool;
    if (name == "color") return PropertyType::Color;
    if (name == "file") return PropertyType::File;
    if (name == "object") return PropertyType::Object;
    if (name == "class") return PropertyType::Class;
    at.fail("unknown property type " + inQuotes(name));
}

}  // namespace

Source sourceFor(const std::string& path, const std::filesystem::path& root) {
    // For "a.tmj" the folder is empty, so joining a relative path to it leaves that path relative
    // to the working folder.
    return {path, std::filesystem::path(path).parent_path(), root};
}

void Place::fail(const std::string& what) const {
    std::string message = source ? source->name : std::string("<map>");
    message += ": ";
    if (!where.empty()) message += where + ": ";
    throw LoadError(message + what);
}

// Returns a longer trail and leaves this Place as it was. "object 17" with "property 2" added
// reads "object 17: property 2", outermost first.
Place Place::inside(const std::string& more) const {
    return {source, where.empty() ? more : where + ": " + more};
}

std::string inQuotes(std::string_view name) {
    return "\"" + std::string(name) + "\"";
}

json parseJson(std::string_view text, const std::string& name) {
    // This scan has to come before json::parse, because the limit is there to keep deep nesting
    // from reaching the parser at all.
    if (auto deep = tooDeepAt(text)) {
        const LineColumn lc = lineColumnAt(text, *deep);
        throw LoadError(name + ": malformed JSON at line " + std::to_string(lc.line) + ", column " +
                        std::to_string(lc.column) + ": nested more than " +
                        std::to_string(kMaxNesting) + " levels deep");
    }
    try {
        return json::parse(text.begin(), text.end());
    } catch (const json::parse_error& e) {
        // e.byte counts from 1 and points at the character that could not be read.
        const LineColumn lc = lineColumnAt(text, e.byte > 0 ? e.byte - 1 : 0);
        throw LoadError(name + ": malformed JSON at line " + std::to_string(lc.line) + ", column " +
                        std::to_string(lc.column) + ": " + parseReason(e.what()));
    }
}

// Failure is reported through `reason` without a file name, so the caller can word the message; on
// success `reason` is left alone.
std::optional<std::string> readTextFile(const std::string& path, std::string& reason) {
    std::string text;
    if (auto failed = files::readLimited(path, files::kTextContentLimit, text)) {
        reason = failed->reason;
        return std::nullopt;
    }
    return text;
}

std::string resolvePath(const Place& at, const std::string& written) {
    // An empty path means unset and has to stay empty; joined to the folder it would turn into the
    // folder itself.
    if (written.empty()) return {};
    // System calls end a path at the first NUL, so the file opened would differ from the path
    // checked here.
    if (written.find('\0') != std::string::npos)
        at.fail("path " + inQuotes(written) + " holds a NUL");
    std::filesystem::path path(written);
    // Only relative paths are joined to the folder; absolute ones are kept, but still have to pass
    // the root check below.
    if (path.is_relative() && at.source) path = at.source->folder / path;
    path = path.lexically_normal();
    if (at.source && !at.source->root.empty()) {
        std::error_code ec;
        // Both sides are made absolute because a relative and an absolute path cannot be compared
        // with lexically_relative.
        const auto root = std::filesystem::absolute(at.source->root, ec).lexically_normal();
        const auto full = std::filesystem::absolute(path, ec).lexically_normal();
        const auto inside = full.lexically_relative(root);
        // With root /c, /c/s/t.png gives "s/t.png" and passes, while /s/t.png gives "../s/t.png"
        // and fails. An empty result means the two share no common base; it is tested first
        // because an empty path has no first component to read.
        if (inside.empty() || *inside.begin() == "..")
            at.fail("path " + inQuotes(written) + " leaves the content folder");
    }
    // Returns the joined path, not the absolute one used for the check, so a relative map path
    // gives relative results.
    return path.generic_string();
}

// A value that is not an object looks the same as a missing key. A key holding null is found,
// though, so the field readers reject it as a wrong type instead of using the fallback.
const json* member(const json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// A missing key gives the fallback, which is not checked against minimum, or fails if there is
// none. A key that is present must be valid: the fallback never hides a bad value.
int intField(const json& object, const char* key, const Place& at, std::optional<int> fallback,
             int minimum) {
    const json* value = member(object, key);
    if (!value) {
        if (fallback) return *fallback;
        at.fail("missing " + inQuotes(key));
    }
    // A number written with a decimal point, such as 3.0, is a float to the parser and is refused
    // here.
    if (!value->is_number_integer()) wrongType(at, key, "a whole number", *value);
    int64_t n;
    if (value->is_number_unsigned()) {
        const uint64_t u = value->get<uint64_t>();
        // Values over the int range are cut to one past it, because a large uint64_t could turn
        // negative in int64_t and be reported as too small. 4294967295 becomes 2147483648 and
        // fails the next test.
        n = u > static_cast<uint64_t>(INT32_MAX) ? int64_t{INT32_MAX} + 1 : static_cast<int64_t>(u);
    } else {
        n = value->get<int64_t>();
    }
    if (n > INT32_MAX) at.fail(inQuotes(key) + " is " + brief(*value) + ", which is too large");
    if (n < minimum)
        at.fail(inQuotes(key) + " is " + brief(*value) + ", expected at least " +
                std::to_string(minimum));
    return static_cast<int>(n);
}

float floatField(const json& object, const char* key, const Place& at,
                 std::optional<float> fallback) {
    const json* value = member(object, key);
    if (!value) {
        if (fallback) return *fallback;
        at.fail("missing " + inQuotes(key));
    }
    if (!value->is_number()) wrongType(at, key, "a number", *value);
    const double d = value->get<double>();
    // The range is tested as a double, before narrowing: 1e39 is finite here but does not fit a
    // float.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
        at.fail(inQuotes(key) + " is out of range");
    return static_cast<float>(d);
}

bool boolField(const json& object, const char* key, const Place& at, std::optional<bool> fallback) {
    const json* value = member(object, key);
    if (!value) {
        if (fallback) return *fallback;
        at.fail("missing " + inQuotes(key));
    }
    if (!value->is_boolean()) wrongType(at, key, "true or false", *value);
    return value->get<bool>();
}

std::string stringField(const json& object, const char* key, const Place& at,
                        std::optional<std::string> fallback) {
    const json* value = member(object, key);
    if (!value) {
        if (fallback) return *fallback;
        at.fail("missing " + inQuotes(key));
    }
    if (!value->is_string()) wrongType(at, key, "a string", *value);
    return value->get<std::string>();
}

// Accepts the full 32 bits, which intField cannot: tile 1 flipped horizontally is stored as
// 2147483649, above the int range. Negative, fractional and larger numbers give nullopt, leaving
// the message to the caller.
std::optional<uint32_t> asStoredGid(const json& value) {
    if (value.is_number_unsigned()) {
        const uint64_t u = value.get<uint64_t>();
        if (u <= UINT32_MAX) return static_cast<uint32_t>(u);
    } else if (value.is_number_integer()) {
        const int64_t n = value.get<int64_t>();
        if (n >= 0 && n <= int64_t{UINT32_MAX}) return static_cast<uint32_t>(n);
    }
    return std::nullopt;
}

std::string brief(const json& value) {
    constexpr size_t kLongest = 40;
    // Invalid UTF-8 is replaced because dump would otherwise throw its own exception while an
    // error message is being built.
    std::string text = value.dump(-1, ' ', false, json::error_handler_t::replace);
    if (text.size() > kLongest) text = text.substr(0, kLongest) + "...";
    return text;
}

std::string typeName(const json& value) {
    // Integers have to be tested first, since is_number is true for them as well.
    if (value.is_number_integer()) return "a whole number";
    if (value.is_number()) return "a number";
    if (value.is_boolean()) return "true/false";
    if (value.is_null()) return "null";
    return std::string(value.is_array() || value.is_object() ? "an " : "a ") + value.type_name();
}

// Checks each property and moves its value out of `object`, which is why the parameter is not
// const. The moved values are left null, so reading the same object a second time would fail. The
// first bad property throws, and no partial list is returned.
Properties readProperties(json& object, const Place& at) {
    Properties properties;
    auto it = object.find("properties");
    if (it == object.end()) return properties;
    // Before Tiled 1.2 properties were written as a name → value object.
    if (!it->is_array()) wrongType(at, "properties", "a list (as Tiled 1.2 and later write)", *it);
    for (size_t i = 0; i < it->size(); ++i) {
        json& entry = (*it)[i];
        if (!entry.is_object())
            at.fail("property " + std::to_string(i + 1) + " is " + typeName(entry) +
                    ", not an object");
        Property p;
        // Until the name is known, messages refer to the property by its position, counted from 1.
        p.name = stringField(entry, "name", at.inside("property " + std::to_string(i + 1)));
        const Place here = at.inside("property " + inQuotes(p.name));
        // An entry without a type counts as a string.
        p.type = propertyTypeFrom(stringField(entry, "type", here, "string"), here);
        p.propertyType = stringField(entry, "propertytype", here, "");

        auto valueIt = entry.find("value");
        if (valueIt == entry.end()) {
            if (p.type != PropertyType::Class) here.fail("missing \"value\"");
            p.value = json::object();  // a class property with every member at its default
            properties.list.push_back(std::move(p));
            continue;
        }
        json& value = *valueIt;
        switch (p.type) {
            case PropertyType::String:
                if (!value.is_string()) wrongType(here, "value", "a string", value);
                break;
            case PropertyType::Int:
                if (!value.is_number_integer()) wrongType(here, "value", "a whole number", value);
                break;
            case PropertyType::Float:
                if (!value.is_number()) wrongType(here, "value", "a number", value);
                // Stores a double even for a whole number, so code that looks at the JSON type
                // sees one kind of number for float properties.
                value = value.get<double>();  // Tiled writes 3.0 as 3
                break;
            case PropertyType::Bool:
                if (!value.is_boolean()) wrongType(here, "value", "true or false", value);
                break;
            case PropertyType::Color:
                if (!value.is_string()) wrongType(here, "value", "a colour string", value);
                // An empty string is let through as an unset colour; parseColor would refuse it.
                if (!value.get_ref<const std::string&>().empty() &&
                    !parseColor(value.get_ref<const std::string&>()))
                    here.fail("value " + brief(value) + " is not a colour (#AARRGGBB)");
                break;
            case PropertyType::File:
                if (!value.is_string()) wrongType(here, "value", "a path string", value);
                value = resolvePath(here, value.get<std::string>());
                break;
            case PropertyType::Object: {
                // The gid reader serves here as a check for a non-negative whole number, and the
                // int limit is added because object ids are ints. Only the form is checked:
                // whether the object exists is not looked up here.
                const auto id = asStoredGid(value);
                if (!id || *id > static_cast<uint32_t>(INT32_MAX))
                    here.fail("value " + brief(value) + " is not an object id");
                value = static_cast<int>(*id);
                break;
            }
            case PropertyType::Class:
                if (!value.is_object()) wrongType(here, "value", "an object of members", value);
                break;
        }
        p.value = std::move(value);
        properties.list.push_back(std::move(p));
    }
    return properties;
}

}  // namespace engine::tiled::reading
