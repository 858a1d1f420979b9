/*
 * Hands each line to stderr and then to the sinks in the order they were added. The level
 * functions all go through write, and the sinks and the stderr switch live in one table built on
 * first use. LogCapture is a sink tied to an object's lifetime: added by its constructor, removed
 * by its destructor.
 */
#include "engine/core/log.h"

#include <cstdio>
#include <utility>

namespace engine {

const char* logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    // Reached only by a value outside the enum.
    return "info";
}

namespace {
struct SinkTable {
    std::vector<std::pair<int, log::Sink>> sinks;
    int nextId = 1;
    bool stderrEnabled = true;
};
// The sink table is the one process-wide piece of logging state: logging must work before
// any runtime exists (static registration, argument parsing).
SinkTable& table() {
    static SinkTable t;
    return t;
}
}  // namespace

namespace log {
void write(LogLevel level, std::string_view message) {
    auto& t = table();
    printToStderr(level, message);
    // Copy so a sink may add or remove sinks while it runs.
    auto sinks = t.sinks;
    // Because this walks the copy, a sink removed by another during this line still receives it,
    // and one added misses it.
    for (auto& [id, sink] : sinks) sink(level, message);
}
void info(std::string_view message) {
    write(LogLevel::Info, message);
}
void warning(std::string_view message) {
    write(LogLevel::Warning, message);
}
void error(std::string_view message) {
    write(LogLevel::Error, message);
}

int addSink(Sink sink) {
    auto& t = table();
    // Ids count up from 1 and are not reused, so removing the same id twice cannot hit a later
    // sink.
    int id = t.nextId++;
    t.sinks.emplace_back(id, std::move(sink));
    return id;
}
void removeSink(int id) {
    auto& s = table().sinks;
    std::erase_if(s, [id](auto& p) { return p.first == id; });
}
void setStderrEnabled(bool enabled) {
    table().stderrEnabled = enabled;
}
bool stderrEnabled() {
    return table().stderrEnabled;
}
void printToStderr(LogLevel level, std::string_view message) {
    if (!table().stderrEnabled) return;
    // A string_view need not end in a null character, so the length is passed as the precision.
    std::fprintf(stderr, "[%s] %.*s\n", logLevelName(level), static_cast<int>(message.size()),
                 message.data());
}
}  // namespace log

LogCapture::LogCapture() {
    // The sink keeps `this`, so the object must stay at its address until the destructor removes
    // the sink. The text is copied because the view may not outlive the call.
    sinkId_ = log::addSink([this](LogLevel l, std::string_view m) {
        lines_.push_back({l, std::string(m)});
    });
}
LogCapture::~LogCapture() {
    log::removeSink(sinkId_);
}

bool LogCapture::contains(std::string_view fragment, LogLevel level) const {
    for (auto& l : lines_)
        if (l.level == level && l.text.find(fragment) != std::string::npos) return true;
    return false;
}
bool LogCapture::contains(std::string_view fragment) const {
    for (auto& l : lines_)
        if (l.text.find(fragment) != std::string::npos) return true;
    return false;
}
int LogCapture::count(LogLevel level) const {
    int n = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (auto& l : lines_) n += l.level == level;
    return n;
}

}  // namespace engine
