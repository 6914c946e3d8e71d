// Array.hpp - GS::Array, the host's growable array. A template: the base library defines it in full here.
#pragma once

#include "GSRoot.hpp"

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace GS {

// Stores elements contiguously in a std::vector and offers them through 32-bit sizes and indices.
// Positions count from 0, and index access, insertion and deletion go straight to the vector
// without a range check, so callers keep the index in bounds. Growth can move the storage, which
// invalidates references and iterators obtained earlier.
template <class T>
class Array {
public:
    Array() = default;
    Array(std::initializer_list<T> items) : items(items) {}

    USize GetSize() const { return static_cast<USize>(items.size()); }
    bool IsEmpty() const { return items.empty(); }
    void Clear() { items.clear(); }
    void Push(const T& item) { items.push_back(item); }
    void Push(T&& item) { items.push_back(std::move(item)); }
    void Append(const Array& other) { items.insert(items.end(), other.items.begin(), other.items.end()); }
    // An index equal to GetSize() appends; anything larger is out of range.
    void Insert(UIndex index, const T& item) { items.insert(items.begin() + index, item); }
    void Delete(UIndex index) { items.erase(items.begin() + index); }
    void DeleteLast() { items.pop_back(); }
    // Growing adds value-initialized elements, zero for numbers; shrinking destroys the tail.
    void SetSize(USize size) { items.resize(size); }
    void EnsureCapacity(USize capacity) { items.reserve(capacity); }

    T& operator[](UIndex index) { return items[index]; }
    const T& operator[](UIndex index) const { return items[index]; }
    T& GetLast() { return items.back(); }
    const T& GetLast() const { return items.back(); }

    // Linear search with ==. In {5, 7, 7} looking for 7 gives 1; a missing item gives MaxUIndex,
    // which Contains tests for.
    UIndex FindFirst(const T& item) const {
        auto it = std::find(items.begin(), items.end(), item);
        return it == items.end() ? MaxUIndex : static_cast<UIndex>(it - items.begin());
    }
    bool Contains(const T& item) const { return FindFirst(item) != MaxUIndex; }

    bool operator==(const Array& other) const { return items == other.items; }

    auto begin() { return items.begin(); }
    auto end() { return items.end(); }
    auto begin() const { return items.begin(); }
    auto end() const { return items.end(); }

private:
    std::vector<T> items;
};

} // namespace GS
