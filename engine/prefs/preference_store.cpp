#include "engine/prefs/preference_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/core/file_io.h"
#include "engine/core/utf8.h"
#include "engine/prefs/save_folder_lock.h"

namespace engine {
namespace {

constexpr std::string_view kChecksumPrefix = "checksum fnv1a-32 ";
constexpr std::size_t kChecksumDigits = 8;

std::uint32_t fnv1a(std::string_view bytes) {
    std::uint32_t hash = 2166136261u;  // FNV-1a 32-bit offset basis
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 16777619u;  // FNV-1a 32-bit prime
    }
    return hash;
}

// Keys are written with '%', '=', control characters and bytes that are not UTF-8 as %XX, so
// the first '=' of a line always ends the key and the file stays valid UTF-8 text.
void appendEscapedKey(std::string& out, std::string_view key) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < key.size();) {
        unsigned char c = static_cast<unsigned char>(key[i]);
        std::size_t length = utf8SequenceLength(key, i);
        bool plain = length > 1 || (length == 1 && c >= 0x20 && c != 0x7F && c != '%' && c != '=');
        if (plain) {
            out.append(key.substr(i, length));
            i += length;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
            ++i;
        }
    }
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::optional<std::string> unescapeKey(std::string_view text) {
    std::string key;
    key.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            key += text[i];
            continue;
        }
        if (i + 2 >= text.size()) return std::nullopt;
        int hi = hexDigit(text[i + 1]);
        int lo = hexDigit(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        key += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return key;
}

std::string serialize(const std::map<std::string, int>& values) {
    std::string body;
    body += PreferenceStore::kHeader;
    body += '\n';
    char number[16];
    for (const auto& [key, value] : values) {
        appendEscapedKey(body, key);
        body += '=';
        auto [end, ec] = std::to_chars(number, number + sizeof number, value);
        body.append(number, end);
        body += '\n';
    }
    char checksum[kChecksumDigits + 1];
    std::snprintf(checksum, sizeof checksum, "%08x", static_cast<unsigned>(fnv1a(body)));
    body += kChecksumPrefix;
    body += checksum;
    body += '\n';
    return body;
}

struct ParseError {
    int line;
    std::string what;
};

// Reads the whole file format; on failure says which line is wrong and why.
std::optional<ParseError> parse(std::string_view text, std::map<std::string, int>& values) {
    if (text.empty()) return ParseError{1, "the file is empty"};

    // Line starts; a final newline does not open another line.
    std::vector<std::size_t> starts{0};
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' && i + 1 < text.size()) starts.push_back(i + 1);
    auto lineAt = [&](std::size_t n) {
        std::size_t begin = starts[n];
        std::size_t end = text.find('\n', begin);
        return text.substr(begin,
                           end == std::string_view::npos ? text.size() - begin : end - begin);
    };

    std::string_view header = lineAt(0);
    if (header != PreferenceStore::kHeader) {
        if (header.starts_with("resolute-prefs "))
            return ParseError{1, "unsupported format version \"" + std::string(header) + "\""};
        return ParseError{1,
                          "missing the \"" + std::string(PreferenceStore::kHeader) + "\" header"};
    }

    std::size_t last = starts.size() - 1;
    std::string_view checksumLine = lineAt(last);
    int checksumLineNumber = static_cast<int>(last) + 1;
    std::uint32_t stored = 0;
    std::string_view digits =
        checksumLine.substr(std::min(checksumLine.size(), kChecksumPrefix.size()));
    auto [digitsEnd, digitsError] =
        std::from_chars(digits.data(), digits.data() + digits.size(), stored, 16);
    if (last == 0 || !checksumLine.starts_with(kChecksumPrefix) ||
        digits.size() != kChecksumDigits || digitsError != std::errc{} ||
        digitsEnd != digits.data() + digits.size())
        return ParseError{checksumLineNumber,
                          "the file ends without its checksum line (it was cut short?)"};

    for (std::size_t n = 1; n < last; ++n) {
        std::string_view line = lineAt(n);
        int lineNumber = static_cast<int>(n) + 1;
        std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) return ParseError{lineNumber, "expected key=value"};
        std::optional<std::string> key = unescapeKey(line.substr(0, equals));
        if (!key) return ParseError{lineNumber, "bad %XX escape in the key"};
        std::string_view number = line.substr(equals + 1);
        int value = 0;
        auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
        if (number.empty() || ec != std::errc{} || end != number.data() + number.size())
            return ParseError{lineNumber, "\"" + std::string(number) +
                                              "\" is not a whole number in the int range"};
        if (!values.emplace(std::move(*key), value).second)
            return ParseError{lineNumber, "the key appears twice"};
    }

    if (fnv1a(text.substr(0, starts[last])) != stored)
        return ParseError{checksumLineNumber, "the checksum does not match the contents"};
    return std::nullopt;
}

}  // namespace

PreferenceStore::PreferenceStore(std::filesystem::path directory, Reporter reporter)
    : directory_(std::move(directory)),
      file_(directory_ / kFileName),
      reporter_(std::move(reporter)) {
    // No folder: nothing to read, and writes must not land in the working folder.
    if (directory_.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(directory_, ec);
    if (ec)
        report("cannot create the preferences folder " + directory_.string() + ": " + ec.message());
    lock_ = std::make_unique<SaveFolderLock>(directory_);
    if (lock_->heldElsewhere()) {
        sharedWithAnotherCopy_ = true;
        writesDisabled_ = true;
        report("another copy of the game is using the save folder " + directory_.string() +
               "; this copy reads the saved progress but saves none");
        playerNotice_ = "Another copy of Resolute is running: progress made here is not saved.";
    } else {
        removeLeftovers();
    }
    load();
}

void PreferenceStore::removeLeftovers() {
    // Temporary files of writes cut short before their rename: the real file is intact, and
    // with the folder's lock held no other copy is writing one.
    std::error_code ec;
    for (std::filesystem::directory_iterator it(directory_, ec), end; !ec && it != end;
         it.increment(ec))
        if (files::isTemporaryOf(file_, it->path())) std::filesystem::remove(it->path(), ec);
}

PreferenceStore::~PreferenceStore() = default;

int PreferenceStore::getInt(const std::string& key, int defaultValue) const {
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

void PreferenceStore::setInt(const std::string& key, int value) {
    auto [it, inserted] = values_.try_emplace(key, value);
    if (inserted || it->second != value) {
        it->second = value;
        dirty_ = true;
        holdRetry_ = false;
    }
    if (observer_) observer_(key, value);
}

bool PreferenceStore::hasKey(const std::string& key) const {
    return values_.contains(key);
}

void PreferenceStore::deleteAll() {
    if (values_.empty()) return;
    values_.clear();
    dirty_ = true;
    holdRetry_ = false;
}

void PreferenceStore::save() {
    if (write())
        dirty_ = false;
    else
        holdRetry_ = true;
}

void PreferenceStore::flushIfDirty() {
    if (!dirty_ || holdRetry_) return;
    if (write())
        dirty_ = false;
    else
        holdRetry_ = true;
}

void PreferenceStore::load() {
    std::string text;
    if (auto failed = files::readLimited(file_, files::kSaveFileLimit, text)) {
        switch (failed->failure) {
            case files::ReadFailure::Missing:
                return;
            case files::ReadFailure::TooLarge:
                moveAside(file_.string() + ": " + failed->reason +
                          ", too large for saved progress");
                return;
            case files::ReadFailure::Unreadable:
                // Not damaged: the progress may be fine, only out of reach. Never overwrite it.
                writesDisabled_ = true;
                report(file_.string() + ": cannot be read (" + failed->reason +
                       "); it is left as it is and no progress is saved this session");
                playerNotice_ = "Saved progress cannot be read (" + failed->reason +
                                "): playing without it, and nothing is saved.";
                return;
        }
    }
    std::map<std::string, int> loaded;
    if (auto error = parse(text, loaded)) {
        moveAside(file_.string() + ":" + std::to_string(error->line) + ": " + error->what);
        return;
    }
    values_ = std::move(loaded);
}

void PreferenceStore::moveAside(const std::string& problem) {
    std::filesystem::path aside;
    std::error_code ec;
    for (int n = 1;; ++n) {
        aside = file_;
        aside += ".damaged-" + std::to_string(n);
        auto status = std::filesystem::symlink_status(aside, ec);
        if (status.type() == std::filesystem::file_type::not_found) break;
    }
    std::filesystem::rename(file_, aside, ec);
    if (ec) {
        std::error_code copyError;
        std::filesystem::copy_file(file_, aside, copyError);
        if (copyError) {
            // Saving would overwrite the only copy of the player's progress; keep it instead.
            writesDisabled_ = true;
            report(problem + "; it could not be kept aside (" + ec.message() +
                   "), so preferences will not be saved this session");
            playerNotice_ = "Saved progress is damaged: playing without it, and nothing is saved.";
            return;
        }
    }
    report(problem + "; kept it as " + aside.string() + " and started with empty preferences");
    playerNotice_ = "Saved progress was damaged and has been set aside: starting afresh.";
}

bool PreferenceStore::write() {
    if (writesDisabled_) return false;
    if (directory_.empty()) return true;
    std::error_code ec;
    std::filesystem::create_directories(directory_, ec);
    auto error = files::writeAtomically(file_, serialize(values_));
    if (error) {
        if (!writeFailureReported_)
            report("cannot save preferences to " + file_.string() + ": " + *error);
        writeFailureReported_ = true;
        return false;
    }
    writeFailureReported_ = false;
    return true;
}

void PreferenceStore::report(const std::string& message) const {
    if (reporter_) reporter_(message);
}

}  // namespace engine
