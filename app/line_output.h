// A text file the game writes line by line while it runs (the replay it records, the trace):
// lines pile up in memory and go to the file when enough has piled up, when asked and when the
// file is closed. Every write, the flush and the close are checked, so a full disk or a lost
// folder is told once, naming the file, and the run can end with a failure instead of a file
// cut short in silence.
#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>

namespace app {

class LineOutput {
  public:
    // Creates or truncates `path`; lines go out once `flushThreshold` bytes have piled up.
    LineOutput(const std::filesystem::path& path, std::size_t flushThreshold);
    ~LineOutput();

    LineOutput(const LineOutput&) = delete;
    LineOutput& operator=(const LineOutput&) = delete;

    // Whether the file could be created and every write so far succeeded (false once closed).
    bool isOpen() const { return file_ != nullptr && error_.empty(); }
    // Whether lines are still taken (the file was created and is not closed yet).
    bool accepting() const { return file_ != nullptr; }
    // What went wrong, naming the file; empty while all is well.
    const std::string& error() const { return error_; }

    // The lines not yet written, to append whole lines to; call lineAdded() after each.
    std::string& pending() { return buffer_; }
    // Writes the pending lines out once enough has piled up.
    void lineAdded() {
        if (buffer_.size() >= flushThreshold_) flush();
    }
    // Pushes the pending lines to the file.
    void flush();
    // Flushes and closes the file; false (see error()) when any write, the flush or the close
    // failed. Later lines are dropped.
    bool close();

  private:
    std::string path_;
    std::size_t flushThreshold_;
    std::FILE* file_ = nullptr;
    std::string buffer_;
    std::string error_;
};

}  // namespace app
