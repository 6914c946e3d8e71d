// ElementReadAhead.cpp - the last element list handed out, walked in step with the reads that follow it.
#include "ElementReadAhead.hpp"

#include "Model.hpp"

#include <utility>

namespace Headless {

ElementReadAhead& ElementReadAhead::Get() {
    static ElementReadAhead readAhead;
    return readAhead;
}

void ElementReadAhead::Listed(std::vector<std::size_t> listed) {
    slots = std::move(listed);
    at = 0;
}

std::size_t ElementReadAhead::Reading(const Model& model, const API_Guid& guid) {
    // The entry read last again (the element, then its memo) or the one after it; any other GUID is a read
    // outside the walk and leaves the walk where it was. The slot is checked against the model's GUID, so
    // a list of another model (or an older one) never matches by chance.
    const auto matches = [&](std::size_t i) {
        return i < slots.size() && slots[i] < model.SlotCount() && model.GuidAt(slots[i]) == guid;
    };
    if (matches(at)) return slots[at];
    if (!matches(at + 1)) return NoSlot;
    ++at;
    const std::size_t ahead = at + Distance;
    if (ahead < slots.size() && slots[ahead] < model.SlotCount()) model.Prefetch(slots[ahead]);
    return slots[at];
}

} // namespace Headless
