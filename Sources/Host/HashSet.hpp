// HashSet.hpp - GS::HashSet: a set that iterates in the order of first insertion. O(1) lookup, add, delete.
#pragma once

#include "GSRoot.hpp"

#include <optional>
#include <unordered_map>
#include <vector>

namespace GS {

// Keeps items in a vector of optional slots in insertion order, while a hash map gives the slot
// position of each item. Deleting empties the slot and leaves a hole, which iteration skips, and
// Compact closes the holes once they outnumber the live items in a larger set. Each map entry must
// point to the filled slot holding its item, so both containers change together.
template <class T>
class HashSet {
public:
    class ConstIterator {
    public:
        ConstIterator(const std::vector<std::optional<T>>* slots, std::size_t pos) : slots(slots), pos(pos) {
            // Slot 0 may be a hole, so begin() has to advance to the first live item, or to the
            // end if there is none.
            Skip();
        }
        const T& operator*() const { return *(*slots)[pos]; }
        const T* operator->() const { return &*(*slots)[pos]; }
        ConstIterator& operator++() {
            ++pos;
            Skip();
            return *this;
        }
        bool operator!=(const ConstIterator& other) const { return pos != other.pos; }
        bool operator==(const ConstIterator& other) const { return pos == other.pos; }

    private:
        void Skip() {
            while (pos < slots->size() && !(*slots)[pos].has_value())
                ++pos;
        }
        const std::vector<std::optional<T>>* slots;
        std::size_t pos;
    };

    HashSet() = default;

    // Returns false when the item was there already (it keeps its place).
    bool Add(const T& item) {
        // slots.size() is the position the new item is about to take; a duplicate leaves both
        // containers untouched.
        auto [it, added] = index.try_emplace(item, slots.size());
        if (added) slots.emplace_back(item);
        return added;
    }
    bool Contains(const T& item) const { return index.find(item) != index.end(); }
    // Returns false when the item was not there.
    bool Delete(const T& item) {
        auto it = index.find(item);
        if (it == index.end()) return false;
        // Emptying the slot instead of erasing it keeps the positions stored for the other items
        // valid.
        slots[it->second].reset();
        index.erase(it);
        // With 33 slots, 17 live items stay put (34 < 33 fails) but 16 trigger compaction (32 <
        // 33). Compaction shifts positions, so do not carry an iterator across Delete.
        if (slots.size() > 32 && index.size() * 2 < slots.size()) Compact();
        return true;
    }
    USize GetSize() const { return static_cast<USize>(index.size()); }
    bool IsEmpty() const { return index.empty(); }
    void Clear() {
        slots.clear();
        index.clear();
    }
    void Swap(HashSet& other) {
        slots.swap(other.slots);
        index.swap(other.index);
    }
    // Order is ignored: {1, 2} equals {2, 1}. Equal sizes make the one-way check sufficient.
    bool operator==(const HashSet& other) const {
        if (GetSize() != other.GetSize()) return false;
        for (const T& item : *this)
            if (!other.Contains(item)) return false;
        return true;
    }

    ConstIterator begin() const { return ConstIterator(&slots, 0); }
    ConstIterator end() const { return ConstIterator(&slots, slots.size()); }

private:
    void Compact() {
        std::vector<std::optional<T>> kept;
        kept.reserve(index.size());
        for (auto& slot : slots)
            if (slot.has_value()) {
                // Record the new position before the move below, since the slot's item is the
                // lookup key.
                index[*slot] = kept.size();
                kept.push_back(std::move(slot));
            }
        slots.swap(kept);
    }

    std::vector<std::optional<T>> slots;
    std::unordered_map<T, std::size_t> index;
};

} // namespace GS
