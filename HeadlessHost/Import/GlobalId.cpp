// GlobalId.cpp - IFC GlobalIds written from and read into 128 bits.
#include "GlobalId.hpp"

#include <array>
#include <cstdio>

namespace Headless::Ifc {

namespace {

constexpr char Alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_$";

} // namespace

std::string GlobalIdOfBits(std::uint64_t high, std::uint64_t low) {
    std::string id(22, '0');
    // 22 digits of 6 bits from the lowest up; the first digit takes the top 2 bits.
    for (int i = 21; i >= 0; --i) {
        id[static_cast<std::size_t>(i)] = Alphabet[low & 0x3F];
        low = (low >> 6) | (high << 58);
        high >>= 6;
    }
    return id;
}

std::string GlobalIdOfGuid(const std::string& guidText) {
    std::uint64_t high = 0, low = 0;
    int digits = 0;
    for (char c : guidText) {
        if (c == '-' || c == '{' || c == '}') continue;
        int v = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
        if (v < 0 || ++digits > 32) return {};
        high = (high << 4) | (low >> 60);
        low = (low << 4) | static_cast<std::uint64_t>(v);
    }
    if (digits != 32) return {};
    return GlobalIdOfBits(high, low);
}

std::string GuidOfGlobalId(const std::string& globalId) {
    // Each character's digit in the alphabet, 64 for those not in it.
    static const std::array<unsigned char, 256> digits = [] {
        std::array<unsigned char, 256> table{};
        table.fill(64);
        for (unsigned char d = 0; d < 64; ++d)
            table[static_cast<unsigned char>(Alphabet[d])] = d;
        return table;
    }();
    if (globalId.size() != 22) return {};
    unsigned long long high = 0, low = 0; // the 128 bits
    for (std::size_t i = 0; i < globalId.size(); ++i) {
        const unsigned long long digit = digits[static_cast<unsigned char>(globalId[i])];
        if (digit == 64 || (i == 0 && digit > 3)) return {};
        high = (high << 6) | (low >> 58);
        low = (low << 6) | digit;
    }
    char text[37];
    std::snprintf(text, sizeof text, "%08llX-%04llX-%04llX-%04llX-%012llX", high >> 32, (high >> 16) & 0xFFFF,
                  high & 0xFFFF, low >> 48, low & 0xFFFFFFFFFFFFull);
    return text;
}

std::string GlobalIdOf(const std::string& seed) {
    // Two 64-bit FNV-1a hashes of the seed (the second salted) make the 128 bits.
    auto fnv = [&](std::uint64_t h) {
        for (unsigned char c : seed)
            h = (h ^ c) * 0x100000001B3ull;
        return h;
    };
    return GlobalIdOfBits(fnv(0xCBF29CE484222325ull), fnv(0x84222325CBF29CE4ull ^ seed.size()));
}

} // namespace Headless::Ifc
