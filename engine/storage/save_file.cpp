/*
 * Reads one file of the player's and replaces it whole, giving up writing rather than destroying
 * content it could not use. read() sorts a failure into absent, too large (passed to setAside())
 * and out of reach (passed to disableWrites()); an owner that cannot parse the returned text calls
 * setAside() itself. save() goes through write(), and the result sets the flags that wantsFlush()
 * combines, so markChanged() has to follow each change of content. An empty directory turns the
 * disk work into a no-op.
 */
#include "engine/storage/save_file.h"

#include <system_error>
#include <utility>

#include "engine/core/file_io.h"

namespace engine {

SaveFile::SaveFile(std::filesystem::path directory, std::string_view fileName, Wording wording,
                   Reporter reporter)
    : directory_(std::move(directory)),
      file_(directory_ / fileName),
      wording_(std::move(wording)),
      reporter_(std::move(reporter)) {}

void SaveFile::removeLeftovers() const {
    if (directory_.empty()) return;
    std::error_code ec;
    // A file that cannot be removed does not end the sweep: increment(ec) replaces that error
    // before the condition tests it. A failure to open or advance the listing does end it.
    for (std::filesystem::directory_iterator it(directory_, ec), end; !ec && it != end;
         it.increment(ec))
        if (files::isTemporaryOf(file_, it->path())) std::filesystem::remove(it->path(), ec);
}

std::optional<std::string> SaveFile::read() {
    if (directory_.empty()) return std::nullopt;
    std::string text;
    auto failed = files::readLimited(file_, files::kSaveFileLimit, text);
    if (!failed) return text;
    switch (failed->failure) {
        // A missing file is the normal first start: no report, no notice, and writing stays
        // enabled.
        case files::ReadFailure::Missing:
            break;
        case files::ReadFailure::TooLarge:
            setAside(file_.string() + ": " + failed->reason + ", too large for " +
                     wording_.tooLargeFor);
            break;
        case files::ReadFailure::Unreadable:
            // Not damaged: what it holds may be fine, only out of reach. Never overwrite it.
            report(file_.string() + ": cannot be read (" + failed->reason +
                   "); it is left as it is" + wording_.unreadableOutcome);
            disableWrites(wording_.noticeSubject + " cannot be read (" + failed->reason +
                          "): " + wording_.noticeFallback + ", and nothing is saved.");
            break;
    }
    return std::nullopt;
}

void SaveFile::setAside(const std::string& problem) {
    std::filesystem::path aside;
    std::error_code ec;
    // Takes the lowest free number: with "-1" and "-2" present, "-3" is chosen. symlink_status
    // does not follow links, so a dangling link still counts as taken.
    for (int n = 1;; ++n) {
        aside = file_;
        aside += ".damaged-" + std::to_string(n);
        if (std::filesystem::symlink_status(aside, ec).type() ==
            std::filesystem::file_type::not_found)
            break;
    }
    std::filesystem::rename(file_, aside, ec);
    if (ec) {
        std::error_code copyError;
        // After a copy the original stays in place, and the next save may replace it because its
        // content now exists twice.
        std::filesystem::copy_file(file_, aside, copyError);
        if (copyError) {
            // Saving would overwrite the only copy of what the player had; keep it instead.
            report(problem + "; it could not be kept aside (" + ec.message() + "), so " +
                   wording_.notKeptAsideOutcome);
            disableWrites(wording_.damagedNotice);
            return;
        }
    }
    report(problem + "; kept it as " + aside.string() + " and " + wording_.keptAsideOutcome);
    playerNotice_ = wording_.setAsideNotice;
}

void SaveFile::disableWrites(std::string notice) {
    writesDisabled_ = true;
    playerNotice_ = std::move(notice);
}

void SaveFile::save(std::string_view bytes) {
    // A failed write leaves dirty_ set but holds it back from flushes until markChanged() clears
    // the hold; an explicit save() still tries at once.
    if (write(bytes))
        dirty_ = false;
    else
        holdRetry_ = true;
}

bool SaveFile::write(std::string_view bytes) {
    if (writesDisabled_) return false;
    // Counts as success so that save() clears dirty_; otherwise a store kept in memory would stay
    // dirty for good.
    if (directory_.empty()) return true;
    std::error_code ec;
    std::filesystem::create_directories(directory_, ec);
    auto error = files::writeAtomically(file_, bytes);
    if (error) {
        if (!writeFailureReported_)
            report("cannot save " + wording_.whatIsSaved + " to " + file_.string() + ": " + *error);
        writeFailureReported_ = true;
        return false;
    }
    // Re-arms the report, so a failure after this success is announced again.
    writeFailureReported_ = false;
    return true;
}

void SaveFile::report(const std::string& message) const {
    if (reporter_) reporter_(message);
}

}  // namespace engine
