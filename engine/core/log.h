// Logging of messages, warnings and errors. Lines go to every installed sink (stderr by
// default; the app adds the trace; tests capture them exactly, UTF-8 included).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

/// The name of a level as written in traces: "info", "warning" or "error".
const char* logLevelName(LogLevel level);

namespace log {
using Sink = std::function<void(LogLevel, std::string_view)>;

/// Logs a plain message.
void info(std::string_view message);
/// Logs a warning.
void warning(std::string_view message);
/// Logs an error.
void error(std::string_view message);
/// Logs at the given level.
void write(LogLevel level, std::string_view message);

/// Adds a sink and returns its id for removeSink.
int addSink(Sink sink);
/// Removes a sink added by addSink.
void removeSink(int id);
/// Turns the built-in stderr sink on or off (tests turn it off to keep output quiet).
void setStderrEnabled(bool enabled);
/// Whether the built-in stderr sink is on.
bool stderrEnabled();
/// Prints one line to stderr as the built-in sink does (when it is on), and to no other sink.
void printToStderr(LogLevel level, std::string_view message);
}  // namespace log

/// Collects every log line while it lives; tests assert on the exact texts.
class LogCapture {
  public:
    struct Line {
        LogLevel level;
        std::string text;
    };
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /// Every line captured so far, in order.
    const std::vector<Line>& lines() const { return lines_; }
    /// True if some captured line at that level contains the fragment.
    bool contains(std::string_view fragment, LogLevel level) const;
    /// True if some captured line at any level contains the fragment.
    bool contains(std::string_view fragment) const;
    /// Number of lines at the given level.
    int count(LogLevel level) const;
    /// Forgets the lines captured so far.
    void clear() { lines_.clear(); }

  private:
    std::vector<Line> lines_;
    int sinkId_;
};

}  // namespace engine
