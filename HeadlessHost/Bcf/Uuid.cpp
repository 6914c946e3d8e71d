// Uuid.cpp - UUIDs made from texts.
#include "Uuid.hpp"

#include <cstdint>
#include <cstdio>

namespace Bcf {

std::string UuidOf(const std::string& seed) {
    // Two 64-bit FNV-1a hashes of the seed, the second salted, make the 128 bits.
    auto fnv = [&](std::uint64_t h) {
        for (unsigned char c : seed)
            h = (h ^ c) * 0x100000001B3ull;
        return h;
    };
    std::uint64_t high = fnv(0xCBF29CE484222325ull), low = fnv(0x6A09E667F3BCC909ull ^ seed.size());
    high = (high & ~0xF000ull) | 0x4000ull;                      // version 4
    low = (low & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull; // variant 10
    char text[37];
    std::snprintf(text, sizeof text, "%08llx-%04llx-%04llx-%04llx-%012llx",
                  static_cast<unsigned long long>(high >> 32),
                  static_cast<unsigned long long>((high >> 16) & 0xFFFF),
                  static_cast<unsigned long long>(high & 0xFFFF), static_cast<unsigned long long>(low >> 48),
                  static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFull));
    return text;
}

} // namespace Bcf
