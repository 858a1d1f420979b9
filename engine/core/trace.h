// Game events for bug reports and tests: the app writes them as JSON lines (--trace). Any
// module may emit; with no sink installed an event costs one branch.
#pragma once

#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace engine::trace {

/// One field value: integer, number, flag or text.
struct Value {
    enum class Kind { Int, Number, Bool, Text } kind;
    long long i = 0;
    double d = 0;
    bool b = false;
    std::string s;
    Value(int v) : kind(Kind::Int), i(v) {}
    Value(long v) : kind(Kind::Int), i(v) {}
    Value(long long v) : kind(Kind::Int), i(v) {}
    Value(unsigned v) : kind(Kind::Int), i(v) {}
    Value(float v) : kind(Kind::Number), d(v) {}
    Value(double v) : kind(Kind::Number), d(v) {}
    Value(bool v) : kind(Kind::Bool), b(v) {}
    Value(const char* v) : kind(Kind::Text), s(v) {}
    Value(std::string v) : kind(Kind::Text), s(std::move(v)) {}
    Value(std::string_view v) : kind(Kind::Text), s(v) {}
};
struct Field {
    std::string_view key;
    Value value;
};
using Sink = std::function<void(std::string_view ev, std::span<const Field> fields)>;

/// Installs the sink (null to remove it).
void setSink(Sink sink);
/// True if a sink is installed.
bool enabled();
/// Emits one event with its fields in order.
void event(std::string_view ev, std::initializer_list<Field> fields = {});

}  // namespace engine::trace
