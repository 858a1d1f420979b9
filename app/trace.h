#pragma once

#include <concepts>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "app/line_output.h"

namespace app {

// One field value of a trace event: a whole number, a real number, a flag or text. It only
// views text it is given, which is fine for its one use: an argument to TraceWriter::event.
class TraceValue {
  public:
    enum class Type { Int, Double, Bool, String };

    template <std::integral T>
    requires(!std::same_as<T, bool>) TraceValue(T value)
        : type_(Type::Int), int_(static_cast<long long>(value)) {}
    TraceValue(double value) : type_(Type::Double), double_(value) {}
    TraceValue(bool value) : type_(Type::Bool), bool_(value) {}
    TraceValue(std::string_view value) : type_(Type::String), string_(value) {}
    // Without these a string literal would turn into a bool.
    TraceValue(const char* value) : type_(Type::String), string_(value) {}
    TraceValue(const std::string& value) : type_(Type::String), string_(value) {}

    Type type() const { return type_; }
    long long asInt() const { return int_; }
    double asDouble() const { return double_; }
    bool asBool() const { return bool_; }
    std::string_view asString() const { return string_; }

  private:
    Type type_;
    long long int_ = 0;
    double double_ = 0;
    bool bool_ = false;
    std::string_view string_;
};

using TraceField = std::pair<std::string_view, TraceValue>;

// Appends one trace line, `{"f":12,"ev":"ratio","prev":16,"cur":8}` and a newline: fields in
// the given order after f and ev; text JSON-escaped (UTF-8 kept, control characters escaped,
// bytes that are not UTF-8 replaced by U+FFFD); real numbers in their shortest round-trip
// form, independent of the locale, with null for infinities and NaN.
void appendTraceEvent(std::string& out, int frame, std::string_view ev,
                      std::initializer_list<TraceField> fields);

// Appends `text` as a JSON string, quotes included.
void appendJsonString(std::string& out, std::string_view text);

// Writes game events as JSON lines to a file (for `--trace`). Buffered; flushed when the
// buffer fills, when asked and when the writer goes away.
class TraceWriter {
  public:
    // Creates or truncates `path`; check isOpen() and error().
    explicit TraceWriter(const std::filesystem::path& path);

    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    // Whether the file could be created and every write so far succeeded (false once closed).
    bool isOpen() const { return out_.isOpen(); }
    // What went wrong, naming the file; empty while all is well.
    const std::string& error() const { return out_.error(); }

    // Records one event of `frame`; see appendTraceEvent for the line written.
    void event(int frame, std::string_view ev, std::initializer_list<TraceField> fields = {});
    // Records one line already in the trace's format (no newline); used for events whose
    // fields come from elsewhere as a list.
    void line(std::string_view text);
    // Pushes buffered lines to the file.
    void flush() { out_.flush(); }
    // Flushes and closes the file; false (see error()) when any write, the flush or the close
    // failed. Later events are dropped.
    bool close() { return out_.close(); }

  private:
    LineOutput out_;
};

}  // namespace app
