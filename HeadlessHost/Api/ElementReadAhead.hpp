// ElementReadAhead.hpp - the last element list handed out, walked in step with the reads that follow it.
#pragma once

#include "APIdefs.hpp"

#include <cstddef>
#include <vector>

namespace Headless {

class Model;

// An add-on that lists the rooms reads them one after the other, each with a few calls (the element, its
// memo, its quantities). Every read looks its GUID up in the index and then visits the element: two cache
// misses per room, since neither lies near the last room's. The host knows which rooms come next (the
// list it handed out), so each read that meets the list's next room asks the cache for the index entries
// and elements a few rooms ahead. A hint only: what a read answers never depends on it, and a read outside
// the list just finds nothing ahead.
class ElementReadAhead {
public:
    static ElementReadAhead& Get();
    // The list just handed out, by slot.
    void Listed(std::vector<std::size_t> slots);
    // A read of guid is about to be answered.
    void Reading(const Model& model, const API_Guid& guid);

private:
    static constexpr std::size_t Distance = 8; // rooms ahead: about the misses a room's reads overlap
    std::vector<std::size_t> slots;
    std::size_t at = 0; // the list's entry read last
};

} // namespace Headless
