// Numbers as text, the way the game's files and traces write them: the shortest decimal that
// reads back as the same value, in fixed or scientific notation, whichever is shorter (fixed on
// a tie), exactly as std::to_chars without a format. Standard libraries without floating-point
// <charconv> (the browser build's) get a portable path that writes and reads the same text.
#pragma once

#include <charconv>
#include <string_view>

namespace engine {

/// Writes the shortest text that reads back as `value` into [first, last); returns the end
/// (first when the buffer is too small; 32 characters always suffice).
char* writeShortest(char* first, char* last, double value);
/// The same for a float: the shortest text that reads back as the same float.
char* writeShortest(char* first, char* last, float value);

/// Reads a decimal number at the start of [first, last) as std::from_chars does (no leading
/// space or '+', no hexadecimal): the end of what was read and errc::invalid_argument when no
/// number starts there, errc::result_out_of_range when it does not fit.
std::from_chars_result readNumber(const char* first, const char* last, double& out);
/// The same for a float.
std::from_chars_result readNumber(const char* first, const char* last, float& out);

/// The portable paths, always compiled so the desktop tests hold them against the standard
/// library's own.
char* writeShortestPortable(char* first, char* last, double value, bool asFloat);
std::from_chars_result readNumberPortable(const char* first, const char* last, double& out,
                                          bool asFloat);

}  // namespace engine
