// BuildingGenerator.hpp - deterministic residential buildings (storeys of TOPs of rooms) for the benchmarks.
#pragma once

#include "Model.hpp"

#include <cstdint>
#include <memory>
#include <string>

namespace Bench {

// A building of storeys, each with topsPerStorey apartments (TOPs) and commonPerStorey rooms without TOP ID
// (corridors, stairwells). Apartments have 5, 7, 9 or 11 rooms (8 on average).
struct BuildingPlan {
    std::string name;
    int storeys = 1;
    int topsPerStorey = 1;
    int commonPerStorey = 2;
    double inconsistentShare = 0.02; // of the apartments' rooms: areas that break the area order
    std::uint64_t seed = 1;
};

// S about 60 rooms, M about 2,500, L about 40,000 rooms in 5,000 TOPs, XL about 100,000 rooms.
BuildingPlan SizeS();
BuildingPlan SizeM();
BuildingPlan SizeL();
BuildingPlan SizeXL();

struct BuildingStats {
    int rooms = 0; // all zones
    int tops = 0;
    int roomsWithoutTopId = 0; // zone stamp without stApartmentId
    int inconsistentRooms = 0;
};

// Fills an empty model: stories, zone categories (one index left deleted), one layer, the zones. The same
// plan gives the same model, GUIDs included.
BuildingStats FillBuilding(Headless::Model& model, const BuildingPlan& plan);

// The TOP ID the generator gives to the i-th apartment (from 0).
std::u16string TopIdOf(int top);

} // namespace Bench
