// StepFile.cpp - the STEP exchange structure reader: header, data sections, instances, parameter values.
//
// The parser throws its own Problem internally and turns it into "file:line: problem" at the entry points;
// nothing leaves this file as an exception.
#include "StepFile.hpp"

#include "AsciiCase.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string_view>

namespace Headless::Ifc {

namespace {

// Counts from the parameter list of a simple instance at depth 0, so a 64th list inside it is
// still read and a 65th is refused. Value and Params call each other once per level, so this bound
// also limits how deep the call stack can grow.
constexpr int MaxDepth = 64; // lists in lists: real files nest three or four deep

struct Problem {
    int line;
    std::string what;
};
struct Stopped {}; // the reading was asked to stop

// Appends one code point as one to four bytes. Surrogates and values above 0x10FFFF become U+FFFD
// first, so the output stays valid UTF-8. For example 0xE4 is below 0x800 and gives C3 (0xC0 | 3)
// and A4 (0x80 | 0x24).
void AppendUtf8(std::string* out, std::uint32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out->push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Reads exactly count upper-case hex digits; lower-case ones are refused. *value is written only
// on success, so a caller that goes on after a failure has to set its own value. With a count of
// at most 8 the result fits 32 bits.
bool HexDigits(const std::string& s, std::size_t at, std::size_t count, std::uint32_t* value) {
    if (at + count > s.size()) return false;
    std::uint32_t v = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        char c = s[i];
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0) return false;
        v = v * 16 + static_cast<std::uint32_t>(d);
    }
    *value = v;
    return true;
}

// The length of the well-formed UTF-8 sequence at raw[i] (no overlong forms, no surrogates), or 0.
std::size_t Utf8Length(const std::string& raw, std::size_t i) {
    // Reading past the end yields 0, which is no continuation byte, so a sequence cut off by the
    // end of the string is rejected without separate length checks.
    auto byte = [&](std::size_t k) { return k < raw.size() ? static_cast<unsigned char>(raw[k]) : 0u; };
    unsigned c = byte(i);
    auto follows = [&](std::size_t k) { return (byte(k) & 0xC0u) == 0x80u; };
    // Two-byte sequences start at C2 because C0 and C1 could only encode values below 0x80, which
    // one byte already covers.
    if (c >= 0xC2 && c <= 0xDF) return follows(i + 1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        unsigned c1 = byte(i + 1);
        // The second byte decides the edge cases: after E0 anything below A0 would fit in two
        // bytes, and after ED anything from A0 up would be a surrogate (D800 to DFFF).
        if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0)) return 0;
        return follows(i + 1) && follows(i + 2) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        unsigned c1 = byte(i + 1);
        // The same test for four bytes: after F0 anything below 90 would fit in three, and after
        // F4 anything from 90 up would exceed 0x10FFFF.
        if ((c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 >= 0x90)) return 0;
        return follows(i + 1) && follows(i + 2) && follows(i + 3) ? 4 : 0;
    }
    return 0;
}

// A byte that is not UTF-8 as Windows-1252 reads it: Latin-1, but for the letters and marks that code page
// puts at 0x80-0x9F (where Latin-1 has invisible control characters); its five unused bytes are U+FFFD.
std::uint32_t Windows1252(unsigned char byte) {
    static const std::uint16_t high[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                           0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    return byte >= 0x80 && byte <= 0x9F ? high[byte - 0x80] : byte;
}

// The string's control directives (\S\, \X\, \X2\, \X4\, \P?\, \\) decoded to UTF-8. A directive that is
// not well formed is kept as written: a name with a stray backslash is still that name. Bytes above 127 are
// not allowed in a STEP string but common: kept where they are UTF-8, else read as Windows-1252, the code
// page such writers use (*latin1 set).
std::string DecodeString(const std::string& raw, bool* latin1) {
    std::string out;
    std::size_t i = 0;
    while (i < raw.size()) {
        char c = raw[i];
        if (static_cast<unsigned char>(c) >= 0x80) {
            if (std::size_t n = Utf8Length(raw, i)) {
                out.append(raw, i, n);
                i += n;
            } else {
                AppendUtf8(&out, Windows1252(static_cast<unsigned char>(c)));
                *latin1 = true;
                ++i;
            }
            continue;
        }
        if (c != '\\') {
            out.push_back(c);
            ++i;
            continue;
        }
        std::uint32_t v = 0;
        if (raw.compare(i, 2, "\\\\") == 0) {
            out.push_back('\\');
            i += 2;
        } else if (raw.compare(i, 3, "\\S\\") == 0 && i + 3 < raw.size()) {
            AppendUtf8(&out, static_cast<unsigned char>(raw[i + 3]) + 128u);
            i += 4;
        } else if (raw.compare(i, 2, "\\P") == 0 && i + 3 < raw.size() && raw[i + 3] == '\\') {
            i += 4;
        } else if (raw.compare(i, 3, "\\X\\") == 0 && HexDigits(raw, i + 3, 2, &v)) {
            AppendUtf8(&out, v);
            i += 5;
        } else if (raw.compare(i, 4, "\\X2\\") == 0 || raw.compare(i, 4, "\\X4\\") == 0) {
            std::size_t width = raw[i + 2] == '2' ? 4 : 8;
            std::size_t end = raw.find("\\X0\\", i + 4);
            if (end == std::string::npos || (end - i - 4) % width != 0) {
                out.push_back(c);
                ++i;
                continue;
            }
            std::uint32_t pendingHigh = 0;
            for (std::size_t k = i + 4; k < end; k += width) {
                if (!HexDigits(raw, k, width, &v)) v = 0xFFFD;
                if (width == 4 && v >= 0xD800 && v <= 0xDBFF) {
                    pendingHigh = v;
                    continue;
                }
                if (width == 4 && v >= 0xDC00 && v <= 0xDFFF && pendingHigh != 0)
                    v = 0x10000 + ((pendingHigh - 0xD800) << 10) + (v - 0xDC00);
                pendingHigh = 0;
                AppendUtf8(&out, v);
            }
            i = end + 4;
        } else {
            out.push_back(c);
            ++i;
        }
    }
    return out;
}

} // namespace

// The exchange structure's grammar. One reader serves three passes: the whole file checked and its
// instances indexed (values read and dropped), every reference checked against the index, and one
// instance parsed into values when it is asked for.
class StepReader {
public:
    // Keeps a reference to the text, not a copy, so the text has to outlive the reader and stay
    // unchanged: the offsets in the records point into it.
    StepReader(const std::string& text, StepFile* file) : s(text), file(file) {}

    // Told the bytes read now and then while pass one reads the file.
    const StepProgress* progress = nullptr;

    // Pass one: the header, then each instance checked and indexed.
    void File() {
        if (s.compare(0, 3, "\xEF\xBB\xBF") == 0) pos = 3; // a byte order mark, as some exporters write
        Skip();
        Keyword("ISO-10303-21", "the file does not begin with ISO-10303-21; (not a STEP file)");
        Expect(';');
        Skip();
        Keyword("HEADER", "no HEADER section");
        Expect(';');
        while (Skip(), !AtWord("ENDSEC")) {
            if (AtEnd()) Fail("the file ends inside the HEADER section");
            int at = line;
            std::string name = Name();
            Expect('(');
            std::vector<StepValue> args;
            Params(0, &args);
            Expect(';');
            if (name == "FILE_SCHEMA") ReadSchemas(args, at);
        }
        Keyword("ENDSEC", "");
        Expect(';');
        bool anyData = false;
        countLatin1 = true;
        // Exporters write an instance a line: reserved so, the index never grows by doubling at its peak.
        const std::size_t lines = static_cast<std::size_t>(std::count(
                                      s.begin() + static_cast<std::ptrdiff_t>(pos), s.end(), '\n')) +
                                  1;
        file->offsets.reserve(lines);
        file->typeCodes.reserve(lines);
        while (Skip(), AtWord("DATA")) {
            anyData = true;
            Keyword("DATA", "");
            Skip();
            if (Peek() == '(') {
                ++pos;
                Params(0, nullptr);
            }
            Expect(';');
            while (Skip(), !AtWord("ENDSEC")) {
                if (AtEnd()) Fail("the file ends inside the DATA section (truncated?)");
                IndexInstance();
            }
            file->dataEnd = pos;
            Keyword("ENDSEC", "");
            Expect(';');
        }
        countLatin1 = false;
        if (!anyData) Fail(AtEnd() ? "the file ends before its DATA section" : "expected a DATA section");
        Keyword("END-ISO-10303-21", "expected END-ISO-10303-21; after the last section");
        Expect(';');
    }

    // Pass two: the first reference of the instance at index to an instance the file does not have, or 0.
    StepId MissingRef(std::size_t index) {
        // The scan reports no line: the instance's is counted only where the grammar must read it.
        pos = file->offsets[index];
        missing = 0;
        checkRefs = true;
        if (!ScanInstance()) {
            Seek(index);
            StepEntity ignored;
            Instance(&ignored, false);
        }
        checkRefs = false;
        return missing;
    }

    // The instance at index with its values.
    void Parse(std::size_t index, StepEntity* entity) {
        Seek(index);
        Instance(entity, true);
    }

private:
    const std::string& s;
    StepFile* file;
    std::size_t pos = 0;
    int line = 1;
    bool countLatin1 = false;
    bool checkRefs = false;
    StepId missing = 0;
    std::unordered_map<std::string, std::uint16_t> typeIndex;
    // The entity names as written in the text (upper case), for the scan that allocates nothing.
    std::unordered_map<std::string_view, std::uint16_t> writtenTypes;

    // ---- the scan: the common forms of instances and values checked in place, nothing allocated. What
    // it does not take (comments, complex instances, lower-case names, directives in strings, bytes beyond
    // ASCII, numbers that may overflow, every fault) makes it return false, and the instance is read again
    // by the grammar below, which says what is wrong and where. ----

    static bool Digit(char c) { return c >= '0' && c <= '9'; }
    static bool Upper(char c) { return (c >= 'A' && c <= 'Z') || c == '_'; }
    static bool Word(char c) { return Upper(c) || Digit(c); }

    bool ScanBlanks() {
        const char* data = s.data();
        while (pos < s.size()) {
            const char c = data[pos];
            if (c == '\n') {
                ++line;
            } else if (c != ' ' && c != '\r' && c != '\t') {
                return c != '/'; // a comment: the grammar takes it
            }
            ++pos;
        }
        return true;
    }

    // "#id=NAME(...);" with *type the entity's index; false for anything the grammar must take.
    bool ScanInstance(std::uint16_t* type = nullptr, StepId* idOut = nullptr) {
        const char* data = s.data();
        const std::size_t size = s.size();
        std::size_t i = pos + 1; // the '#'
        StepId id = 0;
        const std::size_t digits = i;
        while (i < size && Digit(data[i]) && i - digits < 18)
            id = id * 10 + static_cast<StepId>(data[i++] - '0');
        if (i == digits || i >= size || data[i] != '=') return false;
        ++i;
        const std::size_t name = i;
        while (i < size && Word(data[i]))
            ++i;
        if (i == name || !Upper(data[name]) || i >= size || data[i] != '(') return false;
        if (type != nullptr) {
            auto known = writtenTypes.find(std::string_view(data + name, i - name));
            if (known == writtenTypes.end()) return false; // the grammar names it first
            *type = known->second;
        }
        pos = i + 1;
        if (!ScanParams(0) || !ScanBlanks() || pos >= size || data[pos] != ';') return false;
        ++pos;
        if (idOut != nullptr) *idOut = id;
        return true;
    }

    bool ScanParams(int depth) {
        if (depth > MaxDepth || !ScanBlanks()) return false;
        if (pos < s.size() && s[pos] == ')') {
            ++pos;
            return true;
        }
        for (;;) {
            if (!ScanValue(depth) || !ScanBlanks() || pos >= s.size()) return false;
            const char c = s[pos++];
            if (c == ')') return true;
            if (c != ',') return false;
        }
    }

    bool ScanValue(int depth) {
        if (depth > MaxDepth || !ScanBlanks() || pos >= s.size()) return false; // typed values nest too
        const char* data = s.data();
        const std::size_t size = s.size();
        const char c = data[pos];
        if (c == '$' || c == '*') {
            ++pos;
            return true;
        }
        if (c == '#') {
            const std::size_t begin = ++pos;
            StepId ref = 0;
            while (pos < size && Digit(data[pos]) && pos - begin < 18)
                ref = ref * 10 + static_cast<StepId>(data[pos++] - '0');
            if (pos == begin || (pos < size && Digit(data[pos]))) return false;
            if (checkRefs && missing == 0 && !file->Has(ref)) missing = ref;
            return true;
        }
        if (c == '\'') return ScanString();
        if (c == '(') {
            ++pos;
            return ScanParams(depth + 1);
        }
        if (c == '.') {
            std::size_t i = pos + 1;
            while (i < size && Word(data[i]))
                ++i;
            if (i == pos + 1 || i >= size || data[i] != '.') return false;
            pos = i + 1;
            return true;
        }
        if (c == '"') {
            const void* end = std::memchr(data + pos + 1, '"', size - pos - 1);
            if (end == nullptr) return false;
            pos = static_cast<std::size_t>(static_cast<const char*>(end) - data) + 1;
            return true;
        }
        if (Digit(c) || c == '-' || c == '+') return ScanNumber();
        if (!Upper(c)) return false;
        while (pos < size && Word(data[pos])) // a typed value: NAME(value)
            ++pos;
        if (pos >= size || data[pos] != '(') return false;
        ++pos;
        if (!ScanValue(depth + 1) || !ScanBlanks() || pos >= size || data[pos] != ')') return false;
        ++pos;
        return true;
    }

    bool ScanNumber() {
        const char* data = s.data();
        const std::size_t size = s.size(), begin = pos;
        if (data[pos] == '-' || data[pos] == '+') ++pos;
        const std::size_t mantissa = pos;
        while (pos < size && Digit(data[pos]))
            ++pos;
        if (pos == mantissa) return false;
        if (pos < size && data[pos] == '.') {
            ++pos;
            while (pos < size && Digit(data[pos]))
                ++pos;
        }
        if (pos < size && (data[pos] == 'E' || data[pos] == 'e')) {
            ++pos;
            if (pos < size && (data[pos] == '-' || data[pos] == '+')) ++pos;
            const std::size_t exponent = pos;
            while (pos < size && Digit(data[pos]))
                ++pos;
            if (pos == exponent || pos - exponent > 2) return false; // out of range, perhaps
        }
        return pos - begin < 300; // longer ones may overflow
    }

    // A string of ASCII without directives; its line ends counted.
    bool ScanString() {
        const char* data = s.data();
        const std::size_t size = s.size();
        std::size_t i = pos + 1;
        for (;;) {
            const void* quote = std::memchr(data + i, '\'', size - i);
            if (quote == nullptr) return false;
            const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(quote) - data);
            unsigned char high = 0;
            bool special = false;
            for (std::size_t k = i; k < end; ++k) {
                high |= static_cast<unsigned char>(data[k]);
                special |= data[k] == '\\' || data[k] == '\n';
            }
            if ((high & 0x80) != 0 || special) return false;
            i = end + 1;
            if (i < size && data[i] == '\'') { // a doubled quote
                ++i;
                continue;
            }
            pos = i;
            return true;
        }
    }

    [[noreturn]] void Fail(const std::string& what) { throw Problem{line, what}; }
    [[noreturn]] void FailAt(int at, const std::string& what) { throw Problem{at, what}; }

    void Seek(std::size_t index) {
        pos = file->offsets[index];
        line = file->LineAt(index);
    }

    bool AtEnd() const { return pos >= s.size(); }
    // Yields '\0' at the end, which matches none of the delimiters. Code that has to tell the end
    // from a zero byte in the text asks AtEnd.
    char Peek() const { return pos < s.size() ? s[pos] : '\0'; }

    // Blanks, line ends and /* comments */.
    void Skip() {
        while (pos < s.size()) {
            char c = s[pos];
            if (c == '\n') {
                ++line;
                ++pos;
            } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
                ++pos;
            } else if (c == '/' && pos + 1 < s.size() && s[pos + 1] == '*') {
                int at = line;
                std::size_t end = s.find("*/", pos + 2);
                if (end == std::string::npos) FailAt(at, "a comment is not closed");
                // find jumps over the comment, so its line ends are counted here; otherwise the
                // line numbers after it would be too small.
                for (std::size_t i = pos; i < end; ++i)
                    line += s[i] == '\n';
                pos = end + 2;
            } else {
                break;
            }
        }
    }

    void Expect(char c) {
        Skip();
        if (AtEnd()) Fail(std::string("the file ends where '") + c + "' was expected (truncated?)");
        if (s[pos] != c) Fail(std::string("expected '") + c + "', found " + Found());
        ++pos;
    }

    std::string Found() const {
        if (AtEnd()) return "the end of the file";
        std::size_t n = 0;
        while (pos + n < s.size() && n < 16 && s[pos + n] != '\n' && s[pos + n] != '\r')
            ++n;
        // Control bytes and bytes that are not UTF-8 as \xNN: a message is one readable line of UTF-8.
        std::string shown;
        for (std::size_t i = pos; i < pos + n;) {
            unsigned char c = static_cast<unsigned char>(s[i]);
            std::size_t length = c >= 0x80 ? Utf8Length(s, i) : 1;
            if (c >= 0x80 && length > 0 && i + length <= pos + n) {
                shown.append(s, i, length);
                i += length;
                continue;
            }
            if (c < 0x20 || c == 0x7F || c >= 0x80) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", c);
                shown += hex;
            } else {
                shown.push_back(static_cast<char>(c));
            }
            ++i;
        }
        return "\"" + shown + "\"";
    }

    static bool NameChar(char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
    }

    // Matches whole words only, and in the case given: DATA does not match at "DATABASE" or
    // "DATA-1". The position must not lie beyond the end of the text, since compare throws there.
    bool AtWord(const char* word) const {
        std::size_t n = std::char_traits<char>::length(word);
        return s.compare(pos, n, word) == 0 && (pos + n >= s.size() || !NameChar(s[pos + n]));
    }

    // With an empty problem the message is built from the word and what stands in its place.
    void Keyword(const char* word, const std::string& problem) {
        Skip();
        if (!AtWord(word))
            Fail(problem.empty() ? std::string("expected ") + word + ", found " + Found() : problem);
        pos += std::char_traits<char>::length(word);
    }

    std::string Name() {
        std::string name;
        NameInto(&name);
        return name;
    }

    // The name into *name, whose room is used again.
    void NameInto(std::string* name) {
        Skip();
        std::size_t begin = pos;
        if (!std::isalpha(static_cast<unsigned char>(Peek())) && Peek() != '_')
            Fail("expected an entity name, found " + Found());
        while (pos < s.size() && (std::isalnum(static_cast<unsigned char>(s[pos])) || s[pos] == '_'))
            ++pos;
        name->assign(s, begin, pos - begin);
        for (char& c : *name)
            c = AsciiUpper(c);
    }

    StepId Id() {
        std::size_t begin = pos;
        StepId id = 0;
        while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos]))) {
            // Checked before the multiplication: with id at most (UINT64_MAX - 9) / 10, id * 10 +
            // 9 still fits, so the number cannot wrap around to that of another instance.
            if (id > (UINT64_MAX - 9) / 10) Fail("an instance number is too large");
            id = id * 10 + static_cast<StepId>(s[pos] - '0');
            ++pos;
        }
        if (pos == begin) Fail("expected an instance number after '#', found " + Found());
        return id;
    }

    void IndexInstance() {
        if (Peek() != '#') Fail("expected an instance \"#id=...\", found " + Found());
        if (pos > UINT32_MAX) Fail("the file is larger than 4 GiB, which is not read");
        const auto offset = static_cast<std::uint32_t>(pos);
        std::uint16_t type = 0;
        const int recordLine = line;
        if (file->offsets.size() % StepFile::LineStride == 0)
            file->lineMarks.push_back(static_cast<std::uint32_t>(line));
        StepId id = 0;
        if (!ScanInstance(&type, &id)) {
            pos = offset;
            line = recordLine;
            StepEntity entity;
            Instance(&entity, false);
            auto [it, added] = typeIndex.emplace(entity.type, static_cast<std::uint16_t>(file->types.size()));
            if (added) {
                if (file->types.size() >= UINT16_MAX) Fail("the file names more than 65535 entities");
                file->types.push_back(entity.type);
                WriteTypeAsWritten(offset, entity.type, it->second);
            }
            type = it->second;
            id = entity.id;
        }
        file->offsets.push_back(offset);
        file->typeCodes.push_back(type);
        file->largestId = std::max(file->largestId, id);
        if (progress != nullptr && *progress && (file->offsets.size() & 0x3FFF) == 0 &&
            !(*progress)("reading", pos, s.size()))
            throw Stopped{};
    }

    // The entity name as the text writes it at the instance (when it is written in upper case), for the
    // scan to find.
    void WriteTypeAsWritten(std::size_t offset, const std::string& type, std::uint16_t index) {
        const std::size_t at = s.find('=', offset);
        if (at == std::string::npos || s.compare(at + 1, type.size(), type) != 0) return;
        writtenTypes.emplace(std::string_view(s.data() + at + 1, type.size()), index);
    }

    // One instance "#id=NAME(...);" or "#id=(A(...)B(...));"; its values only where keep is set.
    void Instance(StepEntity* entity, bool keep) {
        ++pos; // the '#'
        entity->id = Id();
        entity->line = line;
        Expect('=');
        Skip();
        if (Peek() == '(') { // a complex instance
            ++pos;
            while (Skip(), Peek() != ')') {
                if (AtEnd())
                    Fail("the file ends inside instance #" + std::to_string(entity->id) + " (truncated?)");
                StepValue part;
                part.kind = StepValue::Kind::Part;
                part.text = Name();
                Expect('(');
                Params(1, keep ? &part.items : nullptr);
                if (keep) entity->args.push_back(std::move(part));
            }
            ++pos;
        } else {
            NameInto(&entity->type);
            Expect('(');
            Params(0, keep ? &entity->args : nullptr);
        }
        Expect(';');
    }

    // The values up to and including the closing parenthesis, into *values unless it is null.
    void Params(int depth, std::vector<StepValue>* values) {
        if (depth > MaxDepth) Fail("lists nested more than " + std::to_string(MaxDepth) + " deep");
        Skip();
        if (Peek() == ')') {
            ++pos;
            return;
        }
        // Room for all the values at once: growing by doubling would move them again and again, and room
        // for a usual number would be wasted on the many instances of one value.
        if (values != nullptr) values->reserve(values->size() + ValuesAhead());
        for (;;) {
            if (values != nullptr) {
                values->emplace_back();
                Value(depth, &values->back());
            } else {
                Value(depth, nullptr);
            }
            Skip();
            if (AtEnd()) Fail("the file ends inside a parameter list (truncated?)");
            if (s[pos] == ',') {
                ++pos;
                continue;
            }
            if (s[pos] == ')') {
                ++pos;
                return;
            }
            Fail("expected ',' or ')' in a parameter list, found " + Found());
        }
    }

    // How many values the list that begins here holds (its commas outside strings, comments and inner
    // lists, and one): only room to make, counted no further than the instance's end.
    std::size_t ValuesAhead() const {
        std::size_t commas = 0;
        int inner = 0;
        for (std::size_t i = pos; i < s.size(); ++i) {
            const char c = s[i];
            if (c == '\'' || c == '"') {
                const std::size_t end = s.find(c, i + 1);
                if (end == std::string::npos) break;
                i = end; // a doubled quote closes and opens again
            } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
                const std::size_t end = s.find("*/", i + 2);
                if (end == std::string::npos) break;
                i = end + 1;
            } else if (c == ';') {
                break;
            } else if (c == '(') {
                ++inner;
            } else if (c == ')') {
                if (inner-- == 0) break;
            } else if (c == ',' && inner == 0) {
                ++commas;
            }
        }
        return commas + 1;
    }

    // Reads one value, chosen by its first character. With v null the value goes to a scratch
    // object: the syntax is checked in full, but texts and lists are mostly not stored, which
    // keeps the checking passes cheap.
    void Value(int depth, StepValue* v) {
        Skip();
        StepValue scratch;
        if (v == nullptr) v = &scratch;
        if (AtEnd()) Fail("the file ends where a value was expected (truncated?)");
        char c = s[pos];
        // Leaves v as it was constructed, so the default kind of StepValue is what represents an
        // unset value.
        if (c == '$') {
            ++pos;
        } else if (c == '*') {
            ++pos;
            v->kind = StepValue::Kind::Derived;
        } else if (c == '#') {
            ++pos;
            v->kind = StepValue::Kind::Ref;
            v->ref = Id();
            // Keeps the first missing number and goes on reading, so that a later one does not
            // replace it.
            if (checkRefs && missing == 0 && !file->Has(v->ref)) missing = v->ref;
        } else if (c == '\'') {
            v->kind = StepValue::Kind::Text;
            String(v == &scratch ? nullptr : &v->text);
        } else if (c == '"') {
            v->kind = StepValue::Kind::Binary;
            std::size_t end = s.find('"', pos + 1);
            if (end == std::string::npos) Fail("a binary value is not closed");
            if (v != &scratch) v->text = s.substr(pos + 1, end - pos - 1);
            pos = end + 1;
        } else if (c == '.') {
            std::size_t end = pos + 1;
            while (end < s.size() && (std::isalnum(static_cast<unsigned char>(s[end])) || s[end] == '_'))
                ++end;
            // Needs a closing dot and at least one character between the dots: .T. is stored as T,
            // while ".." is refused.
            if (end >= s.size() || s[end] != '.' || end == pos + 1)
                Fail("a malformed enumeration value " + Found());
            v->kind = StepValue::Kind::Enum;
            if (v != &scratch) v->text = s.substr(pos + 1, end - pos - 1);
            pos = end + 1;
        } else if (c == '(') {
            ++pos;
            v->kind = StepValue::Kind::List;
            Params(depth + 1, v == &scratch ? nullptr : &v->items);
        } else if (c == '+' || c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
            Number(v);
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            v->kind = StepValue::Kind::Typed;
            // The name is stored even in the scratch value, because the message below uses it.
            v->text = Name();
            Expect('(');
            // A typed value holds exactly one value: counted here even where it is not kept.
            std::vector<StepValue> items;
            Params(depth + 1, &items);
            if (items.size() != 1) Fail("the typed value " + v->text + "(...) must hold one value");
            if (v != &scratch) v->items = std::move(items);
        } else {
            Fail("expected a value, found " + Found());
        }
    }

    // Finds the extent of the number by hand and lets strtod convert it. "1." and "1.5E-3" are
    // Real, "12" is Integer. A sign alone or an exponent without digits is refused.
    void Number(StepValue* v) {
        std::size_t begin = pos;
        if (s[pos] == '+' || s[pos] == '-') ++pos;
        bool real = false, digits = false;
        while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos])))
            ++pos, digits = true;
        if (Peek() == '.') {
            real = true;
            ++pos;
            while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos])))
                ++pos, digits = true;
        }
        if (digits && (Peek() == 'E' || Peek() == 'e')) {
            real = true;
            ++pos;
            if (Peek() == '+' || Peek() == '-') ++pos;
            std::size_t exponent = pos;
            while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos])))
                ++pos;
            // Reuses the digits flag, so "1.E" ends in the same failure as a number with no
            // digits.
            if (pos == exponent) digits = false;
        }
        if (!digits) {
            // Going back to the start makes the message quote the number itself and not what
            // follows it.
            pos = begin;
            Fail("a malformed number " + Found());
        }
        // strtod reads the C locale's way only when the process's locale is "C", which it is: the host never
        // sets one. The digits are copied so that strtod stops where the number ends.
        char digitsText[64];
        std::size_t length = pos - begin;
        std::string longText;
        const char* text = digitsText;
        // Strictly less, to leave room for the terminating zero: up to 63 characters use the stack
        // buffer, longer ones a string.
        if (length < sizeof digitsText) {
            std::memcpy(digitsText, s.data() + begin, length);
            digitsText[length] = '\0';
        } else {
            longText = s.substr(begin, length);
            text = longText.c_str();
        }
        v->kind = real ? StepValue::Kind::Real : StepValue::Kind::Integer;
        v->number = std::strtod(text, nullptr);
        // A literal such as 1E999 overflows to infinity in strtod and is refused here, so the
        // values kept are finite.
        if (!std::isfinite(v->number)) {
            pos = begin;
            Fail("a number out of range " + Found());
        }
    }

    // A string literal, decoded into *out unless it is null (then only checked).
    void String(std::string* out) {
        int at = line;
        ++pos; // the opening quote
        std::string raw;
        bool plain = true; // no quote doubled, no directive, nothing beyond ASCII
        std::size_t begin = pos;
        for (;;) {
            if (pos >= s.size()) FailAt(at, "a string is not closed (truncated?)");
            char c = s[pos++];
            if (c == '\n') ++line;
            if (c == '\'') {
                // Two quotes in a row are one quote inside the string, so only a single one ends
                // it.
                if (pos < s.size() && s[pos] == '\'') {
                    plain = false;
                    ++pos;
                    continue;
                }
                break;
            }
            if (c == '\\' || static_cast<unsigned char>(c) >= 0x80) plain = false;
        }
        if (plain) {
            // A plain string is copied straight from the text; pos is already behind the closing
            // quote, hence the -1.
            if (out != nullptr) out->assign(s, begin, pos - 1 - begin);
            return;
        }
        // Stops before the closing quote at pos - 1. The quotes are undoubled before the
        // directives are decoded: 'It''s' gives It's.
        for (std::size_t i = begin; i + 1 < pos; ++i) {
            raw.push_back(s[i]);
            if (s[i] == '\'') ++i; // a doubled quote is one
        }
        bool latin1 = false;
        // Decoded even when out is null, because pass one needs to know whether Latin-1 bytes
        // occur.
        std::string decoded = DecodeString(raw, &latin1);
        // The counter is raised for each such string, but the line is stored only when it was 0
        // before, so it names the first one.
        if (latin1 && countLatin1 && file->latin1Strings++ == 0) file->firstLatin1Line = at;
        if (out != nullptr) *out = std::move(decoded);
    }

    // Adds the schema names in upper case to file->schemas. An empty list is accepted and adds
    // nothing.
    void ReadSchemas(const std::vector<StepValue>& args, int at) {
        if (args.empty() || args[0].kind != StepValue::Kind::List)
            FailAt(at, "FILE_SCHEMA holds no list of schemas");
        for (const StepValue& schema : args[0].items) {
            if (schema.kind != StepValue::Kind::Text)
                FailAt(at, "FILE_SCHEMA names a schema by something not a text");
            std::string name = schema.text;
            for (char& c : name)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            file->schemas.push_back(name);
        }
    }
};

StepId StepFile::IdAt(std::size_t index) const {
    StepId id = 0;
    for (std::size_t i = offsets[index] + 1; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        id = id * 10 + static_cast<StepId>(text[i] - '0');
    return id;
}

int StepFile::LineAt(std::size_t index) const {
    const std::size_t mark = index / LineStride;
    const auto from = text.begin() + offsets[mark * LineStride], to = text.begin() + offsets[index];
    return static_cast<int>(lineMarks[mark]) + static_cast<int>(std::count(from, to, '\n'));
}

std::uint32_t StepFile::IndexOf(StepId id) const {
    // ParseStep fills just one of the two tables. While both are still empty, every number yields
    // NoIndex.
    if (!dense.empty() || sparse.empty()) return id < dense.size() ? dense[id] : NoIndex;
    // Record indices start at 0, so the pair (id, 0) sorts no later than the entry for id, and
    // lower_bound lands on that entry if there is one.
    auto it = std::lower_bound(sparse.begin(), sparse.end(), std::make_pair(id, std::uint32_t{0}));
    return it != sparse.end() && it->first == id ? it->second : NoIndex;
}

const StepEntity* StepFile::At(std::size_t index) const {
    StepId id = IdAt(index);
    auto known = parsed.find(id);
    if (known != parsed.end()) return &known->second;
    // An instance dropped earlier lends its room (its entry, its name, its values' array) to this one.
    Parsed::node_type node;
    StepEntity* entity = nullptr;
    if (!spare.empty()) {
        node = std::move(spare.back());
        spare.pop_back();
        node.key() = id;
        entity = &node.mapped();
        entity->type.clear();
        entity->args.clear();
    } else {
        entity = &parsed.try_emplace(id).first->second;
    }
    try {
        StepReader(text, const_cast<StepFile*>(this)).Parse(index, entity);
    } catch (const Problem&) {
        if (node.empty()) parsed.erase(id);
        return nullptr; // read once already, so it cannot happen
    }
    return node.empty() ? entity : &parsed.insert(std::move(node)).position->second;
}

void StepFile::ForgetParsed() const {
    while (!parsed.empty() && spare.size() < SpareKept)
        spare.push_back(parsed.extract(parsed.begin()));
    parsed.clear();
}

const StepEntity* StepFile::Find(StepId id) const {
    std::uint32_t index = IndexOf(id);
    return index == NoIndex ? nullptr : At(index);
}

std::string StepFile::Where(const StepEntity& entity) const {
    return fileName + ":" + std::to_string(entity.line) + " (#" + std::to_string(entity.id) + ")";
}

bool ParseStep(std::string text, const std::string& fileName, StepFile* file, std::string* error,
               DanglingRefs dangling, const StepProgress& progress) {
    *file = StepFile{};
    file->fileName = fileName;
    file->text = std::move(text);
    auto refuse = [&](const std::string& message) {
        *error = message;
        *file = StepFile{};
        return false;
    };
    try {
        StepReader reader(file->text, file);
        reader.progress = &progress;
        reader.File();
    } catch (const Problem& problem) {
        return refuse(fileName + ":" + std::to_string(problem.line) + ": " + problem.what);
    } catch (const Stopped&) {
        return refuse(fileName + ": stopped");
    }
    // The index by number: dense where the numbers nearly fill their range, as exporters write them, made
    // in place (no pairs to sort, which would take more than the index itself at its peak).
    std::size_t count = file->offsets.size();
    auto twice = [&](std::size_t second, std::size_t first) {
        return refuse(fileName + ":" + std::to_string(file->LineAt(second)) + ": instance #" +
                      std::to_string(file->IdAt(second)) + " is defined twice (first on line " +
                      std::to_string(file->LineAt(first)) + ")");
    };
    if (file->largestId < 4 * static_cast<StepId>(count) + 1024) {
        file->dense.assign(static_cast<std::size_t>(file->largestId) + 1, StepFile::NoIndex);
        for (std::size_t i = 0; i < count; ++i) {
            std::uint32_t& at = file->dense[file->IdAt(i)];
            if (at != StepFile::NoIndex) return twice(i, at);
            at = static_cast<std::uint32_t>(i);
        }
    } else {
        std::vector<std::pair<StepId, std::uint32_t>> byId(count);
        for (std::size_t i = 0; i < count; ++i)
            byId[i] = {file->IdAt(i), static_cast<std::uint32_t>(i)};
        std::sort(byId.begin(), byId.end());
        std::size_t second = count; // the second of a pair defined twice that comes first in the file
        for (std::size_t i = 1; i < count; ++i)
            if (byId[i].first == byId[i - 1].first &&
                (second == count || byId[i].second < byId[second].second))
                second = i;
        if (second != count) return twice(byId[second].second, byId[second - 1].second);
        file->sparse = std::move(byId);
    }
    StepReader refs(file->text, file);
    for (std::size_t i = 0; i < count; ++i) {
        if (progress && (i & 0x3FFF) == 0 && !progress("references", i, count))
            return refuse(fileName + ": stopped");
        StepId missing = 0;
        try {
            missing = refs.MissingRef(i);
        } catch (const Problem& problem) {
            return refuse(fileName + ":" + std::to_string(problem.line) + ": " + problem.what);
        }
        if (missing != 0 && dangling == DanglingRefs::Keep)
            file->dangling.push_back({i, missing});
        else if (missing != 0)
            return refuse(fileName + ":" + std::to_string(file->LineAt(i)) + " (#" +
                          std::to_string(file->IdAt(i)) + "): refers to #" + std::to_string(missing) +
                          ", which the file does not have");
    }
    return true;
}

bool ReadWholeFile(const std::string& path, std::string* text) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) return false;
    text->clear();
    char buffer[1 << 16];
    bool ok = true;
    if (std::fseek(in, 0, SEEK_END) == 0) {
        long size = std::ftell(in);
        std::fseek(in, 0, SEEK_SET);
        if (size > 0) {
            // Read straight into the text, not through a buffer: the bytes are copied once.
            text->resize(static_cast<std::size_t>(size));
            text->resize(std::fread(text->data(), 1, text->size(), in));
            if (std::ferror(in)) ok = false;
        }
    }
    for (; ok;) {
        std::size_t n = std::fread(buffer, 1, sizeof buffer, in);
        text->append(buffer, n);
        if (n < sizeof buffer) {
            ok = !std::ferror(in);
            break;
        }
    }
    std::fclose(in);
    return ok;
}

// If the file cannot be read, *file keeps its former content; if parsing fails, ParseStep leaves
// it empty.
bool ReadStepFile(const std::string& path, StepFile* file, std::string* error) {
    std::string text;
    if (!ReadWholeFile(path, &text)) {
        *error = path + ": cannot read the file";
        return false;
    }
    return ParseStep(std::move(text), path, file, error);
}

} // namespace Headless::Ifc
