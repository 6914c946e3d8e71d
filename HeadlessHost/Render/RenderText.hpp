// RenderText.hpp - text for pictures and tables: UTF-8 from the model's UTF-16, XML and CSV quoting.
#pragma once

#include <string>
#include <string_view>

namespace Headless {

// Unpaired surrogates become U+FFFD, so that every output file is valid UTF-8.
std::string Utf8(std::u16string_view text);

// Escaped for XML character data and attribute values. Control characters that XML 1.0 forbids become
// U+FFFD: a TOP ID typed with a stray control code must not make the whole plan unreadable.
std::string XmlText(std::string_view utf8);
inline std::string XmlText(std::u16string_view text) {
    return XmlText(Utf8(text));
}

// One CSV field: quoted when it holds a separator, a quote, a line break, or leading or trailing blanks
// (TOP IDs keep their spaces, and spreadsheet programs would trim them from a bare field).
std::string CsvField(std::string_view utf8);

// A plain decimal number ("-1", "12.30"): a spreadsheet reads it as the number it is.
bool IsPlainNumber(const std::string& text);

// A cell a spreadsheet would take for a formula (a leading "=", "+", "-", "@", tab or carriage return)
// gets a leading apostrophe, which spreadsheets honour as "this is text"; plain numbers stay as they are.
std::string InertCell(const std::string& text);

// Code points, as a fixed-width table counts them.
std::size_t DisplayWidth(std::string_view utf8);

} // namespace Headless
