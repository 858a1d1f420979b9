/*
 * Decodes base64 text in one pass, gathering six bits per character and giving out a byte whenever
 * eight are held.
 */
#include "engine/tiled/base64.h"

namespace engine::tiled {

namespace {

int sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

std::optional<std::vector<uint8_t>> decodeBase64(std::string_view text, size_t& badOffset) {
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3 + 3);
    uint32_t bits = 0;
    int held = 0;
    bool padding = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        if (c == '=') {
            padding = true;
            continue;
        }
        const int value = sextet(c);
        if (value < 0 || padding) {  // nothing but padding may follow padding
            badOffset = i;
            return std::nullopt;
        }
        // The low `held` bits are the ones not yet written; older ones drift off the top. For
        // "TW", 19 then 22 give 1238 with 12 held; shifted right by 4 that is 77, 'M', with 4 bits
        // left.
        bits = bits << 6 | static_cast<uint32_t>(value);
        held += 6;
        if (held >= 8) {
            held -= 8;
            bytes.push_back(static_cast<uint8_t>(bits >> held));
        }
    }
    // Fewer than 8 leftover bits are dropped: "TQ==" carries 12 bits and gives one byte.
    return bytes;
}

}  // namespace engine::tiled
