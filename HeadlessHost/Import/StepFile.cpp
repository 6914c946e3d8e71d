// StepFile.cpp - the STEP exchange structure reader: header, data sections, instances, parameter values.
//
// The parser throws its own Problem internally and turns it into "file:line: problem" at the entry points;
// nothing leaves this file as an exception.
#include "StepFile.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace Headless::Ifc {

namespace {

constexpr int MaxDepth = 64; // lists in lists: real files nest three or four deep

struct Problem {
    int line;
    std::string what;
};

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
    auto byte = [&](std::size_t k) { return k < raw.size() ? static_cast<unsigned char>(raw[k]) : 0u; };
    unsigned c = byte(i);
    auto follows = [&](std::size_t k) { return (byte(k) & 0xC0u) == 0x80u; };
    if (c >= 0xC2 && c <= 0xDF) return follows(i + 1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        unsigned c1 = byte(i + 1);
        if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0)) return 0;
        return follows(i + 1) && follows(i + 2) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        unsigned c1 = byte(i + 1);
        if ((c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 >= 0x90)) return 0;
        return follows(i + 1) && follows(i + 2) && follows(i + 3) ? 4 : 0;
    }
    return 0;
}

// The string's control directives (\S\, \X\, \X2\, \X4\, \P?\, \\) decoded to UTF-8. A directive that is
// not well formed is kept as written: a name with a stray backslash is still that name. Bytes above 127 are
// not allowed in a STEP string but common: kept where they are UTF-8, else read as Latin-1 (*latin1 set).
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
                AppendUtf8(&out, static_cast<unsigned char>(c));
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

class Parser {
public:
    Parser(const std::string& text, StepFile* file) : s(text), file(file) {}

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
            std::vector<StepValue> args = Params(0);
            Expect(';');
            if (name == "FILE_SCHEMA") ReadSchemas(args, at);
        }
        Keyword("ENDSEC", "");
        Expect(';');
        bool anyData = false;
        while (Skip(), AtWord("DATA")) {
            anyData = true;
            Keyword("DATA", "");
            Skip();
            if (Peek() == '(') {
                ++pos;
                Params(0);
            }
            Expect(';');
            while (Skip(), !AtWord("ENDSEC")) {
                if (AtEnd()) Fail("the file ends inside the DATA section (truncated?)");
                Instance();
            }
            file->dataEnd = pos;
            Keyword("ENDSEC", "");
            Expect(';');
        }
        if (!anyData) Fail(AtEnd() ? "the file ends before its DATA section" : "expected a DATA section");
        Keyword("END-ISO-10303-21", "expected END-ISO-10303-21; after the last section");
        Expect(';');
    }

private:
    const std::string& s;
    StepFile* file;
    std::size_t pos = 0;
    int line = 1;

    [[noreturn]] void Fail(const std::string& what) { throw Problem{line, what}; }
    [[noreturn]] void FailAt(int at, const std::string& what) { throw Problem{at, what}; }

    bool AtEnd() const { return pos >= s.size(); }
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
        return "\"" + s.substr(pos, n) + "\"";
    }

    static bool NameChar(char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
    }

    bool AtWord(const char* word) const {
        std::size_t n = std::char_traits<char>::length(word);
        return s.compare(pos, n, word) == 0 && (pos + n >= s.size() || !NameChar(s[pos + n]));
    }

    void Keyword(const char* word, const std::string& problem) {
        Skip();
        if (!AtWord(word))
            Fail(problem.empty() ? std::string("expected ") + word + ", found " + Found() : problem);
        pos += std::char_traits<char>::length(word);
    }

    std::string Name() {
        Skip();
        std::size_t begin = pos;
        if (!std::isalpha(static_cast<unsigned char>(Peek())) && Peek() != '_')
            Fail("expected an entity name, found " + Found());
        while (pos < s.size() && (std::isalnum(static_cast<unsigned char>(s[pos])) || s[pos] == '_'))
            ++pos;
        std::string name = s.substr(begin, pos - begin);
        for (char& c : name)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return name;
    }

    StepId Id() {
        std::size_t begin = pos;
        StepId id = 0;
        while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos]))) {
            if (id > (UINT64_MAX - 9) / 10) Fail("an instance number is too large");
            id = id * 10 + static_cast<StepId>(s[pos] - '0');
            ++pos;
        }
        if (pos == begin) Fail("expected an instance number after '#', found " + Found());
        return id;
    }

    void Instance() {
        int at = line;
        if (Peek() != '#') Fail("expected an instance \"#id=...\", found " + Found());
        ++pos;
        StepEntity entity;
        entity.id = Id();
        entity.line = at;
        Expect('=');
        Skip();
        if (Peek() == '(') { // a complex instance: (A(...)B(...))
            ++pos;
            while (Skip(), Peek() != ')') {
                if (AtEnd())
                    Fail("the file ends inside instance #" + std::to_string(entity.id) + " (truncated?)");
                StepValue part;
                part.kind = StepValue::Kind::Part;
                part.text = Name();
                Expect('(');
                part.items = Params(1);
                entity.args.push_back(std::move(part));
            }
            ++pos;
        } else {
            entity.type = Name();
            Expect('(');
            entity.args = Params(0);
        }
        Expect(';');
        StepId id = entity.id;
        auto [it, added] = file->entities.emplace(id, std::move(entity));
        if (!added)
            FailAt(at, "instance #" + std::to_string(id) + " is defined twice (first on line " +
                           std::to_string(it->second.line) + ")");
        file->order.push_back(id);
        file->largestId = std::max(file->largestId, id);
    }

    // The values up to and including the closing parenthesis.
    std::vector<StepValue> Params(int depth) {
        if (depth > MaxDepth) Fail("lists nested more than " + std::to_string(MaxDepth) + " deep");
        std::vector<StepValue> values;
        Skip();
        if (Peek() == ')') {
            ++pos;
            return values;
        }
        for (;;) {
            values.push_back(Value(depth));
            Skip();
            if (AtEnd()) Fail("the file ends inside a parameter list (truncated?)");
            if (s[pos] == ',') {
                ++pos;
                continue;
            }
            if (s[pos] == ')') {
                ++pos;
                return values;
            }
            Fail("expected ',' or ')' in a parameter list, found " + Found());
        }
    }

    StepValue Value(int depth) {
        Skip();
        StepValue v;
        if (AtEnd()) Fail("the file ends where a value was expected (truncated?)");
        char c = s[pos];
        if (c == '$') {
            ++pos;
        } else if (c == '*') {
            ++pos;
            v.kind = StepValue::Kind::Derived;
        } else if (c == '#') {
            ++pos;
            v.kind = StepValue::Kind::Ref;
            v.ref = Id();
        } else if (c == '\'') {
            v.kind = StepValue::Kind::Text;
            v.text = String();
        } else if (c == '"') {
            v.kind = StepValue::Kind::Binary;
            std::size_t end = s.find('"', pos + 1);
            if (end == std::string::npos) Fail("a binary value is not closed");
            v.text = s.substr(pos + 1, end - pos - 1);
            pos = end + 1;
        } else if (c == '.') {
            std::size_t end = pos + 1;
            while (end < s.size() && (std::isalnum(static_cast<unsigned char>(s[end])) || s[end] == '_'))
                ++end;
            if (end >= s.size() || s[end] != '.' || end == pos + 1)
                Fail("a malformed enumeration value " + Found());
            v.kind = StepValue::Kind::Enum;
            v.text = s.substr(pos + 1, end - pos - 1);
            pos = end + 1;
        } else if (c == '(') {
            ++pos;
            v.kind = StepValue::Kind::List;
            v.items = Params(depth + 1);
        } else if (c == '+' || c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
            Number(&v);
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            v.kind = StepValue::Kind::Typed;
            v.text = Name();
            Expect('(');
            v.items = Params(depth + 1);
            if (v.items.size() != 1) Fail("the typed value " + v.text + "(...) must hold one value");
        } else {
            Fail("expected a value, found " + Found());
        }
        return v;
    }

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
            if (pos == exponent) digits = false;
        }
        if (!digits) {
            pos = begin;
            Fail("a malformed number " + Found());
        }
        // strtod reads the C locale's way only when the process's locale is "C", which it is: the host never
        // sets one. The text is copied so that strtod stops where the number ends.
        std::string text = s.substr(begin, pos - begin);
        v->kind = real ? StepValue::Kind::Real : StepValue::Kind::Integer;
        v->number = std::strtod(text.c_str(), nullptr);
        if (!std::isfinite(v->number)) {
            pos = begin;
            Fail("a number out of range " + Found());
        }
    }

    std::string String() {
        int at = line;
        ++pos; // the opening quote
        std::string raw;
        for (;;) {
            if (pos >= s.size()) FailAt(at, "a string is not closed (truncated?)");
            char c = s[pos++];
            if (c == '\n') ++line;
            if (c == '\'') {
                if (pos < s.size() && s[pos] == '\'') {
                    raw.push_back('\'');
                    ++pos;
                    continue;
                }
                break;
            }
            raw.push_back(c);
        }
        bool latin1 = false;
        std::string decoded = DecodeString(raw, &latin1);
        if (latin1 && file->latin1Strings++ == 0) file->firstLatin1Line = at;
        return decoded;
    }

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

// The first reference in v (depth first) to an instance the file does not have; 0 when there is none.
StepId MissingRef(const StepFile& file, const StepValue& v) {
    if (v.kind == StepValue::Kind::Ref) return file.entities.count(v.ref) ? 0 : v.ref;
    for (const StepValue& item : v.items)
        if (StepId missing = MissingRef(file, item)) return missing;
    return 0;
}

} // namespace

const StepEntity* StepFile::Find(StepId id) const {
    auto it = entities.find(id);
    return it == entities.end() ? nullptr : &it->second;
}

std::string StepFile::Where(const StepEntity& entity) const {
    return fileName + ":" + std::to_string(entity.line) + " (#" + std::to_string(entity.id) + ")";
}

bool ParseStep(const std::string& text, const std::string& fileName, StepFile* file, std::string* error) {
    *file = StepFile{};
    file->fileName = fileName;
    try {
        Parser(text, file).File();
    } catch (const Problem& problem) {
        *error = fileName + ":" + std::to_string(problem.line) + ": " + problem.what;
        *file = StepFile{};
        return false;
    }
    for (StepId id : file->order) {
        const StepEntity& entity = file->entities.at(id);
        for (const StepValue& arg : entity.args)
            if (StepId missing = MissingRef(*file, arg)) {
                *error = file->Where(entity) + ": refers to #" + std::to_string(missing) +
                         ", which the file does not have";
                *file = StepFile{};
                return false;
            }
    }
    return true;
}

bool ReadStepFile(const std::string& path, StepFile* file, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = path + ": cannot read the file";
        return false;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    return ParseStep(buffer.str(), path, file, error);
}

} // namespace Headless::Ifc
