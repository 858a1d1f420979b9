// Base64 decoding for Tiled's tile layer data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace engine::tiled {

/// Decodes standard base64 ('=' padding optional, whitespace skipped); on a bad character
/// returns nullopt and sets `badOffset` to its position in the text.
std::optional<std::vector<uint8_t>> decodeBase64(std::string_view text, size_t& badOffset);

}  // namespace engine::tiled
