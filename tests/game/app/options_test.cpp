// The command line: what each option sets, and the one line a bad command line gets.
#include "app/options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Passes command lines to app::parseOptions and checks what comes back. The parse helper builds
// the argument array that main would receive and returns the options together with the error text.
// An accepted line is checked field by field; a refused one must give no options at all and
// exactly the expected message. The help text is tested separately, against a list of the options
// it has to name.
struct Parsed {
    std::optional<app::Options> options;
    std::string error;
};

Parsed parse(std::vector<std::string> args) {
    // The program's name takes the first place, as in main. It has to go in before the pointers
    // are taken, since an insertion moves the strings.
    args.insert(args.begin(), "resolute");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    // The array ends with a null pointer that the count leaves out: for "--seed 1" the count is 3
    // and argv has 4 entries.
    argv.push_back(nullptr);
    Parsed p;
    p.options = app::parseOptions(static_cast<int>(args.size()), argv.data(), p.error);
    // The argument strings die on return while the tests read the options afterwards, so Options
    // has to keep its own copies of the texts.
    return p;
}

TEST(Options, NothingGivenKeepsTheDefaults) {
    const Parsed p = parse({});
    // ASSERT, because the next line dereferences the optional and must not be reached when it is
    // empty.
    ASSERT_TRUE(p.options) << p.error;
    const app::Options& o = *p.options;
    EXPECT_FALSE(o.headless);
    EXPECT_TRUE(o.draw);
    // 0 is a valid frame count, so -1 is what tells "not given" from "no frames".
    EXPECT_EQ(o.frames, -1);
    EXPECT_EQ(o.screenshotFrame, -1);
    EXPECT_EQ(o.seed, 1u);
    EXPECT_EQ(o.width, 1920);
    EXPECT_EQ(o.height, 1080);
    EXPECT_EQ(o.present, "auto");
    EXPECT_FALSE(o.firstFrameTime);
}

TEST(Options, EveryOptionSetsItsField) {
    // Several values sit on a limit that must still be accepted: the highest frame count, the
    // smallest width and the largest height. --no-draw is missing because it cannot go together
    // with --screenshot.
    const Parsed p = parse({"--scene",
                            "Level3",
                            "--headless",
                            "--fixed-step",
                            "--frames",
                            "1073741824",
                            "--replay",
                            "in.txt",
                            "--record",
                            "out.txt",
                            "--trace",
                            "t.jsonl",
                            "--trace-frames",
                            "--screenshot",
                            "shot@x.png@12",
                            "--save-dir",
                            "save",
                            "--content",
                            "c",
                            "--seed",
                            "4611686018427387904",
                            "--width",
                            "64",
                            "--height",
                            "8192",
                            "--touch",
                            "--fullscreen",
                            "--present",
                            "gpu",
                            "--first-frame-time",
                            "--check",
                            "--check-solution",
                            "Level2",
                            "--demo",
                            "--demo-dir",
                            "pics",
                            "--new-asset",
                            "PlayerData",
                            "Pix",
                            "--version",
                            "-h"});
    ASSERT_TRUE(p.options) << p.error;
    const app::Options& o = *p.options;
    EXPECT_EQ(o.scene, "Level3");
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(o.fixedStep);
    EXPECT_EQ(o.frames, app::kMaxFrames);
    EXPECT_EQ(o.replay, "in.txt");
    EXPECT_EQ(o.record, "out.txt");
    EXPECT_EQ(o.trace, "t.jsonl");
    EXPECT_TRUE(o.traceFrames);
    EXPECT_EQ(o.screenshot, "shot@x.png") << "the frame is after the last @";
    EXPECT_EQ(o.screenshotFrame, 12);
    EXPECT_EQ(o.saveDir, "save");
    EXPECT_EQ(o.content, "c");
    // 2 to the power of 62 is 4611686018427387904, the number given above. A seed cut down to 32
    // bits would come out as 0.
    EXPECT_EQ(o.seed, 1ull << 62);
    EXPECT_EQ(o.width, 64);
    EXPECT_EQ(o.height, 8192);
    EXPECT_TRUE(o.touch);
    EXPECT_TRUE(o.fullscreen);
    EXPECT_EQ(o.present, "gpu");
    EXPECT_TRUE(o.firstFrameTime);
    EXPECT_TRUE(o.check);
    EXPECT_EQ(o.checkSolution, "Level2");
    EXPECT_TRUE(o.demo);
    EXPECT_EQ(o.demoDir, "pics");
    // This option takes the two arguments after it, the type and then the name.
    EXPECT_EQ(o.newAsset, (std::vector<std::string>{"PlayerData", "Pix"}));
    EXPECT_TRUE(o.version);
    EXPECT_TRUE(o.help);

    // --no-draw is accepted only along with --headless. The long --help is tried here, as the line
    // above used -h.
    const Parsed noDraw = parse({"--headless", "--no-draw", "--help"});
    ASSERT_TRUE(noDraw.options) << noDraw.error;
    EXPECT_FALSE(noDraw.options->draw);
    EXPECT_TRUE(noDraw.options->help);
}

TEST(Options, ABadCommandLineGetsOneLineNamingTheProblem) {
    // A missing value, an empty one and a wrong one each have their own wording. Numbers are tried
    // one step outside their range, such as 63 and 8193 for sizes from 64 to 8192. Control
    // characters are shown as codes, so a line break inside an argument cannot split the message.
    // Files are compared by the place they name: "a/./b.txt" equals "a/b.txt", and "r.txt@3" loses
    // its frame before it is compared with "r.txt".
    const struct {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"--scene"}, "--scene needs a scene name"},
        {{"--scene", ""}, "--scene needs a non-empty value"},
        {{"--replay"}, "--replay needs a path"},
        {{"--save-dir", ""}, "--save-dir needs a non-empty value"},
        {{"--check-solution"}, "--check-solution needs a level name"},
        {{"--present"}, "--present needs auto, cpu or gpu"},
        {{"--present", "vulkan"}, "--present: \"vulkan\" is not auto, cpu or gpu"},
        {{"--frames"}, "--frames needs a frame count from 0 to 1073741824"},
        {{"--frames", "-1"}, "--frames: \"-1\" is not a frame count from 0 to 1073741824"},
        {{"--frames", "1073741825"},
         "--frames: \"1073741825\" is not a frame count from 0 to 1073741824"},
        {{"--seed", "1x"}, "--seed: \"1x\" is not a seed (a non-negative integer)"},
        {{"--width", "63"}, "--width: \"63\" is not a size in pixels (64 to 8192)"},
        {{"--height", "8193"}, "--height: \"8193\" is not a size in pixels (64 to 8192)"},
        {{"--screenshot"}, "--screenshot needs a PNG path, optionally with @FRAME"},
        {{"--screenshot", "a.png@"}, "--screenshot: \"\" is not a frame number"},
        {{"--screenshot", "@5"}, "--screenshot needs a file name"},
        {{"--new-asset", "PlayerData"},
         "--new-asset needs a type and a name (e.g. --new-asset PlayerData Pix)"},
        {{"--bogus\n"}, "unknown option \"--bogus\\x0A\" (see --help)"},
        {{"--seed", "\x7f"}, "--seed: \"\\x7F\" is not a seed (a non-negative integer)"},
        {{"--no-draw"}, "--no-draw needs --headless (a window is always drawn)"},
        {{"--headless", "--no-draw", "--screenshot", "a.png"},
         "--screenshot needs drawing: leave out --no-draw"},
        {{"--replay", "a/b.txt", "--trace", "a/./b.txt"},
         "--replay and --trace name the same file \"a/./b.txt\""},
        {{"--record", "r.txt", "--screenshot", "r.txt@3"},
         "--record and --screenshot name the same file \"r.txt\""},
    };
    for (const auto& c : cases) {
        std::string line;
        // Joins the arguments into one text, only to show which case failed.
        for (const auto& a : c.args) line += a + " ";
        const Parsed p = parse(c.args);
        EXPECT_FALSE(p.options) << line;
        // The whole message is compared, so a change of wording in the parser needs the same
        // change in the table.
        EXPECT_EQ(p.error, c.error) << line;
    }
}

TEST(Options, TheHelpNamesEveryOption) {
    const std::string help = app::helpText();
    // The space after "--check " and "--demo " matters: without it, "--check-solution" and
    // "--demo-dir" would satisfy the search even if the shorter options were left out. A new
    // option is covered only once it is added to this list.
    for (const char* option : {"--scene NAME",
                               "--headless",
                               "--fixed-step",
                               "--no-draw",
                               "--frames N",
                               "--replay FILE",
                               "--record FILE",
                               "--trace FILE",
                               "--trace-frames",
                               "--screenshot FILE[@FRAME]",
                               "--save-dir DIR",
                               "--content DIR",
                               "--seed N",
                               "--width W",
                               "--height H",
                               "--touch",
                               "--fullscreen",
                               "--present auto|cpu|gpu",
                               "--first-frame-time",
                               "--check ",
                               "--check-solution LEVEL",
                               "--demo ",
                               "--demo-dir DIR",
                               "--new-asset TYPE NAME",
                               "--version",
                               "--help"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    // Three line breaks in a row would be two blank lines together; one blank line between groups
    // is fine.
    EXPECT_EQ(help.find("\n\n\n"), std::string::npos);
    EXPECT_EQ(help.back(), '\n');
}

}  // namespace
