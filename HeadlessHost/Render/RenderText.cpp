// RenderText.cpp - UTF-16 to UTF-8, XML escaping and CSV quoting for the rendering module.
#include "RenderText.hpp"

namespace Headless {

namespace {

// Picks one to four bytes by the size of cp: U+00B2 takes two, 0xC2 0xB2. It checks neither for
// surrogates nor for values past U+10FFFF, so callers must pass a valid code point.
void AppendCodePoint(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

constexpr char32_t Replacement = 0xFFFD;

} // namespace

std::string Utf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t unit = text[i];
        if (unit >= 0xD800 && unit < 0xDC00) {
            if (i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
                // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
                AppendCodePoint(out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
                // Steps over the low half, which would otherwise be met alone on the next pass and
                // add a U+FFFD.
                ++i;
            } else {
                // Only the high half is used up here; the unit after it is read on its own next,
                // so an ordinary character there survives.
                AppendCodePoint(out, Replacement);
            }
        } else if (unit >= 0xDC00 && unit < 0xE000) {
            AppendCodePoint(out, Replacement);
        } else {
            AppendCodePoint(out, unit);
        }
    }
    return out;
}

std::string XmlText(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (char c : utf8) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            // The cast matters where char is signed: bytes of multi-byte characters would be
            // negative, count as below 0x20 and be replaced one by one.
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r')
                AppendCodePoint(out, Replacement);
            else
                out += c;
        }
    }
    return out;
}

std::string CsvField(std::string_view utf8) {
    // The empty test comes first because front() and back() need at least one character.
    bool quote = !utf8.empty() && (utf8.front() == ' ' || utf8.back() == ' ');
    for (char c : utf8)
        if (c == ',' || c == '"' || c == '\n' || c == '\r') quote = true;
    if (!quote) return std::string(utf8);
    std::string out = "\"";
    for (char c : utf8) {
        // A quote inside the field is doubled, so a"b comes out as "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::size_t DisplayWidth(std::string_view utf8) {
    std::size_t n = 0;
    for (char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

// Takes one optional sign, digits and at most one point. "5." and ".5" pass; "-", "1e5" and "1,5"
// do not.
bool IsPlainNumber(const std::string& text) {
    std::size_t i = text.empty() || (text[0] != '-' && text[0] != '+') ? 0 : 1;
    bool digits = false, point = false;
    for (; i < text.size(); ++i) {
        if (text[i] >= '0' && text[i] <= '9')
            digits = true;
        else if (text[i] == '.' && !point)
            point = true;
        else
            return false;
    }
    return digits;
}

std::string InertCell(const std::string& text) {
    // Numbers must leave before the sign test below: "-1" stays as it is, while "-A1" becomes
    // "'-A1".
    if (text.empty() || IsPlainNumber(text)) return text;
    const char first = text.front();
    if (first == '=' || first == '+' || first == '-' || first == '@' || first == '\t' || first == '\r')
        return "'" + text;
    return text;
}

} // namespace Headless
