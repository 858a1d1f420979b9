#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/line_output.h"

namespace app {

// One line of recorded input. A replay file is UTF-8 text, one event a line:
//
//   FRAME ACTION ARGS        e.g. "12 move 1 0", "40 jump down", "41 key up Left Shift"
//
// FRAME counts from 0 up to kLastReplayFrame, never decreases, and is the frame whose input phase
// applies the line. Blank lines and lines starting with '#' are ignored. The last frame a replay
// line may name: about 77 hours at 60 frames a second, far past any recording, and small enough
// that a run's frame count never overflows.
inline constexpr int kLastReplayFrame = (1 << 24) - 1;

struct ReplayEvent {
    enum class Kind {
        Move,         // `move X Y`: the move action's vector, each part in [-1, 1]
        Jump,         // `jump down` / `jump up`: `down` tells which
        ScaleUp,      // `scaleup`
        ScaleDown,    // `scaledown`
        PointerDown,  // `pointer down X Y`, window pixels
        PointerMove,  // `pointer move X Y`
        PointerUp,    // `pointer up X Y`
        Key,          // `key down NAME` / `key up NAME`: an SDL key name, may hold spaces
        Pad,          // `pad down NAME` / `pad up NAME`: an SDL controller button name
        Quit,         // `quit`
    };

    int frame = 0;
    Kind kind = Kind::Quit;
    float x = 0;
    float y = 0;
    // Jump, Key and Pad: pressed or released. Pointer: whether the pointer is held (down, move).
    bool down = false;
    std::string name;  // Key and Pad; checked against the key table by whoever applies it
    int line = 0;      // where it came from, for messages; 0 for events not read from a file

    bool operator==(const ReplayEvent&) const = default;
};

// Parses replay text; on the first bad line returns nothing and sets `error` to
// "FILE:LINE: what is wrong".
std::optional<std::vector<ReplayEvent>> parseReplay(std::string_view text,
                                                    std::string_view fileNameForMessages,
                                                    std::string& error);

// Reads and parses a replay file; errors name the path as given.
std::optional<std::vector<ReplayEvent>> loadReplay(const std::filesystem::path& path,
                                                   std::string& error);

// The line that stands for `event` in a replay file, without the newline. Returns false (and
// leaves `out` alone) for an event the parser would reject.
bool appendReplayLine(std::string& out, const ReplayEvent& event);

// Hands out the events of one frame after another, in file order, without allocating.
// The events must be in frame order (as parseReplay returns them) and outlive the cursor.
class ReplayCursor {
  public:
    // Starts before the first event.
    explicit ReplayCursor(std::span<const ReplayEvent> events) : events_(events) {}

    // The events due at `frame`. Frames are asked for in increasing order; events of frames
    // that were never asked for come with the next call, so no press or release is lost.
    std::span<const ReplayEvent> take(int frame);

    // Whether every event has been handed out.
    bool finished() const { return next_ == events_.size(); }
    // The frame of the last event, or -1 for an empty replay.
    int lastFrame() const { return events_.empty() ? -1 : events_.back().frame; }

  private:
    std::span<const ReplayEvent> events_;
    std::size_t next_ = 0;
};

// Writes input in the replay format as it happens (for `--record`). Buffered; flushed when
// asked, when the buffer fills and when the writer goes away.
class ReplayWriter {
  public:
    // Creates or truncates `path`; check isOpen() and error().
    explicit ReplayWriter(const std::filesystem::path& path);

    ReplayWriter(const ReplayWriter&) = delete;
    ReplayWriter& operator=(const ReplayWriter&) = delete;

    // Whether the file could be created and every write so far succeeded (false once closed).
    bool isOpen() const { return out_.isOpen(); }
    // What went wrong, naming the file; empty while all is well.
    const std::string& error() const { return out_.error(); }

    // Appends one event. Returns false and writes nothing for an event the parser would
    // reject (out-of-range move, frame earlier than the previous one, bad key name), so a
    // recording always plays back.
    bool write(const ReplayEvent& event);
    // Pushes buffered lines to the file.
    void flush() { out_.flush(); }
    // Flushes and closes the file; false (see error()) when any write, the flush or the close
    // failed. Later events are dropped.
    bool close() { return out_.close(); }

  private:
    LineOutput out_;
    int lastFrame_ = 0;
};

}  // namespace app
