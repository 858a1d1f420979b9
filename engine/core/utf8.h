// Checking and reading UTF-8 text: files, keys and trace strings must be well-formed; labels
// are drawn code point by code point.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// Length of the well-formed UTF-8 sequence that starts at text[i] (1 to 4), or 0 if the bytes
// there are not one (stray continuation, overlong form, surrogate, beyond U+10FFFF, cut short).
std::size_t utf8SequenceLength(std::string_view text, std::size_t i);

// Whether the whole text is well-formed UTF-8.
bool isValidUtf8(std::string_view text);

// The code points of the text; each ill-formed byte becomes U+FFFD (the replacement mark).
std::u32string decodeUtf8(std::string_view text);

}  // namespace engine
