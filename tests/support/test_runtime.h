// Helpers for tests: a runtime on a content folder with a fresh save folder, stepped at 60 fps.
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log.h"
#include "engine/core/runtime.h"

namespace testing_support {

/// A fresh, empty folder under the system temp folder, removed when the object goes.
class TempDir {
  public:
    TempDir() {
        static std::atomic<int> n{0};
        path_ = std::filesystem::temp_directory_path() /
                ("resolute-test-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    /// Writes a file under the folder (creating its parent folders).
    std::filesystem::path write(const std::string& relative, const std::string& text) const {
        auto p = path_ / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }

  private:
    std::filesystem::path path_;
};

/// A headless runtime over a content folder, with its own save folder; stderr logging off.
struct TestRuntime {
    explicit TestRuntime(std::filesystem::path content = {})
        : rt(engine::Runtime::Options{content.empty() ? saves.path() : content,
                                      saves.path() / "save", true, false, 1}) {
        engine::log::setStderrEnabled(false);
    }
    /// Runs n frames of 1/60 s.
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt.runFrame(1.0 / 60.0);
    }
    TempDir saves;  // declared first: the runtime is made inside it
    engine::Runtime rt;
};

}  // namespace testing_support
