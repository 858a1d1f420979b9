/*
 * Classifies UTF-8 sequences by their lead byte and builds validation and decoding on that one
 * check, so both agree on what is well-formed. Each steps through the text by the returned length;
 * at a 0 validation stops, while decoding puts in a replacement and moves on one byte.
 */
#include "engine/core/utf8.h"

namespace engine {

std::size_t utf8SequenceLength(std::string_view text, std::size_t i) {
    auto byte = [&](std::size_t k) -> unsigned { return static_cast<unsigned char>(text[k]); };
    auto cont = [&](std::size_t k, unsigned lo = 0x80, unsigned hi = 0xBF) {
        return k < text.size() && byte(k) >= lo && byte(k) <= hi;
    };
    if (i >= text.size()) return 0;
    unsigned c = byte(i);
    if (c < 0x80) return 1;
    // C0 and C1 fall through to 0: they could only encode values below U+0080, which have a
    // one-byte form.
    if (c >= 0xC2 && c <= 0xDF) return cont(i + 1) ? 2 : 0;
    // The raised lower bound refuses overlong forms: E0 9F BF would be U+07FF, which fits in two
    // bytes.
    if (c == 0xE0) return cont(i + 1, 0xA0) && cont(i + 2) ? 3 : 0;
    if (c == 0xED) return cont(i + 1, 0x80, 0x9F) && cont(i + 2) ? 3 : 0;  // no surrogates
    if (c >= 0xE1 && c <= 0xEF) return cont(i + 1) && cont(i + 2) ? 3 : 0;
    if (c == 0xF0) return cont(i + 1, 0x90) && cont(i + 2) && cont(i + 3) ? 4 : 0;
    if (c >= 0xF1 && c <= 0xF3) return cont(i + 1) && cont(i + 2) && cont(i + 3) ? 4 : 0;
    if (c == 0xF4) return cont(i + 1, 0x80, 0x8F) && cont(i + 2) && cont(i + 3) ? 4 : 0;
    return 0;
}

bool isValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = utf8SequenceLength(text, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::u32string decodeUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = utf8SequenceLength(text, i);
        if (length == 0) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
        char32_t c = length == 1   ? byte(0)
                     : length == 2 ? byte(0) & 0x1Fu
                     : length == 3 ? byte(0) & 0x0Fu
                                   : byte(0) & 0x07u;
        // E2 82 AC goes from 0x2 to 0x82 to 0x20AC, the euro sign.
        for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (byte(k) & 0x3Fu);
        out.push_back(c);
        i += length;
    }
    return out;
}

}  // namespace engine
