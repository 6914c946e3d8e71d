// TextFormat.hpp - the base library's text conversion and printf-style formatting, for the host's own use.
#pragma once

#include <cstdarg>
#include <string>

namespace Headless {

std::u16string FromUtf8(const std::string& text);
std::string ToUtf8(const std::u16string& text);
// printf-style: %s (8-bit text), %c, %d/%i/%u/%x/%X with l, ll, z, the floating conversions, %%, flags,
// widths and precisions (also *). A conversion it does not know is copied as it stands.
std::string FormatV(const char* format, va_list args);

} // namespace Headless
