#include "app/line_output.h"

#include <cerrno>
#include <cstring>

namespace app {

LineOutput::LineOutput(const std::filesystem::path& path, std::size_t flushThreshold)
    : path_(path.string()), flushThreshold_(flushThreshold) {
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        error_ = path_ + ": cannot create (" + std::strerror(errno) + ")";
        return;
    }
    // Room for a threshold's worth and the line that crosses it, so appending never grows it.
    buffer_.reserve(flushThreshold_ * 2);
}

LineOutput::~LineOutput() {
    close();
}

bool LineOutput::close() {
    if (!file_) return error_.empty();
    flush();
    // Buffered bytes reach the disk only here: a full disk can fail the close alone.
    if (std::fclose(file_) != 0 && error_.empty())
        error_ = path_ + ": cannot write (" + std::strerror(errno) + ")";
    file_ = nullptr;
    return error_.empty();
}

void LineOutput::flush() {
    if (!file_ || buffer_.empty()) return;
    if (error_.empty() &&
        (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size() ||
         std::fflush(file_) != 0))
        error_ = path_ + ": cannot write (" + std::strerror(errno) + ")";
    buffer_.clear();
}

}  // namespace app
