// GuidSet.hpp - a flat set of GUIDs: open addressing in one array, emptied by a generation count.
#pragma once

#include "Guid.hpp"

#include <cstdint>
#include <cstring>
#include <vector>

namespace Headless {

// Linear probing in a power-of-two table kept at most half full. A slot counts as used only when it
// carries the set's current generation, so Clear() is one increment rather than a pass over the table or
// a free per member: a selection of 100,000 rooms is emptied and refilled without touching the allocator.
// No removal of single members (the selection and the resolvers only add and clear), so no tombstones.
class GuidSet {
public:
    // Adds the GUID; true when it was not there yet.
    bool Insert(const API_Guid& guid) {
        if ((count + 1) * 2 > slots.size()) Grow(slots.empty() ? 16 : slots.size() * 2);
        for (std::size_t i = Home(guid);; i = (i + 1) & mask) {
            Slot& s = slots[i];
            if (s.generation != generation) {
                s.guid = guid;
                s.generation = generation;
                ++count;
                return true;
            }
            if (s.guid == guid) return false;
        }
    }
    bool Contains(const API_Guid& guid) const {
        if (count == 0) return false;
        for (std::size_t i = Home(guid);; i = (i + 1) & mask) {
            const Slot& s = slots[i];
            if (s.generation != generation) return false;
            if (s.guid == guid) return true;
        }
    }
    void Clear() {
        if (count == 0) return;
        count = 0;
        // On the rare wrap of the counter, stale slots could read as current: they are wiped once.
        if (++generation == 0) {
            for (Slot& s : slots)
                s.generation = 0;
            generation = 1;
        }
    }
    // Room for n members without growing.
    void Reserve(std::size_t n) {
        std::size_t capacity = 16;
        while (capacity < n * 2)
            capacity *= 2;
        if (capacity > slots.size()) Grow(capacity);
    }
    std::size_t Size() const { return count; }
    bool Empty() const { return count == 0; }

private:
    struct Slot {
        API_Guid guid;
        std::uint32_t generation;
    };
    std::size_t Home(const API_Guid& guid) const {
        std::uint64_t w[2];
        std::memcpy(w, &guid, sizeof w);
        std::uint64_t h = (w[0] ^ (w[1] * 0x9E3779B97F4A7C15ull)) * 0xBF58476D1CE4E5B9ull;
        return static_cast<std::size_t>(h ^ (h >> 31)) & mask;
    }
    void Grow(std::size_t capacity) {
        std::vector<Slot> old;
        old.swap(slots);
        const std::uint32_t current = generation;
        slots.assign(capacity, Slot{APINULLGuid, 0});
        mask = capacity - 1;
        count = 0;
        generation = 1;
        for (const Slot& s : old)
            if (s.generation == current) Insert(s.guid);
    }
    std::vector<Slot> slots;
    std::size_t mask = 0;
    std::size_t count = 0;
    std::uint32_t generation = 1;
};

} // namespace Headless
