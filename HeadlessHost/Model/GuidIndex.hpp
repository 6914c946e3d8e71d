// GuidIndex.hpp - element GUID to slot, open addressing: one probe into one array per lookup.
#pragma once

#include "Guid.hpp"

#include <cstring>
#include <utility>
#include <vector>

namespace Headless {

// Linear probing in a power-of-two table kept at most half full. Keys are never removed (the model keeps
// deleted elements), so no tombstones are needed. Element GUIDs are random, so their first eight bytes,
// mixed once, spread well.
class GuidIndex {
public:
    const std::size_t* Find(const API_Guid& guid) const {
        if (slots.empty()) return nullptr;
        for (std::size_t i = Home(guid);; i = (i + 1) & mask) {
            const Slot& s = slots[i];
            if (!s.used) return nullptr;
            if (s.guid == guid) return &s.value;
        }
    }
    // Adds guid -> value; when guid is there already, nothing changes. Returns its value and whether added.
    std::pair<std::size_t, bool> TryEmplace(const API_Guid& guid, std::size_t value) {
        if ((count + 1) * 2 > slots.size()) Grow(slots.empty() ? 16 : slots.size() * 2);
        for (std::size_t i = Home(guid);; i = (i + 1) & mask) {
            Slot& s = slots[i];
            if (!s.used) {
                s = Slot{guid, value, true};
                ++count;
                return {value, true};
            }
            if (s.guid == guid) return {s.value, false};
        }
    }
    void Reserve(std::size_t n) {
        std::size_t capacity = 16;
        while (capacity < n * 2)
            capacity *= 2;
        if (capacity > slots.size()) Grow(capacity);
    }
    std::size_t Size() const { return count; }
    // A hint that guid is looked up soon: its home entry is asked into the cache.
    void Prefetch(const API_Guid& guid) const {
        if (!slots.empty()) __builtin_prefetch(&slots[Home(guid)]);
    }

private:
    struct Slot {
        API_Guid guid;
        std::size_t value;
        bool used;
    };
    std::size_t Home(const API_Guid& guid) const {
        UInt64 w[2];
        std::memcpy(w, &guid, sizeof w);
        UInt64 h = (w[0] ^ (w[1] * 0x9E3779B97F4A7C15ull)) * 0xBF58476D1CE4E5B9ull;
        return static_cast<std::size_t>(h ^ (h >> 31)) & mask;
    }
    void Grow(std::size_t capacity) {
        std::vector<Slot> old;
        old.swap(slots);
        slots.assign(capacity, Slot{APINULLGuid, 0, false});
        mask = capacity - 1;
        count = 0;
        for (const Slot& s : old)
            if (s.used) TryEmplace(s.guid, s.value);
    }
    std::vector<Slot> slots;
    std::size_t mask = 0;
    std::size_t count = 0;
};

} // namespace Headless
