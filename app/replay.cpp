/*
 * Converts input events to and from a line-based text form, one event a line with its frame number
 * first. Reading goes from loadReplay to parseReplay, which checks the frame and leaves the rest
 * of the line to parseAction; ReplayCursor then hands the events out as frames pass. Writing goes
 * from ReplayWriter through appendReplayLine into a buffered file. Both directions share the range
 * and name checks, and both refuse a frame number lower than the one before, an order the cursor
 * depends on.
 */
#include "app/replay.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "engine/core/file_io.h"
#include "engine/core/number_text.h"
#include "engine/core/utf8.h"

namespace app {
namespace {

// Line ends are not in this set: parseReplay cuts lines at '\n' and drops one trailing '\r'
// itself.
constexpr std::string_view kSpaces = " \t";
// Lines are pushed to the file once this much has piled up.
constexpr std::size_t kFlushThreshold = 8192;

std::string_view trim(std::string_view s) {
    std::size_t begin = s.find_first_not_of(kSpaces);
    if (begin == std::string_view::npos) return {};
    std::size_t end = s.find_last_not_of(kSpaces);
    return s.substr(begin, end - begin + 1);
}

// Splits off the next whitespace-separated word, leaving the rest (untrimmed) in `rest`.
std::string_view nextWord(std::string_view& rest) {
    std::size_t begin = rest.find_first_not_of(kSpaces);
    if (begin == std::string_view::npos) {
        rest = {};
        return {};
    }
    std::size_t end = rest.find_first_of(kSpaces, begin);
    if (end == std::string_view::npos) end = rest.size();
    std::string_view word = rest.substr(begin, end - begin);
    // The separator stays at the front of rest: " down  Left Shift" gives "down" and leaves "
    // Left Shift". Callers that want the whole remainder, such as a key name with spaces, trim it
    // themselves.
    rest = rest.substr(end);
    return word;
}

// The number must fill the whole word, so "0.5x" fails, and infinities and NaN are refused even
// when they can be read.
bool parseNumber(std::string_view word, float& out) {
    // from_chars takes no leading '+', but people writing a replay by hand may.
    if (word.starts_with('+')) {
        word.remove_prefix(1);
        // Without this check "+-1" would lose its plus and pass as -1.
        if (word.starts_with('-') || word.starts_with('+')) return false;
    }
    auto [end, ec] = engine::readNumber(word.data(), word.data() + word.size(), out);
    return ec == std::errc{} && end == word.data() + word.size() && std::isfinite(out);
}

// Reads exactly two numbers and nothing after them.
bool parseTwoNumbers(std::string_view rest, float& x, float& y) {
    // && runs left to right, so the first nextWord has already moved rest on when the second one
    // reads it.
    return parseNumber(nextWord(rest), x) && parseNumber(nextWord(rest), y) && trim(rest).empty();
}

// Reads "down" or "up".
bool parseUpDown(std::string_view word, bool& down) {
    if (word == "down")
        down = true;
    else if (word == "up")
        down = false;
    else
        return false;
    return true;
}

// Key names come from SDL's key table: printable, no surrounding blanks, may hold spaces.
bool isValidKeyName(std::string_view name) {
    // Outer blanks are refused because the reader trims names: a name written with them would come
    // back different.
    if (name.empty() || name != trim(name) || !engine::isValidUtf8(name)) return false;
    // The bytes are compared as unsigned: where char is signed, the bytes of a non-ASCII name
    // would be negative and count as control characters.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

// Controller button names are SDL's: one lower-case word ("a", "dpdown", "leftshoulder").
bool isValidPadName(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name)
        if (c < 'a' || c > 'z') return false;
    return true;
}

// Both ends are included. NaN fails both comparisons and so counts as out of range.
bool inUnitRange(float v) {
    return v >= -1.0f && v <= 1.0f;
}

// Parses the action part of a line into `event`; returns what is wrong, or an empty string.
std::string parseAction(std::string_view action, std::string_view rest, ReplayEvent& event) {
    using Kind = ReplayEvent::Kind;
    auto noArguments = [&](Kind kind) -> std::string {
        event.kind = kind;
        if (!trim(rest).empty()) return std::string(action) + " takes no arguments";
        return {};
    };
    if (action == "move") {
        event.kind = Kind::Move;
        if (!parseTwoNumbers(rest, event.x, event.y) || !inUnitRange(event.x) ||
            !inUnitRange(event.y))
            return "move needs two numbers in [-1, 1]";
        return {};
    }
    if (action == "jump") {
        event.kind = Kind::Jump;
        if (!parseUpDown(nextWord(rest), event.down) || !trim(rest).empty())
            return "jump needs \"down\" or \"up\"";
        return {};
    }
    if (action == "scaleup") return noArguments(Kind::ScaleUp);
    if (action == "scaledown") return noArguments(Kind::ScaleDown);
    if (action == "quit") return noArguments(Kind::Quit);
    if (action == "pointer") {
        std::string_view phase = nextWord(rest);
        if (phase == "down")
            event.kind = Kind::PointerDown;
        else if (phase == "move")
            event.kind = Kind::PointerMove;
        else if (phase == "up")
            event.kind = Kind::PointerUp;
        else
            return "pointer needs \"down\", \"move\" or \"up\" and two numbers (window pixels)";
        // A move counts as held down, so only the up phase clears the flag.
        event.down = event.kind != Kind::PointerUp;
        if (!parseTwoNumbers(rest, event.x, event.y))
            return "pointer " + std::string(phase) + " needs two numbers (window pixels)";
        return {};
    }
    if (action == "key") {
        event.kind = Kind::Key;
        if (!parseUpDown(nextWord(rest), event.down))
            return "key needs \"down\" or \"up\" and a key name";
        // Takes all that is left rather than one word, so "key down Left Shift" names the key
        // "Left Shift".
        std::string_view name = trim(rest);
        if (name.empty()) return "key needs a key name after \"down\" or \"up\"";
        // The name is already trimmed and not empty, and parseReplay has checked the line's UTF-8,
        // so a control character is the only cause left to report.
        if (!isValidKeyName(name)) return "key name holds control characters";
        event.name = name;
        return {};
    }
    if (action == "pad") {
        event.kind = Kind::Pad;
        if (!parseUpDown(nextWord(rest), event.down))
            return "pad needs \"down\" or \"up\" and a controller button name";
        std::string_view name = trim(rest);
        if (name.empty()) return "pad needs a controller button name after \"down\" or \"up\"";
        if (!isValidPadName(name))
            return "pad button name \"" + std::string(name) + "\" is not one word of letters";
        event.name = name;
        return {};
    }
    return "unknown action \"" + std::string(action) + "\"";
}

void appendNumber(std::string& out, float value) {
    char digits[32];
    // writeShortest returns the end of what it wrote, which closes the range to append; no
    // terminating zero is needed.
    out.append(digits, engine::writeShortest(digits, digits + sizeof digits, value));
}

}  // namespace

// Stops at the first bad line and returns no partial list; the error reads "name:line: problem".
// Empty text, or text of only comments and blank lines, gives an empty list, which is a success.
std::optional<std::vector<ReplayEvent>> parseReplay(std::string_view text,
                                                    std::string_view fileNameForMessages,
                                                    std::string& error) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // a byte order mark
    std::vector<ReplayEvent> events;
    int lineNumber = 0;
    auto fail = [&](const std::string& what) {
        error = std::string(fileNameForMessages) + ":" + std::to_string(lineNumber) + ": " + what;
        return std::nullopt;
    };
    while (!text.empty()) {
        // Blank and comment lines count too, so the number matches what a text editor shows.
        ++lineNumber;
        std::size_t newline = text.find('\n');
        std::string_view raw = text.substr(0, newline);
        // When the text ends in a newline nothing is left here, and the loop ends without an extra
        // empty line.
        text = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);
        if (raw.ends_with('\r')) raw.remove_suffix(1);
        if (!engine::isValidUtf8(raw)) return fail("the line is not valid UTF-8 text");

        std::string_view line = trim(raw);
        // A '#' starts a comment only at the beginning of a line: "5 jump down # hop" fails
        // because jump takes nothing after "down".
        if (line.empty() || line.starts_with('#')) continue;

        std::string_view rest = line;
        std::string_view frameWord = nextWord(rest);
        ReplayEvent event;
        event.line = lineNumber;
        auto [end, ec] =
            std::from_chars(frameWord.data(), frameWord.data() + frameWord.size(), event.frame);
        // The separate test for '-' catches "-0", which reads as 0 and would pass the range check.
        // Trailing characters, as in "12a", fail the comparison with the word's end.
        if (ec != std::errc{} || end != frameWord.data() + frameWord.size() || event.frame < 0 ||
            frameWord.starts_with('-') || event.frame > kLastReplayFrame)
            return fail("frame \"" + std::string(frameWord) +
                        "\" is not a whole number from 0 to " + std::to_string(kLastReplayFrame));
        std::string_view action = nextWord(rest);
        if (action.empty()) return fail("missing action after frame " + std::string(frameWord));
        // Equal frames are allowed, and their events keep the order of the lines; 10 followed by 9
        // is an error.
        if (!events.empty() && event.frame < events.back().frame)
            return fail("frame " + std::to_string(event.frame) + " is before frame " +
                        std::to_string(events.back().frame) + " of line " +
                        std::to_string(events.back().line));
        std::string problem = parseAction(action, rest, event);
        if (!problem.empty()) return fail(problem);
        events.push_back(std::move(event));
    }
    return events;
}

std::optional<std::vector<ReplayEvent>> loadReplay(const std::filesystem::path& path,
                                                   std::string& error) {
    std::string text;
    if (auto failed = engine::files::readLimited(path, engine::files::kReplayLimit, text)) {
        error = path.string() + (failed->failure == engine::files::ReadFailure::TooLarge
                                     ? ": too large for a replay (" + failed->reason + ")"
                                     : ": cannot open (" + failed->reason + ")");
        return std::nullopt;
    }
    return parseReplay(text, path.string(), error);
}

// Builds the line apart and adds it to out only when complete, without a newline; on false, out is
// unchanged.
bool appendReplayLine(std::string& out, const ReplayEvent& event) {
    using Kind = ReplayEvent::Kind;
    if (event.frame < 0 || event.frame > kLastReplayFrame) return false;
    std::string line = std::to_string(event.frame);
    auto point = [&](float x, float y) {
        line += ' ';
        appendNumber(line, x);
        line += ' ';
        appendNumber(line, y);
    };
    switch (event.kind) {
        case Kind::Move:
            if (!inUnitRange(event.x) || !inUnitRange(event.y)) return false;
            line += " move";
            point(event.x, event.y);
            break;
        case Kind::Jump:
            line += event.down ? " jump down" : " jump up";
            break;
        case Kind::ScaleUp:
            line += " scaleup";
            break;
        case Kind::ScaleDown:
            line += " scaledown";
            break;
        case Kind::PointerDown:
        case Kind::PointerMove:
        case Kind::PointerUp:
            // Pointer positions have no range limit, just as in parseAction; they only have to be
            // finite to be read back.
            if (!std::isfinite(event.x) || !std::isfinite(event.y)) return false;
            line += event.kind == Kind::PointerDown   ? " pointer down"
                    : event.kind == Kind::PointerMove ? " pointer move"
                                                      : " pointer up";
            point(event.x, event.y);
            break;
        case Kind::Key:
            // Also keeps a newline inside a name from splitting the event over two lines.
            if (!isValidKeyName(event.name)) return false;
            line += event.down ? " key down " : " key up ";
            line += event.name;
            break;
        case Kind::Pad:
            if (!isValidPadName(event.name)) return false;
            line += event.down ? " pad down " : " pad up ";
            line += event.name;
            break;
        case Kind::Quit:
            line += " quit";
            break;
        default:
            return false;
    }
    out += line;
    return true;
}

// Returns the events not yet taken up to and including this frame, so those of skipped frames are
// not lost. With events at frames 3, 3 and 5, take(4) gives two, take(5) gives one and a second
// take(5) gives none. The result is a view, valid only as long as the events it points into.
std::span<const ReplayEvent> ReplayCursor::take(int frame) {
    std::size_t begin = next_;
    while (next_ < events_.size() && events_[next_].frame <= frame) ++next_;
    return events_.subspan(begin, next_ - begin);
}

ReplayWriter::ReplayWriter(const std::filesystem::path& path) : out_(path, kFlushThreshold) {
    // The leading '#' makes parseReplay skip this heading as a comment.
    if (out_.accepting())
        out_.pending() += "# Resolute replay: FRAME ACTION ARGS, one event a line\n";
}

bool ReplayWriter::write(const ReplayEvent& event) {
    if (!out_.accepting() || event.frame < lastFrame_) return false;
    // A refused event leaves nothing behind in the buffer, so the next one still starts on a fresh
    // line.
    if (!appendReplayLine(out_.pending(), event)) return false;
    out_.pending() += '\n';
    // Moves on only after a successful write, so a refused event does not raise the lowest frame
    // accepted next.
    lastFrame_ = event.frame;
    // Comes after the newline, so the buffer ends in a whole line at this point.
    out_.lineAdded();
    return true;
}

}  // namespace app
