// HashTable.hpp - GS::HashTable: a map that iterates in the order of first insertion. O(1) lookup, add,
// delete.
#pragma once

#include "GSRoot.hpp"

#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace GS {

// Holds key and value entries in a vector of optional slots in insertion order, with a hash map
// from key to slot position. Lookups go through the map to the slot, while iteration walks the
// slots and skips the holes left by Delete. Each map position must match the slot that holds the
// key, so adding, deleting and compacting update both containers.
template <class K, class V>
class HashTable {
public:
    struct Entry {
        // The map has its own copy of the key, so do not change this one through an iterator;
        // Compact would then file the entry under the wrong key.
        K key;
        V value;
    };

    // Slots and E are either both const or both non-const, which lets one template serve both
    // kinds of begin() and end().
    template <class Slots, class E>
    class Iterator {
    public:
        Iterator(Slots* slots, std::size_t pos) : slots(slots), pos(pos) { Skip(); }
        E& operator*() const { return *(*slots)[pos]; }
        E* operator->() const { return &*(*slots)[pos]; }
        Iterator& operator++() {
            ++pos;
            Skip();
            return *this;
        }
        bool operator!=(const Iterator& other) const { return pos != other.pos; }
        bool operator==(const Iterator& other) const { return pos == other.pos; }

    private:
        void Skip() {
            while (pos < slots->size() && !(*slots)[pos].has_value())
                ++pos;
        }
        Slots* slots;
        std::size_t pos;
    };
    using SlotVector = std::vector<std::optional<Entry>>;

    HashTable() = default;

    // Adds a new key; returns false (and changes nothing) when the key is there already.
    bool Add(const K& key, const V& value) {
        // The size before appending is the new entry's position.
        auto [it, added] = index.try_emplace(key, slots.size());
        if (added) slots.emplace_back(Entry{key, value});
        return added;
    }
    // Adds or overwrites; an overwritten key keeps its place.
    void Put(const K& key, const V& value) {
        if (V* existing = GetPtr(key))
            *existing = value;
        else
            Add(key, value);
    }
    bool ContainsKey(const K& key) const { return index.find(key) != index.end(); }
    // Gives nullptr for a missing key. The pointer leads into the slot vector, so a later Add or
    // Put of a new key, or a Delete, can invalidate it.
    V* GetPtr(const K& key) {
        auto it = index.find(key);
        return it == index.end() ? nullptr : &(*slots[it->second]).value;
    }
    const V* GetPtr(const K& key) const {
        auto it = index.find(key);
        return it == index.end() ? nullptr : &(*slots[it->second]).value;
    }
    // The key must be present.
    V& Get(const K& key) { return *GetPtr(key); }
    const V& Get(const K& key) const { return *GetPtr(key); }
    // Unlike std::unordered_map, this does not insert a missing key; use Put or Add for that, and
    // GetPtr when presence is uncertain.
    V& operator[](const K& key) { return Get(key); }
    const V& operator[](const K& key) const { return Get(key); }

    bool Delete(const K& key) {
        auto it = index.find(key);
        if (it == index.end()) return false;
        // Leaves a hole so that other entries keep their positions.
        slots[it->second].reset();
        index.erase(it);
        // Small tables of up to 32 slots keep their holes. At 40 slots, 20 live entries stay (40 <
        // 40 fails) and 19 lead to compaction.
        if (slots.size() > 32 && index.size() * 2 < slots.size()) Compact();
        return true;
    }
    USize GetSize() const { return static_cast<USize>(index.size()); }
    bool IsEmpty() const { return index.empty(); }
    void Clear() {
        slots.clear();
        index.clear();
    }

    auto begin() { return Iterator<SlotVector, Entry>(&slots, 0); }
    auto end() { return Iterator<SlotVector, Entry>(&slots, slots.size()); }
    auto begin() const { return Iterator<const SlotVector, const Entry>(&slots, 0); }
    auto end() const { return Iterator<const SlotVector, const Entry>(&slots, slots.size()); }

private:
    // Moves live entries to the front in their existing order, so iteration order survives.
    void Compact() {
        SlotVector kept;
        kept.reserve(index.size());
        for (auto& slot : slots)
            if (slot.has_value()) {
                // The key is read here, before the entry is moved out of its slot.
                index[slot->key] = kept.size();
                kept.push_back(std::move(slot));
            }
        slots.swap(kept);
    }

    SlotVector slots;
    // Counts live entries only, which is why GetSize and IsEmpty ask it and not slots.
    std::unordered_map<K, std::size_t> index;
};

} // namespace GS
