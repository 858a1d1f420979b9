/*
 * Turns the command line into an Options value, or into one error message. A table pairs each
 * option name with its help text and a small reader function; parseOptions looks up the typed name
 * there and lets the reader take its values from a shared ArgReader. The first failure sets the
 * message and ends the parse. Rules that involve several options are checked after the whole line
 * has been read, so the order in which options are typed does not matter to them. The help text is
 * built from the same table.
 */
#include "app/options.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string_view>
#include <utility>

namespace app {

namespace {
// Takes the whole text or nothing: "12x" stops at the x and is refused, as are an empty text, a
// leading blank and a plus sign. In the case of "12x" out already holds 12, so callers may use out
// only when this returns true. Both limits are included in the range.
bool parseInt(const char* text, long long lo, long long hi, long long& out) {
    const char* end = text + std::strlen(text);
    auto [p, ec] = std::from_chars(text, end, out);
    return ec == std::errc{} && p == end && out >= lo && out <= hi;
}

// An argument as a message shows it: control characters as \xNN, so the message stays one
// line whatever was typed or scripted.
std::string shown(std::string_view text) {
    // The loop variable is unsigned so that bytes from 0x80 up, as in UTF-8 text, pass through
    // unchanged; as negative values they would fall under the 0x20 test.
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F) {
            static constexpr char kHex[] = "0123456789ABCDEF";
            out += "\\x";
            // The upper four bits give the first digit and the lower four the second, so a line
            // feed, 0x0A, is shown as \x0A.
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// The command line as the options read it: each option takes its values from here, and the
// first problem becomes the one line the player sees.
class ArgReader {
  public:
    // Keeps a reference to the caller's string, so that string must outlive the reader.
    ArgReader(int argc, char** argv, std::string& error)
        : argc_(argc), argv_(argv), error_(error) {}

    /// Moves to the next option; false when none is left.
    bool nextOption() {
        // Steps past the option before its reader runs, so next_ then points at the option's first
        // value.
        if (next_ >= argc_) return false;
        option_ = argv_[next_++];
        return true;
    }
    /// The option being read, as typed.
    const std::string& option() const { return option_; }

    /// The option's value; null, with the message set, when the command line ends first.
    const char* value(const char* what) {
        // Takes the next argument even when it starts with a dash. For "--frames -5" the -5 is
        // read as the value and then refused by the range check.
        if (next_ >= argc_) {
            fail(shown(option_) + " needs " + what);
            return nullptr;
        }
        return argv_[next_++];
    }
    /// A value that must not be empty (a path or a name).
    const char* nonEmptyValue(const char* what) {
        // A null result already has its message from value(), so only an empty string gets the
        // second one.
        const char* v = value(what);
        if (v && !*v) {
            fail(shown(option_) + " needs a non-empty value");
            return nullptr;
        }
        return v;
    }
    /// A whole number from lo to hi.
    bool number(const std::string& what, long long lo, long long hi, long long& out) {
        // what is used in both messages, "needs ..." and "is not ...", so it must read well after
        // either.
        const char* v = value(what.c_str());
        if (!v) return false;
        if (!parseInt(v, lo, hi, out)) return refuse(v, what);
        return true;
    }
    /// The option's next `count` values at once; null when fewer are left (no message).
    char* const* values(int count) {
        // Takes all the values or none: when too few are left, next_ stays where it was and the
        // caller sets the message. The result points into argv and is not a copy.
        if (next_ + count > argc_) return nullptr;
        char* const* first = argv_ + next_;
        next_ += count;
        return first;
    }

    /// Says that the value is not what the option takes; false.
    bool refuse(std::string_view value, std::string_view what) {
        // Passes on the false from fail, so a reader can report and give up in one return
        // statement.
        return fail(shown(option_) + ": \"" + shown(value) + "\" is not " + std::string(what));
    }
    /// Sets the message; false.
    bool fail(std::string message) {
        error_ = std::move(message);
        return false;
    }

  private:
    int argc_;
    char** argv_;
    int next_ = 1;  // argv[0] is the program
    std::string option_;
    std::string& error_;
};

// ---- what each option reads and sets -------------------------------------------------------

using ReadOption = bool (*)(ArgReader&, Options&);

// The member to set is a template argument, so each use in the table is a plain function of the
// ReadOption type. --no-draw passes false as Value, since it clears a member while the other flags
// set theirs.
template <bool Options::*Field, bool Value = true>
bool setFlag(ArgReader&, Options& o) {
    o.*Field = Value;
    return true;
}

// One reader for all path options; the path is only stored here, not looked up on the disk.
template <std::string Options::*Field>
bool readPath(ArgReader& args, Options& o) {
    const char* v = args.nonEmptyValue("a path");
    if (!v) return false;
    o.*Field = v;
    return true;
}

bool readScene(ArgReader& args, Options& o) {
    const char* v = args.nonEmptyValue("a scene name");
    if (!v) return false;
    o.scene = v;
    return true;
}

bool readLevel(ArgReader& args, Options& o) {
    const char* v = args.value("a level name");
    if (!v) return false;
    o.checkSolution = v;
    return true;
}

bool readPresent(ArgReader& args, Options& o) {
    constexpr const char* kModes = "auto, cpu or gpu";
    const char* v = args.value(kModes);
    if (!v) return false;
    // Stored before it is checked, which does no harm: a refusal makes parseOptions drop the whole
    // Options value.
    o.present = v;
    if (o.present != "auto" && o.present != "cpu" && o.present != "gpu")
        return args.refuse(o.present, kModes);
    return true;
}

// Zero is accepted. The range is checked on the long long before the value is narrowed to int.
bool readFrames(ArgReader& args, Options& o) {
    long long n = 0;
    if (!args.number("a frame count from 0 to " + std::to_string(kMaxFrames), 0, kMaxFrames, n))
        return false;
    o.frames = static_cast<int>(n);
    return true;
}

bool readSeed(ArgReader& args, Options& o) {
    long long n = 0;
    // The lower limit of 0 means the cast to unsigned never sees a negative number.
    if (!args.number("a seed (a non-negative integer)", 0, (1LL << 62), n)) return false;
    o.seed = static_cast<std::uint64_t>(n);
    return true;
}

// Serves width and height alike; 64 and 8192 are themselves allowed, and 63 is refused.
template <int Options::*Field>
bool readSize(ArgReader& args, Options& o) {
    long long n = 0;
    if (!args.number("a size in pixels (64 to 8192)", 64, 8192, n)) return false;
    o.*Field = static_cast<int>(n);
    return true;
}

// FILE[@FRAME]: the frame follows the last @, so a file name may hold one too.
bool readScreenshot(ArgReader& args, Options& o) {
    const char* v = args.value("a PNG path, optionally with @FRAME");
    if (!v) return false;
    std::string file = v;
    const auto at = file.rfind('@');
    if (at != std::string::npos) {
        long long n = 0;
        if (!parseInt(file.c_str() + at + 1, 0, kMaxFrames, n))
            return args.refuse(file.substr(at + 1), "a frame number");
        o.screenshotFrame = static_cast<int>(n);
        file.resize(at);
    }
    // Tested after the split, so "@120", which leaves no name, is caught as well as an empty
    // value.
    if (file.empty()) return args.fail("--screenshot needs a file name");
    o.screenshot = file;
    return true;
}

bool readNewAsset(ArgReader& args, Options& o) {
    // Both values are taken in one step, so a lone type gives the message with the example.
    // Whether the type is a known one is decided in main.
    char* const* typeAndName = args.values(2);
    if (!typeAndName)
        return args.fail("--new-asset needs a type and a name (e.g. --new-asset PlayerData Pix)");
    o.newAsset = {typeAndName[0], typeAndName[1]};
    return true;
}

// ---- the table -------------------------------------------------------------------------------

struct OptionSpec {
    const char* name;      // as typed
    const char* argument;  // what follows it, as the help shows it ("" for none)
    const char* help;      // the help's line; '\n' goes on below it; null: not listed
    // Called with the reader standing just behind the option's name; a false result means the
    // message has been set.
    ReadOption read;
};

// In the order of the help.
constexpr OptionSpec kOptions[] = {
    {"--scene", "NAME", "start in that scene instead", readScene},
    {"--headless", "", "no window, no audio device; fixed 1/60 s frames, as fast as possible",
     setFlag<&Options::headless>},
    {"--fixed-step", "", "fixed 1/60 s frames in a window too (a replay plays as headless)",
     setFlag<&Options::fixedStep>},
    {"--no-draw", "", "with --headless: play without drawing (no screenshots)",
     setFlag<&Options::draw, false>},
    {"--frames", "N", "stop after N frames", readFrames},
    {"--replay", "FILE", "feed recorded input (lines: FRAME ACTION ARGS)",
     readPath<&Options::replay>},
    {"--record", "FILE", "write the input of this run in the same format",
     readPath<&Options::record>},
    {"--trace", "FILE", "write game events as JSON lines", readPath<&Options::trace>},
    {"--trace-frames", "", "add a frame line (player position and velocity) per frame",
     setFlag<&Options::traceFrames>},
    {"--screenshot", "FILE[@FRAME]", "write a PNG of the screen (at that frame, else at the last)",
     readScreenshot},
    {"--save-dir", "DIR", "where saved progress and settings live", readPath<&Options::saveDir>},
    {"--content", "DIR", "the content root (default: found beside the executable)",
     readPath<&Options::content>},
    {"--seed", "N", "seed of the random source (default 1)", readSeed},
    {"--width", "W", "window or off-screen width (default 1920)", readSize<&Options::width>},
    {"--height", "H", "window or off-screen height (default 1080)", readSize<&Options::height>},
    {"--touch", "", "act as a phone or tablet: show the on-screen controls",
     setFlag<&Options::touch>},
    {"--fullscreen", "", "start in fullscreen", setFlag<&Options::fullscreen>},
    {"--present", "auto|cpu|gpu",
     "how the frame reaches the window: auto (the GPU only where\n"
     "a real one is present), cpu (straight into the window's\n"
     "pixels) or gpu (through an SDL renderer); default auto",
     readPresent},
    {"--first-frame-time", "",
     "print the monotonic clock's time (CLOCK_MONOTONIC, seconds)\n"
     "once the first frame is shown, for timing the start",
     setFlag<&Options::firstFrameTime>},
    {"--check", "",
     "load every scene of the build list and report level errors\n"
     "(exit status 1 when a problem is found)",
     setFlag<&Options::check>},
    {"--check-solution", "LEVEL",
     "play the level's recorded solutions, then once per\n"
     "ratio change without it; report changes not needed\n"
     "(exit status 1 when a problem is found)",
     readLevel},
    {"--demo", "", "play the recorded solutions of the levels, in order", setFlag<&Options::demo>},
    {"--demo-dir", "DIR", "where --demo writes its screenshots", readPath<&Options::demoDir>},
    {"--new-asset", "TYPE NAME", "create a data asset with its defaults (TYPE: PlayerData)",
     readNewAsset},
    {"--version", "", "print the version", setFlag<&Options::version>},
    {"--help", "", "show this text", setFlag<&Options::help>},
    {"-h", "", nullptr, setFlag<&Options::help>},
};

// The help's second column starts here.
constexpr std::size_t kHelpColumn = 29;

// Only the full name matches, so shortened options are unknown. The pointer leads into the
// constant table and stays valid for the whole run.
const OptionSpec* findOption(std::string_view name) {
    for (const OptionSpec& spec : kOptions)
        if (name == spec.name) return &spec;
    return nullptr;
}

// Options that only make sense together, or not at all together.
bool checkCombinations(const Options& o, std::string& error) {
    // Follows from draw being true by the time this runs unless --no-draw cleared it.
    if (!o.draw && !o.headless) {
        error = "--no-draw needs --headless (a window is always drawn)";
        return false;
    }
    if (!o.draw && !o.screenshot.empty()) {
        error = "--screenshot needs drawing: leave out --no-draw";
        return false;
    }
    return true;
}

// A run must not write over a file it reads, nor two outputs over each other.
bool checkDistinctFiles(const Options& o, std::string& error) {
    const std::pair<const char*, const std::string*> files[] = {{"--replay", &o.replay},
                                                                {"--record", &o.record},
                                                                {"--trace", &o.trace},
                                                                {"--screenshot", &o.screenshot}};
    // Starting b at a + 1 compares each pair once, which makes 3 + 2 + 1 = 6 pairs for the four
    // options.
    for (std::size_t a = 0; a < std::size(files); ++a)
        for (std::size_t b = a + 1; b < std::size(files); ++b) {
            // Options that were not given are empty and would otherwise count as naming the same
            // file.
            if (files[a].second->empty() || files[b].second->empty()) continue;
            // The comparison works on the text of the paths, so the files need not exist yet.
            // "./run.txt" and "run.txt" count as the same, as do "out/../run.txt" and "run.txt".
            if (std::filesystem::path(*files[a].second).lexically_normal() ==
                std::filesystem::path(*files[b].second).lexically_normal()) {
                error = std::string(files[a].first) + " and " + files[b].first +
                        " name the same file \"" + shown(*files[b].second) + "\"";
                return false;
            }
        }
    return true;
}
}  // namespace

std::string helpText() {
    std::string out =
        "Usage: resolute [options]\n"
        "Plays Resolute, from the first scene of the build list.\n"
        "\n";
    for (const OptionSpec& spec : kOptions) {
        // Must come before the help text is used: the row for -h has none and is left out of the
        // list.
        if (!spec.help) continue;
        std::string usage = std::string("  ") + spec.name;
        if (*spec.argument) usage += std::string(" ") + spec.argument;
        // Pads to column 29, or to one blank past a usage too long for it. "  --seed N" has 10
        // characters and gets 19 blanks, while a usage of 29 characters would grow to 30 so that
        // it never touches the help.
        usage.resize(std::max(kHelpColumn, usage.size() + 1), ' ');
        out += usage;
        // Cuts the help at its line breaks. The first piece follows the usage on the same line,
        // and later ones are indented by 29 blanks to stand under it.
        for (const char* line = spec.help; *line;) {
            const char* end = std::strchr(line, '\n');
            if (!end) end = line + std::strlen(line);
            if (line != spec.help) out.append(kHelpColumn, ' ');
            out.append(line, end);
            out += '\n';
            // Steps over the line break, or stays on the closing zero, which ends the loop.
            line = *end ? end + 1 : end;
        }
    }
    out +=
        "\n"
        "Exit status: 0 on success, 2 on bad arguments or unreadable or invalid content,\n"
        "3 when a screenshot, trace, recording, demo picture or saved progress could not be\n"
        "written in full.\n";
    return out;
}

std::string versionText() {
    return std::string("resolute ") + RESOLUTE_VERSION + "\n";
}

// An option given twice is read twice, and for a single value the later one stands. On failure
// nothing of what was read so far reaches the caller, only the message in error.
std::optional<Options> parseOptions(int argc, char** argv, std::string& error) {
    Options o;
    ArgReader args(argc, argv, error);
    while (args.nextOption()) {
        const OptionSpec* spec = findOption(args.option());
        if (!spec) {
            error = "unknown option \"" + shown(args.option()) + "\" (see --help)";
            return std::nullopt;
        }
        // The reader has already set the message, so none is added here.
        if (!spec->read(args, o)) return std::nullopt;
    }
    // The second check runs only if the first passes, so error holds the first problem and is not
    // overwritten.
    if (!checkCombinations(o, error) || !checkDistinctFiles(o, error)) return std::nullopt;
    return o;
}

}  // namespace app
