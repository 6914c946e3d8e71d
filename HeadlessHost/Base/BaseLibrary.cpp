// BaseLibrary.cpp - the host base library: UniString, Guid, text helpers, byte order and debug output.
#include "APIdefs.hpp"
#include "DebugOutput.hpp"
#include "GSRoot.hpp"
#include "Guid.hpp"
#include "TextFormat.hpp"
#include "UniString.hpp"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// UTF-8 to UTF-16. Malformed sequences become U+FFFD, so a text never loses its length silently.
std::u16string DecodeUtf8(const char* text, std::size_t length) {
    std::u16string out;
    // One unit per byte is the most that can come out: a four-byte sequence gives two units, and a
    // malformed byte gives one.
    out.reserve(length);
    // Read as unsigned, because a plain char may be signed and bytes from 0x80 up would then be
    // negative and pass the test for ASCII.
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    std::size_t i = 0;
    while (i < length) {
        unsigned char c = s[i];
        char32_t cp = 0;
        int more = 0;
        // The lead byte tells how many bytes follow and holds the top bits. E2 82 AC has more = 2
        // and starts with 2; adding six bits twice gives 0x82 and then 0x20AC. A continuation byte
        // with no lead, or a byte from F8 up, falls to the last branch.
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            more = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            more = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            more = 3;
        } else {
            out.push_back(u'\uFFFD');
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; k <= more; ++k) {
            // The length is tested before the byte is read, so a sequence cut off at the end of
            // the text counts as malformed and nothing past the end is touched.
            if (i + k >= length || (s[i + k] & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Overlong forms (C0 80 for a NUL), encoded surrogates and code points past U+10FFFF are as
        // malformed as a broken sequence: none may reach a text as a NUL, a lone surrogate or garbage.
        static constexpr char32_t Least[] = {0, 0x80, 0x800, 0x10000};
        // Least is indexed by the number of following bytes and holds the smallest code point that
        // needs them. E0 80 AF decodes to 0x2F, which is below Least[2] = 0x800, and is refused.
        if (ok && (cp < Least[more] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)) ok = false;
        if (!ok) {
            out.push_back(u'\uFFFD');
            // Only the lead byte is passed over, so decoding picks up again at the next byte and a
            // good character after a broken one is kept: E2 82 41 gives U+FFFD twice, then "A".
            ++i;
            continue;
        }
        i += more + 1;
        // Code points above 0xFFFF need a surrogate pair. U+1F600 less 0x10000 is 0xF600; its top
        // ten bits, 0x3D, give D83D and its low ten bits, 0x200, give DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string EncodeUtf8(const std::u16string& text) {
    std::string out;
    // Exact for ASCII only; other text needs more bytes and the string grows as it goes.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        // A high surrogate counts only with a low one right after it, and the length test keeps
        // the look ahead inside the text. Either half alone falls to the next branch.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // The reverse of the split in DecodeUtf8: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // 0x1F600. The low half is then skipped so that it is not taken for a lone one.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        // The limits are those of Least in DecodeUtf8, so each code point gets its shortest form
        // and decodes again. Every byte after the first carries six bits under the mark 0x80.
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

// One printf conversion: its text from % to the conversion letter, and what it takes from the arguments.
struct Conversion {
    // Given to snprintf unchanged, length letters and stars included, so the argument type that
    // FormatText picks has to agree with it.
    std::string text;
    bool widthArg = false;     // *: the width comes from the arguments
    bool precisionArg = false; // .*: the precision too
    int longs = 0;             // l, ll
    bool size = false;         // z
    char letter = '\0';
};

// Reads the conversion that starts at the % under *p and moves *p past it; false for one we do not know
// (*p then stands after what was read).
bool ReadConversion(const char** p, Conversion* c) {
    const char* start = (*p)++;
    auto skip = [&](const char* set) {
        // strchr also finds the terminating NUL of the set, so without the first test the scan
        // would run past the end of the format.
        while (**p != '\0' && std::strchr(set, **p) != nullptr)
            ++*p;
    };
    skip("-+ 0#");
    if (**p == '*') c->widthArg = true, ++*p;
    skip("0123456789");
    if (**p == '.') {
        ++*p;
        if (**p == '*') c->precisionArg = true, ++*p;
        skip("0123456789");
    }
    // An h is passed over but stays in the text. It needs no note, since a short argument arrives
    // promoted to int anyway.
    for (; **p == 'l' || **p == 'h' || **p == 'z'; ++*p) {
        if (**p == 'l') ++c->longs;
        if (**p == 'z') c->size = true;
    }
    c->letter = **p;
    // The NUL is tested apart for the same reason as in skip. On failure *p stays on the unknown
    // letter, so for "%5q" the caller copies "%5" and then meets "q" as ordinary text.
    if (c->letter == '\0' || std::strchr("diuxXscfgeFGEp", c->letter) == nullptr) return false;
    ++*p;
    c->text.assign(start, *p);
    return true;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
// snprintf of one conversion with its width and precision where it takes them; n: the room in out.
template <class T>
int PrintOne(char* out, std::size_t n, const Conversion& c, int width, int precision, T value) {
    // The stars take their values in the order C lays down, width before precision. The return
    // value is the full length needed, even when out is too small, and AppendConverted relies on
    // that.
    const char* f = c.text.c_str();
    if (c.widthArg && c.precisionArg) return std::snprintf(out, n, f, width, precision, value);
    if (c.widthArg) return std::snprintf(out, n, f, width, value);
    if (c.precisionArg) return std::snprintf(out, n, f, precision, value);
    return std::snprintf(out, n, f, value);
}
#pragma GCC diagnostic pop

// Prints into a small buffer first and a second time into a string of the right size only if the
// result did not fit. 127 characters still fit, as the terminator takes the last place.
template <class T>
void AppendConverted(std::string* out, const Conversion& c, int width, int precision, T value) {
    char small[128];
    int n = PrintOne(small, sizeof small, c, width, precision, value);
    if (n < 0) return;
    if (static_cast<std::size_t>(n) < sizeof small) {
        out->append(small, static_cast<std::size_t>(n));
        return;
    }
    // One byte more than the text, for the terminator snprintf writes; the resize after printing
    // takes it off again.
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    PrintOne(big.data(), big.size(), c, width, precision, value);
    big.resize(static_cast<std::size_t>(n));
    *out += big;
}

// printf-style formatting of 8-bit text. Each conversion is handed to snprintf on its own, so flags and
// widths behave as the C library's; a conversion we do not know is copied as it stands.
std::string FormatText(const char* format, va_list args) {
    std::string out;
    if (format == nullptr) return out;
    const char* p = format;
    while (*p != '\0') {
        if (*p != '%') {
            out.push_back(*p++);
            continue;
        }
        if (p[1] == '%') {
            out.push_back('%');
            p += 2;
            continue;
        }
        const char* start = p;
        Conversion c;
        if (!ReadConversion(&p, &c)) {
            // An unknown conversion takes nothing from the arguments, so the next known one reads
            // from where the last known one stopped.
            out.append(start, p);
            continue;
        }
        // The order of these reads is fixed: width, precision, then the value. A swap would shift
        // every argument that follows.
        int width = c.widthArg ? va_arg(args, int) : 0;
        int precision = c.precisionArg ? va_arg(args, int) : 0;
        auto emit = [&](auto value) { AppendConverted(&out, c, width, precision, value); };
        // z shares the path of a single l, which relies on size_t being as wide as long.
        bool wide = c.longs == 1 || c.size;
        switch (c.letter) {
        case 's': {
            const char* s = va_arg(args, const char*);
            // A null text prints as empty, since snprintf given a null for %s has no defined
            // result.
            emit(s != nullptr ? s : "");
            break;
        }
        case 'c':
            // A char passed through variable arguments arrives as an int, and likewise a float as
            // a double; asking va_arg for the smaller type would be undefined.
            emit(va_arg(args, int));
            break;
        case 'p':
            emit(va_arg(args, void*));
            break;
        case 'f':
        case 'F':
        case 'g':
        case 'G':
        case 'e':
        case 'E':
            emit(va_arg(args, double));
            break;
        case 'd':
        case 'i':
            // Two l's are tested first, because wide stands only for a single l or a z.
            if (c.longs >= 2)
                emit(va_arg(args, long long));
            else if (wide)
                emit(va_arg(args, long));
            else
                emit(va_arg(args, int));
            break;
        default: // u, x, X
            if (c.longs >= 2)
                emit(va_arg(args, unsigned long long));
            else if (wide)
                emit(va_arg(args, unsigned long));
            else
                emit(va_arg(args, unsigned int));
            break;
        }
    }
    return out;
}

// Gives -1 for anything that is no hex digit, so a caller can read both digits of a pair and test
// them afterwards.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Parses "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX", optionally in braces, into sixteen bytes in text order.
bool ParseGuidText(const char* text, unsigned char bytes[16]) {
    if (text == nullptr) return false;
    std::size_t length = std::strlen(text);
    // The braces are taken off by moving the start and shortening the length. Only a matching pair
    // counts; one brace alone leaves a length other than 36 and is refused.
    if (length == 38 && text[0] == '{' && text[37] == '}') {
        ++text;
        length = 36;
    }
    if (length != 36) return false;
    int b = 0;
    // The step is one for a dash and two for a byte, so the loop header has none. Every group has
    // an even number of digits, so a pair never straddles a dash or the end. When a bad digit is
    // met, the bytes before it are already written, and the result is of use only on true.
    for (std::size_t i = 0; i < 36;) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-') return false;
            ++i;
            continue;
        }
        int hi = HexValue(text[i]);
        int lo = HexValue(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        bytes[b++] = static_cast<unsigned char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

// Gives upper case without braces, 36 characters and a terminator, in a form ParseGuidText reads
// back.
std::string GuidBytesToText(const unsigned char bytes[16]) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer,
                  "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", bytes[0], bytes[1],
                  bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
                  bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return buffer;
}

// Highest byte first, by shifts and not by copying memory, so the text is the same on every
// machine: 0x12345678 gives 12 34 56 78.
void WordsToBytes(const UInt32 words[4], unsigned char bytes[16]) {
    for (int w = 0; w < 4; ++w)
        for (int k = 0; k < 4; ++k)
            bytes[w * 4 + k] = static_cast<unsigned char>(words[w] >> (24 - 8 * k));
}

void BytesToWords(const unsigned char bytes[16], UInt32 words[4]) {
    // Each byte is widened to UInt32 before the shift; left as an int, one from 0x80 up would be
    // shifted into the sign bit.
    for (int w = 0; w < 4; ++w)
        words[w] = (UInt32(bytes[w * 4]) << 24) | (UInt32(bytes[w * 4 + 1]) << 16) |
                   (UInt32(bytes[w * 4 + 2]) << 8) | UInt32(bytes[w * 4 + 3]);
}

// API_Guid's fields read in text order give the same sixteen bytes as the text.
void ApiGuidToBytes(const API_Guid& g, unsigned char bytes[16]) {
    bytes[0] = static_cast<unsigned char>(g.time_low >> 24);
    bytes[1] = static_cast<unsigned char>(g.time_low >> 16);
    bytes[2] = static_cast<unsigned char>(g.time_low >> 8);
    bytes[3] = static_cast<unsigned char>(g.time_low);
    bytes[4] = static_cast<unsigned char>(g.time_mid >> 8);
    bytes[5] = static_cast<unsigned char>(g.time_mid);
    bytes[6] = static_cast<unsigned char>(g.time_hi_and_version >> 8);
    bytes[7] = static_cast<unsigned char>(g.time_hi_and_version);
    bytes[8] = g.clock_seq_hi_and_reserved;
    bytes[9] = g.clock_seq_low;
    std::memcpy(bytes + 10, g.node, 6);
}

// The exact reverse of ApiGuidToBytes; the two have to change together, or a Guid would not
// survive the way there and back.
API_Guid BytesToApiGuid(const unsigned char bytes[16]) {
    API_Guid g;
    g.time_low =
        (UInt32(bytes[0]) << 24) | (UInt32(bytes[1]) << 16) | (UInt32(bytes[2]) << 8) | UInt32(bytes[3]);
    g.time_mid = static_cast<UInt16>((bytes[4] << 8) | bytes[5]);
    g.time_hi_and_version = static_cast<UInt16>((bytes[6] << 8) | bytes[7]);
    g.clock_seq_hi_and_reserved = bytes[8];
    g.clock_seq_low = bytes[9];
    std::memcpy(g.node, bytes + 10, 6);
    return g;
}

} // namespace

namespace Headless {

std::u16string FromUtf8(const std::string& text) {
    return DecodeUtf8(text.data(), text.size());
}

std::string ToUtf8(const std::u16string& text) {
    return EncodeUtf8(text);
}

// The caller starts and ends args. They are used up here, so a second pass over them needs a
// va_copy made beforehand.
std::string FormatV(const char* format, va_list args) {
    return FormatText(format, args);
}

std::string ErrorCodeHex(GSErrCode code) {
    char text[16];
    // The cast shows a negative code as its two's complement: -1 becomes 0xFFFFFFFF.
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(code));
    return text;
}

std::string BytesHex(const std::vector<unsigned char>& bytes, HexDigits digits) {
    const char* const set = digits == HexDigits::Upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        // The high half comes first, so 0x3C becomes "3C", the order BytesFromHex expects.
        hex.push_back(set[b >> 4]);
        hex.push_back(set[b & 0xF]);
    }
    return hex;
}

bool BytesFromHex(const std::string& hex, std::vector<unsigned char>* bytes) {
    // Refused before *bytes is touched. A bad digit found later leaves in it the bytes read up to
    // there, so the content counts only on true. An empty text is valid and gives no bytes.
    if (hex.size() % 2 != 0) return false;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    bytes->clear();
    bytes->reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        bytes->push_back(static_cast<unsigned char>(hi * 16 + lo));
    }
    return true;
}

} // namespace Headless

// ---- GS::UniString ---------------------------------------------------------------------------------------

namespace GS {

UniString::UniString() = default;

// A null pointer gives an empty text. The parameter hides the member of the same name, hence
// this-> here and in the next two constructors.
UniString::UniString(const char* text, GSCharCode /*charCode*/) {
    // Both character codes are UTF-8 on this host.
    if (text != nullptr) this->text = DecodeUtf8(text, std::strlen(text));
}

UniString::UniString(const uchar_t* text) {
    if (text != nullptr) this->text = std::u16string(text);
}

// The length is in UTF-16 units and is taken as given, so this text may contain NULs, where the
// constructor above stops at the first.
UniString::UniString(const uchar_t* text, USize length) {
    if (text != nullptr) this->text.assign(text, length);
}

UniString::UniString(const std::u16string& text) : text(text) {}

// Counts UTF-16 units, not characters: one outside the basic plane, such as U+1F600, counts as
// two.
USize UniString::GetLength() const {
    return static_cast<USize>(text.size());
}

bool UniString::IsEmpty() const {
    return text.empty();
}

void UniString::Clear() {
    text.clear();
}

// An index at or past the end gives a NUL, so a loop may look one place ahead without testing the
// length.
uchar_t UniString::operator[](UIndex index) const {
    return index < text.size() ? text[index] : u'\0';
}

// The pointer leads into this object's own storage and is good only until the text changes or the
// object goes.
const uchar_t* UniString::ToUStr() const {
    return text.c_str();
}

UniString::CStr UniString::ToCStr(GSCharCode /*charCode*/) const {
    return CStr(EncodeUtf8(text));
}

const std::u16string& UniString::ToStd() const {
    return text;
}

UniString& UniString::Append(const UniString& other) {
    text += other.text;
    return *this;
}

UniString& UniString::operator+=(const UniString& other) {
    return Append(other);
}

UniString UniString::operator+(const UniString& other) const {
    UniString result(*this);
    result.Append(other);
    return result;
}

bool UniString::operator==(const UniString& other) const {
    return text == other.text;
}

bool UniString::operator!=(const UniString& other) const {
    return text != other.text;
}

// Compares unit by unit, without locale or case folding: "Z" sorts before "a". This serves for
// sorted containers, not for lists shown to people.
bool UniString::operator<(const UniString& other) const {
    return text < other.text;
}

UniString UniString::Printf(const UniString& format, ...) {
    // Formatting is done in UTF-8 and decoded again at the end, so a %s argument has to be a
    // pointer to 8-bit UTF-8 text, not a UniString.
    std::string utf8Format = EncodeUtf8(format.text);
    va_list args;
    // The host declares a reference before the variable arguments; as in ACAPI_WriteReport, the
    // compilers' built-in va_start does not depend on the last named parameter's type.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wvarargs"
#endif
    va_start(args, format);
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
    std::string formatted = FormatText(utf8Format.c_str(), args);
    va_end(args);
    // Passed on as a zero-terminated text, so a NUL printed by %c ends the result there.
    return UniString(formatted.c_str(), CC_UTF8);
}

GSErrCode valuetostr(Int32 value, char* buffer, USize bufferSize) {
    if (buffer == nullptr) return APIERR_BADPARS;
    // The longest value, -2147483648, takes eleven characters and the terminator, so it fits.
    char digits[16];
    int n = std::snprintf(digits, sizeof digits, "%d", static_cast<int>(value));
    // The terminator needs room too: 123 takes a bufferSize of 4. A buffer too small gets an empty
    // text and an error, never a number with digits missing.
    if (n < 0 || static_cast<USize>(n) + 1 > bufferSize) {
        if (bufferSize > 0) buffer[0] = '\0';
        return APIERR_BADPARS;
    }
    std::memcpy(buffer, digits, static_cast<std::size_t>(n) + 1);
    return NoError;
}

// ---- GS::Guid --------------------------------------------------------------------------------------------

Guid::Guid() : words{0, 0, 0, 0} {}

// A null or malformed text leaves the words at zero, so IsNull is the way to learn that it did not
// parse.
Guid::Guid(const char* text) : words{0, 0, 0, 0} {
    unsigned char bytes[16];
    if (ParseGuidText(text, bytes)) BytesToWords(bytes, words);
}

bool Guid::IsNull() const {
    return words[0] == 0 && words[1] == 0 && words[2] == 0 && words[3] == 0;
}

UniString Guid::ToUniString() const {
    unsigned char bytes[16];
    WordsToBytes(words, bytes);
    return UniString(GuidBytesToText(bytes).c_str());
}

bool Guid::operator==(const Guid& other) const {
    return std::memcmp(words, other.words, sizeof words) == 0;
}

} // namespace GS

// Goes through the sixteen bytes in text order, so both kinds of Guid print as the same text.
API_Guid GSGuid2APIGuid(const GS::Guid& guid) {
    unsigned char bytes[16];
    WordsToBytes(guid.GetWords(), bytes);
    return BytesToApiGuid(bytes);
}

GS::Guid APIGuid2GSGuid(const API_Guid& guid) {
    unsigned char bytes[16];
    ApiGuidToBytes(guid, bytes);
    // Guid is built from its text here; what GuidBytesToText writes is in the very form
    // ParseGuidText accepts, so the parse cannot fail.
    return GS::Guid(GuidBytesToText(bytes).c_str());
}

GS::UniString APIGuidToString(const API_Guid& guid) {
    unsigned char bytes[16];
    ApiGuidToBytes(guid, bytes);
    return GS::UniString(GuidBytesToText(bytes).c_str());
}

API_Guid APIGuidFromString(const char* text) {
    unsigned char bytes[16];
    if (!ParseGuidText(text, bytes)) return APINULLGuid;
    return BytesToApiGuid(bytes);
}

// ---- Text comparison, byte order -------------------------------------------------------------------------

Int32 CHCompareTexts(const char* s1, const char* s2, Int32 len1, Int32 len2, Int32 caseType,
                     GSCharCode /*charCode*/) {
    if (s1 == nullptr) s1 = "";
    if (s2 == nullptr) s2 = "";
    // A negative length means the text ends at its NUL. Any other is taken as given: the text then
    // needs no terminator, but must really hold that many bytes.
    std::size_t n1 = len1 < 0 ? std::strlen(s1) : static_cast<std::size_t>(len1);
    std::size_t n2 = len2 < 0 ? std::strlen(s2) : static_cast<std::size_t>(len2);
    // Case is ignored only for caseType 1, and only for A to Z. Taking the bytes as unsigned sorts
    // those from 0x80 up after ASCII on every platform.
    auto fold = [caseType](unsigned char c) -> int {
        if (caseType == 1 && c >= 'A' && c <= 'Z') return c - 'A' + 'a';
        return c;
    };
    std::size_t n = n1 < n2 ? n1 : n2;
    for (std::size_t i = 0; i < n; ++i) {
        int a = fold(static_cast<unsigned char>(s1[i]));
        int b = fold(static_cast<unsigned char>(s2[i]));
        if (a != b) return a < b ? -1 : 1;
    }
    // Equal as far as the shorter one goes, so the length decides: "ab" comes before "abc".
    if (n1 == n2) return 0;
    return n1 < n2 ? -1 : 1;
}

void IVLong(GS::PlatformSign inPlatform, Int32* value) {
    if (value == nullptr || inPlatform == GS::Act_Platform_Sign) return;
    // Unsigned, so the shift to the right brings in zeros and not copies of the sign bit. The
    // bytes are then reversed, 0x12345678 to 0x78563412; a second call restores the value.
    auto v = static_cast<UInt32>(*value);
    v = (v >> 24) | ((v >> 8) & 0x0000FF00u) | ((v << 8) & 0x00FF0000u) | (v << 24);
    *value = static_cast<Int32>(v);
}

void IVBool(GS::PlatformSign /*inPlatform*/, bool* /*value*/) {
    // A bool is one byte: every platform reads it the same.
}

// ---- Debug output ----------------------------------------------------------------------------------------

namespace {

// A static inside the function is made at its first use, so a DBPrintf that runs while other
// globals are still being set up finds it ready.
std::function<void(const std::string&)>& DebugSink() {
    static std::function<void(const std::string&)> sink;
    return sink;
}

} // namespace

// Replaces the sink set before. An empty function turns the output off, since DBPrintf tests the
// sink before it calls it.
void Headless::SetDebugOutput(std::function<void(const std::string& line)> sink) {
    DebugSink() = std::move(sink);
}

void DBPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = FormatText(format, args);
    va_end(args);

    // Each piece up to a line feed is one line; a trailing piece without one is a line as well, so nothing
    // written is held back.
    std::size_t begin = 0;
    // Line feeds are taken off and empty lines kept: "a", two line feeds and "b" give three lines,
    // the middle one empty. A text that ends in a line feed gives no extra empty line, because
    // begin then equals the size.
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        std::string line = text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
        if (DebugSink()) DebugSink()(line);
        if (end == std::string::npos) break;
        begin = end + 1;
    }
}
