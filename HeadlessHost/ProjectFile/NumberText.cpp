// NumberText.cpp - numbers as scripts and transcripts spell them.
#include "NumberText.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Headless {

// Turns doubles into text and whole tokens back into numbers with to_chars and from_chars, which
// ignore the locale. The parsers succeed only when the entire token is used up, so "1.5mm" is
// refused. ParseNumber may already have written *value when it returns false, so callers must look
// at the result first.
std::string NumberText(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

bool ParseNumber(std::string_view text, double* value) {
    if (text == "nan" || text == "NaN") {
        *value = std::nan("");
        return true;
    }
    if (text == "inf" || text == "-inf") {
        *value = text[0] == '-' ? -HUGE_VAL : HUGE_VAL;
        return true;
    }
    if (text.empty()) return false;
    // from_chars takes no leading plus sign, so it is removed here.
    std::string_view body = text[0] == '+' ? text.substr(1) : text;
    auto result = std::from_chars(body.data(), body.data() + body.size(), *value);
    return result.ec == std::errc() && result.ptr == body.data() + body.size();
}

bool ParseInt(std::string_view text, long long* value) {
    // The sign comes off before the prefix is looked for, so "-0x10" reads as -16.
    bool negative = !text.empty() && text[0] == '-';
    if (negative) text.remove_prefix(1);
    int base = 10;
    // A bare "0x" stays decimal and is refused at its x.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) return false;
    unsigned long long magnitude = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return false;
    *value = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    return true;
}

} // namespace Headless
