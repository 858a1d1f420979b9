/*
 * Gives each fuzzing process a private folder tree, keyed by its process id, and the reporting
 * calls the targets share. The first call of contentRoot() or scratchDir() builds the tree once:
 * it clears the base folder, copies the project's content into it and registers the removal at
 * exit. Later calls return the stored paths. A failed check ends in broken(), which prints its
 * reason and aborts.
 */
#include "fuzz/support/fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"

namespace fuzz {
namespace {
namespace fs = std::filesystem;

// Folders the targets write their inputs into.
constexpr const char* kOwnFolders[] = {"scenes", "levels", "prefabs/fuzz"};

fs::path base() {
    // Memory-backed when the machine has it: the preference target syncs every write.
    std::error_code ec;
    fs::path root =
        fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    return root / ("resolute-fuzz-" + std::to_string(::getpid()));
}

// Works the path out afresh: the handler is registered while contentRoot()'s static is still being
// built, so that static is already destroyed when this runs.
void removeBase() {
    std::error_code ec;
    fs::remove_all(base(), ec);
}

fs::path makeRoots() {
    fs::path b = base();
    std::error_code ec;
    // abort() skips exit handlers, so a reused process id can find an earlier run's folder here.
    fs::remove_all(b, ec);
    // A copy, not links: paths the loaders make canonical must stay inside the root.
    fs::path content = b / "content";
    fs::create_directories(b);
    fs::copy(fs::path(RESOLUTE_SOURCE_DIR) / "content", content, fs::copy_options::recursive);
    for (const char* f : kOwnFolders) fs::create_directories(content / f);
    fs::create_directories(b / "scratch");
    std::atexit(removeBase);
    return content;
}

}  // namespace

const fs::path& contentRoot() {
    static const fs::path root = makeRoots();
    return root;
}

const fs::path& scratchDir() {
    // The comma runs contentRoot() first; run later, it would wipe whatever was already in the
    // scratch folder.
    static const fs::path dir = (contentRoot(), base() / "scratch");
    return dir;
}

void writeFile(const fs::path& file, std::string_view bytes) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) broken("cannot write " + file.string());
}

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void quiet() {
    static const bool done = [] {
        ::setenv("SDL_VIDEODRIVER", "dummy", 0);
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        if (!std::getenv("RESOLUTE_FUZZ_VERBOSE")) engine::log::setStderrEnabled(false);
        return true;
    }();
    (void)done;
}

void note(const std::string& what) {
    if (std::getenv("RESOLUTE_FUZZ_VERBOSE"))
        std::fprintf(stderr, "fuzz: refused: %s\n", what.c_str());
}

void broken(const std::string& what) {
    std::fprintf(stderr, "fuzz: contract broken: %s\n", what.c_str());
    std::abort();
}

}  // namespace fuzz
