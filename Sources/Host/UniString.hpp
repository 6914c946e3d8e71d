// UniString.hpp - GS::UniString, the host's UTF-16 text.
#pragma once

#include "GSRoot.hpp"

#include <functional>
#include <string>

namespace GS {

class UniString {
public:
    // An 8-bit text converted for output; Get() lives as long as this object.
    class CStr {
    public:
        explicit CStr(std::string text) : text(std::move(text)) {}
        const char* Get() const { return text.c_str(); }

    private:
        std::string text;
    };

    UniString();
    UniString(const char* text, GSCharCode charCode = CC_Default); // NOLINT: implicit as in the host
    UniString(const uchar_t* text);                                // NOLINT: zero-terminated UTF-16
    UniString(const uchar_t* text, USize length);
    explicit UniString(const std::u16string& text);

    USize GetLength() const; // in UTF-16 code units
    bool IsEmpty() const;
    void Clear();

    uchar_t operator[](UIndex index) const;
    const uchar_t* ToUStr() const; // zero-terminated, valid until the text changes
    CStr ToCStr(GSCharCode charCode = CC_Default) const;
    const std::u16string& ToStd() const;

    UniString& Append(const UniString& other);
    UniString& operator+=(const UniString& other);
    UniString operator+(const UniString& other) const;

    bool operator==(const UniString& other) const;
    bool operator!=(const UniString& other) const;
    bool operator<(const UniString& other) const; // code unit order

    // printf-style formatting; %s takes an 8-bit text, %d a signed int.
    static UniString Printf(const UniString& format, ...);

private:
    std::u16string text;
};

} // namespace GS

template <>
struct std::hash<GS::UniString> {
    std::size_t operator()(const GS::UniString& s) const noexcept {
        return std::hash<std::u16string>()(s.ToStd());
    }
};
