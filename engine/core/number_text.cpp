/*
 * Writes numbers as the shortest text that reads back as the same value, and reads them from text.
 * Where the library has floating-point to_chars and from_chars the public functions use them;
 * elsewhere they call the portable pair built on printf and strtod. Writers return the end of the
 * text, without a terminating null, or `first` when it does not fit. Readers return where they
 * stopped and an error code, and change `out` only on success.
 */
#include "engine/core/number_text.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// libstdc++ has floating-point <charconv>; emscripten 3.1.6's libc++ declares it deleted.
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
#define RESOLUTE_STD_FLOAT_CHARCONV 1
#else
#define RESOLUTE_STD_FLOAT_CHARCONV 0
#endif

namespace engine {

namespace {

// Copies `text` into [first, last) when it fits; returns the end, or first when it does not.
char* put(char* first, char* last, std::string_view text) {
    // Returning `first` can signal failure because no text passed here is empty.
    if (static_cast<std::size_t>(last - first) < text.size()) return first;
    std::memcpy(first, text.data(), text.size());
    return first + text.size();
}

// A float is compared as a float: 0.1f widened to double is 0.10000000149..., yet "1e-01" reads
// back as 0.1f, so one digit is enough.
bool readsBack(const char* text, double value, bool asFloat) {
    if (asFloat) return std::strtof(text, nullptr) == static_cast<float>(value);
    return std::strtod(text, nullptr) == value;
}

}  // namespace

char* writeShortestPortable(char* first, char* last, double value, bool asFloat) {
    if (std::isnan(value)) return put(first, last, std::signbit(value) ? "-nan" : "nan");
    if (std::isinf(value)) return put(first, last, value < 0 ? "-inf" : "inf");
    // -0 equals 0, so only signbit can tell the sign.
    if (value == 0) return put(first, last, std::signbit(value) ? "-0" : "0");
    // The fewest significant digits that read back as the value, from printf's rounding.
    const int maxDigits = asFloat ? 9 : 17;
    char sci[48];
    // 9 digits for a float and 17 for a double identify every value, so the last round reads back
    // even if no earlier one did. 1250 stops at three digits, "1.25e+03".
    for (int digits = 1; digits <= maxDigits; ++digits) {
        std::snprintf(sci, sizeof sci, "%.*e", digits - 1, value);
        if (readsBack(sci, value, asFloat)) break;
    }
    // sci is "-d.ddde+XX": split into sign, significant digits (trailing zeros dropped), exponent.
    const char* p = sci;
    std::string sign;
    if (*p == '-') {
        sign = "-";
        ++p;
    }
    // "1.25e+03" gives "125" and exponent 3; the first digit stands for 10 to the power of the
    // exponent.
    std::string significant;
    for (; *p && *p != 'e'; ++p)
        if (*p != '.') significant += *p;
    const int exponent = std::atoi(p + 1);
    while (significant.size() > 1 && significant.back() == '0') significant.pop_back();
    const int n = static_cast<int>(significant.size());

    std::string scientific = sign + significant.substr(0, 1);
    if (n > 1) scientific += "." + significant.substr(1);
    char exp[16];
    // At least two exponent digits, as to_chars writes them: "e+05", "e-300".
    std::snprintf(exp, sizeof exp, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    scientific += exp;

    std::string fixed = sign;
    if (exponent >= 0) {
        // No digit falls behind the point: 1250 has 3 digits and room for 4.
        if (n <= exponent + 1) {
            // A whole number is written with its exact digits, not the shortest digits padded
            // with zeros (the standard's fixed form: 12345678901234567168, not ...567000).
            char whole[400];
            // The largest double has 309 digits, so the buffer holds any value. The sign is in
            // `fixed` already, hence fabs.
            std::snprintf(whole, sizeof whole, "%.0f", std::fabs(value));
            fixed += whole;
        } else {
            // 12.5 has digits "125" and exponent 1: two go before the point, "12.5".
            fixed += significant.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
                     significant.substr(static_cast<std::size_t>(exponent + 1));
        }
    } else {
        // 0.00125 has exponent -3, so two zeros come before "125".
        fixed += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + significant;
    }
    // A tie goes to the fixed form: 10000 stays "10000" against "1e+04", while 100000 becomes
    // "1e+05".
    return put(first, last, fixed.size() <= scientific.size() ? fixed : scientific);
}

std::from_chars_result readNumberPortable(const char* first, const char* last, double& out,
                                          bool asFloat) {
    // The longest prefix that looks like a decimal number: [-]digits[.digits][e[+-]digits],
    // or inf/infinity/nan; strtod then reads exactly that (it would also take hex and spaces).
    const char* p = first;
    // A leading plus is not accepted, as in from_chars.
    if (p < last && *p == '-') ++p;
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    auto matchWord = [&](const char* word) {
        const std::size_t len = std::strlen(word);
        if (static_cast<std::size_t>(last - p) < len) return false;
        // Setting bit 0x20 turns an ASCII capital into its small letter, so "INF" matches too.
        for (std::size_t i = 0; i < len; ++i)
            if ((p[i] | 0x20) != word[i]) return false;
        p += len;
        return true;
    };
    const char* numberEnd = nullptr;
    // The longer word is tried first, or "infinity" would end after "inf".
    if (matchWord("infinity") || matchWord("inf") || matchWord("nan")) {
        numberEnd = p;
    } else {
        const char* digitsStart = p;
        while (p < last && isDigit(*p)) ++p;
        // Digits on either side of the point are enough: "5." and ".5" are numbers, "." and "-"
        // are not.
        bool any = p > digitsStart;
        if (p < last && *p == '.') {
            const char* fraction = ++p;
            while (p < last && isDigit(*p)) ++p;
            any = any || p > fraction;
            if (!any) return {first, std::errc::invalid_argument};
        }
        if (!any) return {first, std::errc::invalid_argument};
        numberEnd = p;
        if (p < last && (*p == 'e' || *p == 'E')) {
            const char* q = p + 1;
            if (q < last && (*q == '+' || *q == '-')) ++q;
            const char* expDigits = q;
            while (q < last && isDigit(*q)) ++q;
            // An exponent counts only with digits: "2e+" reads as 2 and stops at the "e".
            if (q > expDigits) numberEnd = q;
        }
    }
    // The copy ends in a null character, which strtod needs and the caller's range may lack.
    const std::string text(first, numberEnd);
    errno = 0;
    const double value = asFloat ? static_cast<double>(std::strtof(text.c_str(), nullptr))
                                 : std::strtod(text.c_str(), nullptr);
    // ERANGE may also be set for tiny values that are still representable; those are accepted.
    // "1e999" and "1e-999" are refused, while a written "inf" sets no error.
    if (errno == ERANGE && (std::isinf(value) || value == 0))
        return {numberEnd, std::errc::result_out_of_range};
    out = value;
    return {numberEnd, std::errc{}};
}

char* writeShortest(char* first, char* last, double value) {
#if RESOLUTE_STD_FLOAT_CHARCONV
    auto [end, ec] = std::to_chars(first, last, value);
    return ec == std::errc{} ? end : first;
#else
    return writeShortestPortable(first, last, value, false);
#endif
}

char* writeShortest(char* first, char* last, float value) {
#if RESOLUTE_STD_FLOAT_CHARCONV
    auto [end, ec] = std::to_chars(first, last, value);
    return ec == std::errc{} ? end : first;
#else
    // Widening a float is exact; the flag keeps the digit search at float precision.
    return writeShortestPortable(first, last, static_cast<double>(value), true);
#endif
}

std::from_chars_result readNumber(const char* first, const char* last, double& out) {
#if RESOLUTE_STD_FLOAT_CHARCONV
    return std::from_chars(first, last, out);
#else
    return readNumberPortable(first, last, out, false);
#endif
}

std::from_chars_result readNumber(const char* first, const char* last, float& out) {
#if RESOLUTE_STD_FLOAT_CHARCONV
    return std::from_chars(first, last, out);
#else
    // The text is rounded straight to float inside the call, so narrowing the result back loses
    // nothing.
    double wide = 0;
    auto result = readNumberPortable(first, last, wide, true);
    if (result.ec == std::errc{}) out = static_cast<float>(wide);
    return result;
#endif
}

}  // namespace engine
