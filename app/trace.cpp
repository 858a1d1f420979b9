/*
 * Turns game events into JSON lines and hands them to a buffered output. An event's frame number,
 * name and fields go through one value formatter, and names, keys and text values share one string
 * escaper, so each appended event is a complete object with its newline. The writer adds events
 * and ready-made lines to the same pending buffer and reports each finished line to the output.
 */
#include "app/trace.h"

#include <charconv>
#include <cmath>

#include "engine/core/number_text.h"
#include "engine/core/utf8.h"

namespace app {
namespace {

// Lines are pushed to the file once this much has piled up; a frame line is about 80 bytes.
constexpr std::size_t kFlushThreshold = 64 * 1024;

// The number is formatted in a stack buffer without a terminating zero, so the end pointer decides
// how much is appended. The longest integer, -9223372036854775808, takes 20 of the 32 characters.
void appendValue(std::string& out, const TraceValue& value) {
    char digits[32];
    switch (value.type()) {
        case TraceValue::Type::Int: {
            auto result = std::to_chars(digits, digits + sizeof digits, value.asInt());
            out.append(digits, result.ptr);
            break;
        }
        case TraceValue::Type::Double: {
            if (!std::isfinite(value.asDouble())) {
                out += "null";  // JSON has no infinities or NaN
                break;
            }
            out.append(digits,
                       engine::writeShortest(digits, digits + sizeof digits, value.asDouble()));
            break;
        }
        case TraceValue::Type::Bool:
            out += value.asBool() ? "true" : "false";
            break;
        case TraceValue::Type::String:
            appendJsonString(out, value.asString());
            break;
    }
}

}  // namespace

void appendJsonString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = engine::utf8SequenceLength(text, i);
        if (length == 0) {
            out += "\\ufffd";
            ++i;
            continue;
        }
        if (length > 1) {
            out.append(text.substr(i, length));
            i += length;
            continue;
        }
        char c = text[i++];
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                    out += "\\u00";
                    out += kHex[(c >> 4) & 0xF];
                    out += kHex[c & 0xF];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

void appendTraceEvent(std::string& out, int frame, std::string_view ev,
                      std::initializer_list<TraceField> fields) {
    out += "{\"f\":";
    appendValue(out, TraceValue(frame));
    out += ",\"ev\":";
    appendJsonString(out, ev);
    for (const auto& [key, value] : fields) {
        out += ',';
        appendJsonString(out, key);
        out += ':';
        appendValue(out, value);
    }
    out += "}\n";
}

TraceWriter::TraceWriter(const std::filesystem::path& path) : out_(path, kFlushThreshold) {}

void TraceWriter::event(int frame, std::string_view ev, std::initializer_list<TraceField> fields) {
    // Checked before formatting, so a writer that no longer accepts lines drops the event at no
    // cost. lineAdded comes last, once the line is whole.
    if (!out_.accepting()) return;
    appendTraceEvent(out_.pending(), frame, ev, fields);
    out_.lineAdded();
}

void TraceWriter::line(std::string_view text) {
    // The text is not checked or escaped here: a newline inside it would split the record in two.
    if (!out_.accepting()) return;
    out_.pending() += text;
    out_.pending() += '\n';
    out_.lineAdded();
}

}  // namespace app
