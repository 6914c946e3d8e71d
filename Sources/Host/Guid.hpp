// Guid.hpp - GS::Guid and the API's element identity API_Guid.
#pragma once

#include "GSRoot.hpp"
#include "UniString.hpp"

#include <cstring>
#include <functional>

// Sixteen bytes held as four 32-bit words.
struct API_Guid {
    UInt32 time_low;
    UInt16 time_mid;
    UInt16 time_hi_and_version;
    UInt8 clock_seq_hi_and_reserved;
    UInt8 clock_seq_low;
    UInt8 node[6];

    bool operator==(const API_Guid& other) const { return std::memcmp(this, &other, sizeof(API_Guid)) == 0; }
    bool operator!=(const API_Guid& other) const { return !(*this == other); }
};
static_assert(sizeof(API_Guid) == 16);

constexpr API_Guid APINULLGuid = {0, 0, 0, 0, 0, {0, 0, 0, 0, 0, 0}};

namespace GS {

class Guid {
public:
    Guid();
    explicit Guid(const char* text); // "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX"; the null GUID when malformed
    bool IsNull() const;
    UniString ToUniString() const;
    const UInt32* GetWords() const { return words; } // the four 32-bit words
    bool operator==(const Guid& other) const;

private:
    UInt32 words[4];
};

} // namespace GS

API_Guid GSGuid2APIGuid(const GS::Guid& guid);
GS::Guid APIGuid2GSGuid(const API_Guid& guid);
GS::UniString APIGuidToString(const API_Guid& guid);
API_Guid APIGuidFromString(const char* text);

template <>
struct std::hash<API_Guid> {
    std::size_t operator()(const API_Guid& g) const noexcept {
        UInt64 w[2];
        std::memcpy(w, &g, sizeof w);
        return std::hash<UInt64>()(w[0] * 0x9E3779B97F4A7C15ull ^ w[1]);
    }
};
