// Runs the built game as a separate process, the way a player or CI starts it: no shell in
// between, SDL's dummy video and audio drivers, its output caught in files the test reads.
#pragma once

#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

/// A change to the game's environment: set to `value`, or unset when there is none.
struct EnvChange {
    std::string name;
    std::optional<std::string> value;
};

/// Where a run of the game starts and where its output goes.
struct GameLaunch {
    std::string binary = RESOLUTE_BINARY;
    std::filesystem::path workingDir;            // empty: the test's own
    std::vector<EnvChange> env;                  // applied after the dummy drivers are set
    std::filesystem::path output = "/dev/null";  // stdout, and stderr unless `errors` is set
    std::filesystem::path errors;                // stderr on its own
};

/// What one run of the game left behind.
struct GameRun {
    int status = -1;     // the exit status, -1 when it did not exit normally
    std::string log;     // what it printed to the output file
    std::string errors;  // what it printed to stderr, when that went apart
};

/// Starts the game with these arguments; returns its process id, or -1 when it cannot start.
inline pid_t startGame(const std::vector<std::string>& args, const GameLaunch& launch) {
    std::vector<std::string> copy = args;
    std::string binary = launch.binary;
    std::vector<char*> argv{binary.data()};
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid != 0) return pid;
    const int out = ::open(launch.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0) {
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
    }
    if (!launch.errors.empty()) {
        const int err = ::open(launch.errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err >= 0) dup2(err, STDERR_FILENO);
    }
    if (!launch.workingDir.empty() && chdir(launch.workingDir.c_str()) != 0) _exit(126);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    for (const auto& e : launch.env) {
        if (e.value)
            setenv(e.name.c_str(), e.value->c_str(), 1);
        else
            unsetenv(e.name.c_str());
    }
    execv(argv[0], argv.data());
    _exit(127);
}

/// The whole of a file the game wrote, "" when there is none.
inline std::string readOutput(const std::filesystem::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), {}};
}

/// Runs the game with these arguments and waits for it to end.
inline GameRun runGame(const std::vector<std::string>& args, const GameLaunch& launch) {
    GameRun run;
    const pid_t pid = startGame(args, launch);
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    run.log = readOutput(launch.output);
    if (!launch.errors.empty()) run.errors = readOutput(launch.errors);
    return run;
}

/// Runs the game with these arguments, stdout and stderr together in `output`.
inline GameRun runGame(const std::vector<std::string>& args, const std::filesystem::path& output) {
    GameLaunch launch;
    launch.output = output;
    return runGame(args, launch);
}

}  // namespace testing_support
