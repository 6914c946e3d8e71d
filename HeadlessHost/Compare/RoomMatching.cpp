// RoomMatching.cpp - storeys and rooms of two versions paired, and the splits and merges among the rest.
#include "RoomMatching.hpp"

#include "OutlineOverlap.hpp"

#include <algorithm>
#include <map>
#include <unordered_map>

namespace Headless::Compare {

namespace {

// Writes both directions together, so that newOf and oldOf mirror each other. It overwrites what
// is there without looking, and by is kept for the older room alone.
void Pair(Matching* m, std::size_t older, std::size_t newer, MatchedBy by) {
    m->newOf[older] = newer;
    m->oldOf[newer] = older;
    m->by[older] = by;
}

// Names go before indexes, so a storey keeps its partner when storeys inserted below it shift its
// index. The maps made here are needed by the number, outline and division steps, so this has to
// run before them.
void MatchStoreys(const Version& older, const Version& newer, Matching* m) {
    m->newStoreyOf.assign(older.storeys.size(), None);
    m->oldStoreyOf.assign(newer.storeys.size(), None);
    // A name counts only where it names one storey in each version.
    auto names = [](const Version& v) {
        std::map<std::u16string, std::size_t> byName;
        for (std::size_t k = 0; k < v.storeys.size(); ++k) {
            if (v.storeys[k].name.empty()) continue;
            auto [at, fresh] = byName.emplace(v.storeys[k].name, k);
            // None marks a name as ambiguous instead of erasing it; erased, a third storey of that
            // name would enter as if it were the only one.
            if (!fresh) at->second = None;
        }
        return byName;
    };
    const auto newNames = names(newer);
    for (const auto& [name, k] : names(older)) {
        auto there = newNames.find(name);
        if (k == None || there == newNames.end() || there->second == None) continue;
        m->newStoreyOf[k] = there->second;
        m->oldStoreyOf[there->second] = k;
    }
    for (std::size_t k = 0; k < older.storeys.size(); ++k) {
        // Only storeys still without a partner are paired by index, which catches a storey that
        // was renamed in place.
        if (m->newStoreyOf[k] != None) continue;
        for (std::size_t j = 0; j < newer.storeys.size(); ++j)
            if (m->oldStoreyOf[j] == None && newer.storeys[j].index == older.storeys[k].index) {
                m->newStoreyOf[k] = j;
                m->oldStoreyOf[j] = k;
            }
    }
}

void MatchByGuid(const Version& older, const Version& newer, Matching* m) {
    std::unordered_map<API_Guid, std::size_t> byGuid;
    byGuid.reserve(older.rooms.size());
    for (std::size_t k = 0; k < older.rooms.size(); ++k)
        byGuid.emplace(older.rooms[k].zone->guid, k);
    for (std::size_t j = 0; j < newer.rooms.size(); ++j) {
        auto found = byGuid.find(newer.rooms[j].zone->guid);
        if (found != byGuid.end()) Pair(m, found->second, j, MatchedBy::Guid);
    }
}

// (newer storey, number) of the rooms left; a number two rooms share on a storey names neither.
using NumberKey = std::pair<std::size_t, std::u16string>;

// Keys of both versions must use the newer version's storeys to be comparable: older rooms pass
// newStoreyOf as storeyMap, newer ones null. If older storey 0 is paired with newer storey 1,
// older room "102" there gets the key {1, "102"}.
std::map<NumberKey, std::size_t> Numbers(const Version& v, const std::vector<std::size_t>& matchedTo,
                                         const std::vector<std::size_t>* storeyMap) {
    std::map<NumberKey, std::size_t> numbers;
    for (std::size_t k = 0; k < v.rooms.size(); ++k) {
        const VersionRoom& room = v.rooms[k];
        // Rooms already matched are skipped before numbers are counted, so a number shared with a
        // room paired by guid can still name the one that is left.
        if (matchedTo[k] != None || room.zone->number.empty()) continue;
        const std::size_t storey = storeyMap == nullptr ? room.storey : (*storeyMap)[room.storey];
        if (storey == None) continue;
        auto [at, fresh] = numbers.emplace(NumberKey{storey, room.zone->number}, k);
        if (!fresh) at->second = None;
    }
    return numbers;
}

void MatchByNumber(const Version& older, const Version& newer, Matching* m) {
    const auto oldNumbers = Numbers(older, m->newOf, &m->newStoreyOf);
    const auto newNumbers = Numbers(newer, m->oldOf, nullptr);
    for (const auto& [key, k] : oldNumbers) {
        auto there = newNumbers.find(key);
        if (k != None && there != newNumbers.end() && there->second != None)
            Pair(m, k, there->second, MatchedBy::Number);
    }
}

std::vector<std::size_t> Unmatched(const std::vector<std::size_t>& matchedTo) {
    std::vector<std::size_t> left;
    for (std::size_t k = 0; k < matchedTo.size(); ++k)
        if (matchedTo[k] == None) left.push_back(k);
    return left;
}

// The rest paired by outline, the pairs that share most first.
void MatchByOutline(const Version& older, const Version& newer, Matching* m) {
    const std::vector<std::size_t> oldLeft = Unmatched(m->newOf), newLeft = Unmatched(m->oldOf);
    if (oldLeft.empty() || newLeft.empty()) return;
    // The grid holds just the newer rooms still unmatched, so the pairs from earlier steps are not
    // offered again.
    const RoomGrid grid(newer, newLeft);
    struct Candidate {
        double share;
        std::size_t older, newer;
    };
    std::vector<Candidate> candidates;
    for (std::size_t k : oldLeft) {
        const VersionRoom& o = older.rooms[k];
        const std::size_t storey = m->newStoreyOf[o.storey];
        if (storey == None) continue;
        for (std::size_t j : grid.Near(storey, o.box)) {
            // Dividing by the larger outline keeps a small room inside a big one from counting as
            // the same: 20 m² shared by rooms of 20 and 40 gives 0.5, not 1.
            const double share =
                OverlapArea(o, newer.rooms[j]) / std::max(o.outlineArea, newer.rooms[j].outlineArea);
            if (share >= SameRoomShare) candidates.push_back({share, k, j});
        }
    }
    // A stable sort leaves equal shares in the order they were found, so the same input gives the
    // same pairs.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.share > b.share; });
    for (const Candidate& c : candidates)
        if (m->newOf[c.older] == None && m->oldOf[c.newer] == None)
            Pair(m, c.older, c.newer, MatchedBy::Outline);
}

// The divisions of whole rooms into parts: each part is unmatched, or the whole's own match, and lies
// mostly (PartShare) in the whole; a room in `taken` (in a division already) is neither.
struct Sides {
    const Version& wholes;
    const Version& parts;
    const std::vector<std::size_t>& matchOfPart;
    const std::vector<std::size_t>& matchOfWhole;
    const std::vector<std::size_t>& wholeStoreyOfPart;
};

std::vector<Division> Divisions(const Sides& s, const std::vector<bool>& takenWhole,
                                const std::vector<bool>& takenPart) {
    std::vector<std::size_t> loose;
    for (std::size_t j = 0; j < s.parts.rooms.size(); ++j)
        if (s.matchOfPart[j] == None && !takenPart[j]) loose.push_back(j);
    std::vector<Division> divisions;
    if (loose.empty()) return divisions;
    std::vector<std::size_t> wholes;
    // Wholes may be matched rooms, since a divided room often keeps its identity in one of its
    // parts.
    for (std::size_t k = 0; k < s.wholes.rooms.size(); ++k)
        if (!takenWhole[k]) wholes.push_back(k);
    const RoomGrid grid(s.wholes, wholes);
    std::map<std::size_t, std::vector<std::size_t>> byWhole;
    for (std::size_t j : loose) {
        const VersionRoom& part = s.parts.rooms[j];
        const std::size_t storey = s.wholeStoreyOfPart[part.storey];
        if (storey == None || !part.HasOutline()) continue;
        for (std::size_t k : grid.Near(storey, part.box))
            if (OverlapArea(part, s.wholes.rooms[k]) >= PartShare * part.outlineArea) {
                byWhole[k].push_back(j);
                break;
            }
    }
    for (auto& [k, found] : byWhole) {
        // The whole's own match was not among the loose rooms, so it is added here if it also lies
        // mostly inside. With loose part 9 and own match 7, found becomes 9, 7 and is sorted to 7,
        // 9.
        const std::size_t own = s.matchOfWhole[k];
        if (own != None && !takenPart[own]) {
            const VersionRoom& part = s.parts.rooms[own];
            if (part.HasOutline() && OverlapArea(part, s.wholes.rooms[k]) >= PartShare * part.outlineArea)
                found.push_back(own);
        }
        // A single part divides nothing; this happens when the whole has no match, or one that
        // lies mostly elsewhere.
        if (found.size() < 2) continue;
        std::sort(found.begin(), found.end());
        divisions.push_back({k, found});
    }
    return divisions;
}

} // namespace

// The steps run from the strongest evidence to the weakest, the number and outline steps looking
// just at what is left. Divisions come last and do not alter newOf or oldOf, so the further parts
// of a split still have None there.
Matching MatchVersions(const Version& older, const Version& newer) {
    Matching m;
    m.newOf.assign(older.rooms.size(), None);
    m.oldOf.assign(newer.rooms.size(), None);
    m.by.assign(older.rooms.size(), MatchedBy::Nothing);
    MatchStoreys(older, newer, &m);
    MatchByGuid(older, newer, &m);
    MatchByNumber(older, newer, &m);
    MatchByOutline(older, newer, &m);
    std::vector<bool> oldTaken(older.rooms.size(), false), newTaken(newer.rooms.size(), false);
    m.splits = Divisions({older, newer, m.oldOf, m.newOf, m.oldStoreyOf}, oldTaken, newTaken);
    // A room in a split is no part of a merge, nor the room merged into.
    for (const Division& d : m.splits) {
        oldTaken[d.room] = true;
        for (std::size_t j : d.parts)
            newTaken[j] = true;
    }
    // The same search with the roles exchanged: versions, matches, storey map and taken lists must
    // all be swapped together. Running it second gives splits precedence over merges.
    m.merges = Divisions({newer, older, m.newOf, m.oldOf, m.newStoreyOf}, newTaken, oldTaken);
    return m;
}

} // namespace Headless::Compare
