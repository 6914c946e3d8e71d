// Selection.hpp - the selected elements: a flat set kept in the order of selection.
#pragma once

#include "Guid.hpp"
#include "GuidSet.hpp"

#include <initializer_list>
#include <iterator>
#include <vector>

namespace Headless {

// Each element once, in the order it was selected; membership is one probe into a flat set, so selecting n
// elements one by one costs O(n) and a clear costs nothing per member. Assigning a list keeps its first
// occurrence of each element. Beside it, a scratch set for the resolvers of element lists, so that every
// "select" and every list of references reuses one table rather than building a set of its own.
class Selection {
public:
    using value_type = API_Guid;
    using const_iterator = std::vector<API_Guid>::const_iterator;
    using iterator = const_iterator;

    Selection() = default;
    Selection(std::initializer_list<API_Guid> guids) { Assign(guids.begin(), guids.end()); }
    Selection(const std::vector<API_Guid>& guids) { Assign(guids.begin(), guids.end()); }
    Selection& operator=(std::initializer_list<API_Guid> guids) {
        Assign(guids.begin(), guids.end());
        return *this;
    }
    Selection& operator=(const std::vector<API_Guid>& guids) {
        Assign(guids.begin(), guids.end());
        return *this;
    }

    // Adds the element at the end unless it is selected already; true when added.
    bool push_back(const API_Guid& guid) {
        if (!members.Insert(guid)) return false;
        order.push_back(guid);
        return true;
    }
    bool contains(const API_Guid& guid) const { return members.Contains(guid); }
    void clear() {
        order.clear();
        members.Clear();
    }
    std::size_t size() const { return order.size(); }
    bool empty() const { return order.empty(); }
    const_iterator begin() const { return order.begin(); }
    const_iterator end() const { return order.end(); }
    const API_Guid& operator[](std::size_t i) const { return order[i]; }
    const std::vector<API_Guid>& InOrder() const { return order; }

    bool operator==(const Selection& other) const { return order == other.order; }
    Selection(const Selection& other) { Assign(other.begin(), other.end()); }
    Selection& operator=(const Selection& other) {
        if (this != &other) Assign(other.begin(), other.end());
        return *this;
    }
    Selection(Selection&&) = default;
    Selection& operator=(Selection&&) = default;

    // An empty set to collect GUIDs in (a list's members seen so far): valid until the next call.
    GuidSet& Scratch() const {
        scratch.Clear();
        return scratch;
    }

private:
    template <typename It>
    void Assign(It first, It last) {
        clear();
        members.Reserve(static_cast<std::size_t>(std::distance(first, last)));
        for (; first != last; ++first)
            push_back(*first);
    }
    std::vector<API_Guid> order;
    GuidSet members;
    mutable GuidSet scratch;
};

} // namespace Headless
