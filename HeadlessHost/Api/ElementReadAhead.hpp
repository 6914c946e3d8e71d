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
// and elements a few rooms ahead, and the read itself finds its element by the list's slot, without the
// index. What a read answers never depends on it: a slot is used only when the model's GUID there is the
// one asked, and a read outside the list finds its element by the index as ever.
class ElementReadAhead {
public:
    static ElementReadAhead& Get();
    // The list just handed out, by slot.
    void Listed(std::vector<std::size_t> slots);
    static constexpr std::size_t NoSlot = static_cast<std::size_t>(-1);
    // A read of guid is about to be answered: guid's slot when it is the list's entry read last or the one
    // after it (the walk moves on), else NoSlot.
    std::size_t Reading(const Model& model, const API_Guid& guid);

private:
    static constexpr std::size_t Distance = 8; // rooms ahead: about the misses a room's reads overlap
    std::vector<std::size_t> slots;
    std::size_t at = 0; // the list's entry read last
};

} // namespace Headless
