// JsonTextWriter.cpp - direct JSON text: layout, string escapes and numbers.
#include "JsonTextWriter.hpp"

#include "TextFormat.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <charconv>

namespace Headless {

// Builds indented JSON text piece by piece in a string, which is either the caller's or an own
// buffer handed on to a sink. A stack holds one flag per open bracket, telling whether anything
// was written inside it, and its height is the indentation level. Each value and each key first
// passes BeforeValue, which writes the separator that the state calls for. Callers must pair every
// opening with its closing and follow a key with exactly one value, since nothing here checks it.
void JsonTextWriter::Indent(std::size_t depth) {
    out->append(depth * 2, ' ');
}

// A value after its key stays on the key's line and a value outside any bracket gets no line
// break. Otherwise the second item at depth 2 is preceded by a comma, a line break and four
// spaces.
void JsonTextWriter::BeforeValue() {
    if (afterKey) {
        afterKey = false;
        return;
    }
    if (hasItems.empty()) return;
    out->append(hasItems.back() ? ",\n" : "\n");
    hasItems.back() = true;
    Indent(hasItems.size());
}

void JsonTextWriter::Flush() {
    if (!sink || buffer.empty()) return;
    sink(buffer);
    buffer.clear();
}

// The buffer's size is tested only here, so a block can grow past the mebibyte until the next
// bracket opens.
void JsonTextWriter::Open(char bracket) {
    MaybeFlush();
    BeforeValue();
    out->push_back(bracket);
    hasItems.push_back(false);
}

void JsonTextWriter::Close(char bracket) {
    bool items = hasItems.back();
    // Popped before indenting, so the closing bracket lines up with the line that opened it.
    hasItems.pop_back();
    if (items) {
        out->push_back('\n');
        Indent(hasItems.size());
    }
    out->push_back(bracket);
}

void JsonTextWriter::Key(std::string_view key) {
    BeforeValue();
    Escaped(key);
    out->append(": ");
    afterKey = true;
}

void JsonTextWriter::String(std::string_view text) {
    BeforeValue();
    Escaped(text);
}

void JsonTextWriter::String(std::u16string_view text) {
    for (char16_t unit : text)
        if (unit >= 0x80) return String(ToUtf8(std::u16string(text)));
    // Comes after the scan, because the UTF-8 overload writes the separator itself and would
    // otherwise write a second one.
    BeforeValue();
    char narrow[256];
    if (text.size() > sizeof narrow) return Escaped(ToUtf8(std::u16string(text)));
    for (std::size_t i = 0; i < text.size(); ++i)
        narrow[i] = static_cast<char>(text[i]);
    Escaped(std::string_view(narrow, text.size()));
}

void JsonTextWriter::Escaped(std::string_view text) {
    out->push_back('"');
    // Runs of characters that need no escape, almost all of every name and text, are copied whole.
    std::size_t plainFrom = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto u = static_cast<unsigned char>(c);
        // Tested as unsigned, so the bytes of multi-byte UTF-8 characters, 0x80 and up, count as
        // plain.
        if (u >= 0x20 && c != '"' && c != '\\') continue;
        out->append(text.data() + plainFrom, i - plainFrom);
        plainFrom = i + 1;
        switch (c) {
        case '"':
            out->append("\\\"");
            break;
        case '\\':
            out->append("\\\\");
            break;
        case '\b':
            out->append("\\b");
            break;
        case '\f':
            out->append("\\f");
            break;
        case '\n':
            out->append("\\n");
            break;
        case '\r':
            out->append("\\r");
            break;
        case '\t':
            out->append("\\t");
            break;
        default: {
            static const char digits[] = "0123456789abcdef";
            out->append("\\u00");
            out->push_back(digits[u >> 4]);
            out->push_back(digits[u & 15]);
        }
        }
    }
    out->append(text.data() + plainFrom, text.size() - plainFrom);
    out->push_back('"');
}

void JsonTextWriter::Int(long long value) {
    BeforeValue();
    std::array<char, 24> buffer;
    auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value).ptr;
    out->append(buffer.data(), end);
}

void JsonTextWriter::Real(double value) {
    BeforeValue();
    // The JSON library's own shortest form ("1.0", "1e+20"), so that files keep their spelling.
    std::array<char, 64> buffer;
    char* end = nlohmann::detail::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    out->append(buffer.data(), end);
}

void JsonTextWriter::Bool(bool value) {
    BeforeValue();
    out->append(value ? "true" : "false");
}

} // namespace Headless
