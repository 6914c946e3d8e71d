// TextFormat.hpp - the base library's text conversion and printf-style formatting, for the host's own use.
#pragma once

#include "GSRoot.hpp"

#include <cstdarg>
#include <string>
#include <vector>

namespace Headless {

std::u16string FromUtf8(const std::string& text);
std::string ToUtf8(const std::u16string& text);
// printf-style: %s (8-bit text), %c, %d/%i/%u/%x/%X with l, ll, z, the floating conversions, %%, flags,
// widths and precisions (also *). A conversion it does not know is copied as it stands.
std::string FormatV(const char* format, va_list args);

// An error code as the host's documents write it, "0x810E0008": the code's 32 bits in upper-case hex.
std::string ErrorCodeHex(GSErrCode code);

enum class HexDigits { Lower = 1, Upper = 2 };
// Bytes as pairs of hexadecimal digits, and back (false on an odd count or a character that is no digit).
std::string BytesHex(const std::vector<unsigned char>& bytes, HexDigits digits);
bool BytesFromHex(const std::string& hex, std::vector<unsigned char>* bytes);

} // namespace Headless
