// Selection.hpp - the selected elements: an indexed set kept in the order of selection.
#pragma once

#include "Guid.hpp"

#include <initializer_list>
#include <iterator>
#include <unordered_set>
#include <vector>

namespace Headless {

// Each element once, in the order it was selected; membership is one hash lookup, so selecting n elements
// one by one costs O(n). Assigning a list keeps its first occurrence of each element.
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
        if (!members.insert(guid).second) return false;
        order.push_back(guid);
        return true;
    }
    bool contains(const API_Guid& guid) const { return members.count(guid) != 0; }
    void clear() {
        order.clear();
        members.clear();
    }
    std::size_t size() const { return order.size(); }
    bool empty() const { return order.empty(); }
    const_iterator begin() const { return order.begin(); }
    const_iterator end() const { return order.end(); }
    const API_Guid& operator[](std::size_t i) const { return order[i]; }
    const std::vector<API_Guid>& InOrder() const { return order; }

    bool operator==(const Selection& other) const { return order == other.order; }

private:
    template <typename It>
    void Assign(It first, It last) {
        clear();
        members.reserve(static_cast<std::size_t>(std::distance(first, last)));
        for (; first != last; ++first)
            push_back(*first);
    }
    std::vector<API_Guid> order;
    std::unordered_set<API_Guid> members;
};

} // namespace Headless
