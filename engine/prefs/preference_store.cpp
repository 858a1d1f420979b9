#include "engine/prefs/preference_store.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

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

namespace {

SaveFile::Wording prefsWording() {
    return {
        .tooLargeFor = "saved progress",
        .whatIsSaved = "preferences",
        .unreadableOutcome = " and no progress is saved this session",
        .keptAsideOutcome = "started with empty preferences",
        .notKeptAsideOutcome = "preferences will not be saved this session",
        .noticeSubject = "Saved progress",
        .noticeFallback = "playing without it",
        .damagedNotice = "Saved progress is damaged: playing without it, and nothing is saved.",
        .setAsideNotice = "Saved progress was damaged and has been set aside: starting afresh.",
    };
}

}  // namespace

PreferenceStore::PreferenceStore(std::filesystem::path directory, Reporter reporter)
    : directory_(std::move(directory)),
      file_(directory_ / kFileName),
      reporter_(std::move(reporter)),
      saveFile_(directory_, kFileName, prefsWording(), reporter_) {
    // No folder: nothing to read, and writes must not land in the working folder.
    if (directory_.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(directory_, ec);
    if (ec)
        report("cannot create the preferences folder " + directory_.string() + ": " + ec.message());
    lock_ = std::make_unique<SaveFolderLock>(directory_);
    if (lock_->heldElsewhere()) {
        sharedWithAnotherCopy_ = true;
        report("another copy of the game is using the save folder " + directory_.string() +
               "; this copy reads the saved progress but saves none");
        saveFile_.disableWrites(
            "Another copy of Resolute is running: progress made here is not saved.");
    } else {
        // With the folder's lock held no other copy is writing a temporary file of its own.
        saveFile_.removeLeftovers();
    }
    load();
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
        saveFile_.markChanged();
    }
    if (observer_) observer_(key, value);
}

bool PreferenceStore::hasKey(const std::string& key) const {
    return values_.contains(key);
}

void PreferenceStore::deleteAll() {
    if (values_.empty()) return;
    values_.clear();
    saveFile_.markChanged();
}

void PreferenceStore::save() {
    saveFile_.save(serialize(values_));
}

void PreferenceStore::flushIfDirty() {
    if (saveFile_.wantsFlush()) save();
}

void PreferenceStore::load() {
    std::optional<std::string> text = saveFile_.read();
    if (!text) return;
    std::map<std::string, int> loaded;
    if (auto error = parse(*text, loaded)) {
        saveFile_.setAside(file_.string() + ":" + std::to_string(error->line) + ": " + error->what);
        return;
    }
    values_ = std::move(loaded);
}

void PreferenceStore::report(const std::string& message) const {
    if (reporter_) reporter_(message);
}

}  // namespace engine
