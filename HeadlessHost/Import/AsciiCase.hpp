// AsciiCase.hpp - the letter case of the names STEP and IFC write (ASCII), without a call per letter.
#pragma once

#include <string_view>

namespace Headless::Ifc {

constexpr char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Whether a and b are one name, letter case aside.
constexpr bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
    return true;
}

} // namespace Headless::Ifc
