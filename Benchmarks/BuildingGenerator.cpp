// BuildingGenerator.cpp - the seeded building generator: storeys, apartments, rooms with realistic areas.
#include "BuildingGenerator.hpp"

#include <array>
#include <string>

namespace Bench {

namespace {

// splitmix64: the same seed gives the same building on every machine, unlike the standard distributions.
class Random {
public:
    explicit Random(std::uint64_t seed) : state(seed) {}
    std::uint64_t Next() {
        // The state moves on by a fixed odd step and the lines below mix a copy of it. Overflow is
        // intended: unsigned arithmetic wraps round by definition, the same on every machine.
        std::uint64_t x = (state += 0x9E3779B97F4A7C15ull);
        x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
        x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
        return x ^ (x >> 31);
    }
    // The shift keeps the upper 53 bits, as many as a double holds exactly, and the factor 2^-53
    // brings them into the range from 0 up to but not including 1. A middle draw of 2^63 becomes
    // 0.5, so Uniform(4, 10) gives 7.
    double Uniform(double low, double high) { return low + (high - low) * (Next() >> 11) * 0x1.0p-53; }
    // Gives 0 to n - 1; n must be above zero.
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }

private:
    std::uint64_t state;
};

// The values are the category indexes in the model, counted from 1, so changing one changes the
// generated project.
enum Category : API_AttributeIndex {
    Living = 1,
    Balcony = 2,
    Loggia = 3,
    Storage = 4,
    WetRoom = 5,
    Retired = 6, // deleted by the user: the index stays counted
    // Has to stay the highest value, because AddZoneCategories uses it as the number of
    // categories.
    Common = 7,
};

struct RoomKind {
    const char16_t* name;
    Category category;
    double minArea_m2;
    double maxArea_m2;
    double reducedFactor; // outdoor rooms count half
};

constexpr RoomKind LivingRoom{u"Living room", Living, 18.0, 32.0, 1.0};
constexpr RoomKind Kitchen{u"Kitchen", Living, 7.0, 12.0, 1.0};
constexpr RoomKind Bathroom{u"Bathroom", WetRoom, 4.0, 7.0, 1.0};
constexpr RoomKind Hall{u"Hall", Living, 4.0, 9.0, 1.0};
constexpr RoomKind BalconyRoom{u"Balcony", Balcony, 4.0, 10.0, 0.5};
constexpr RoomKind Bedroom{u"Bedroom", Living, 10.0, 16.0, 1.0};
constexpr RoomKind Toilet{u"WC", WetRoom, 1.5, 2.5, 1.0};
constexpr RoomKind StorageRoom{u"Storage", Storage, 2.0, 4.0, 1.0};
constexpr RoomKind LoggiaRoom{u"Loggia", Loggia, 5.0, 9.0, 0.5};
constexpr RoomKind Corridor{u"Corridor", Common, 20.0, 60.0, 1.0};

// Apartments of 5, 7, 9 and 11 rooms: each type adds to the one before.
constexpr std::array<RoomKind, 11> ApartmentRooms = {LivingRoom,  Kitchen, Bathroom,  Hall,
                                                     BalconyRoom, Bedroom, Toilet,    Bedroom,
                                                     StorageRoom, Bedroom, LoggiaRoom};
// Each number is how many entries from the start of ApartmentRooms are used: 7 takes Living room
// to WC. None may be larger than that array, as FillBuilding indexes it without a check.
constexpr std::array<int, 4> ApartmentSizes = {5, 7, 9, 11};

constexpr double StoreyHeight_m = 3.0;
constexpr double ApartmentWidth_m = 14.0;
constexpr double ApartmentDepth_m = 10.0;
constexpr int ApartmentsPerRow = 20;

// Widens character by character, which is right for plain ASCII only; the texts built here consist
// of digits, dots and English words.
std::u16string Ascii(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

// The first corner is repeated as the fifth point to close the outline.
std::vector<API_Coord> Rectangle(double x, double y, double width, double depth) {
    return {{x, y}, {x + width, y}, {x + width, y + depth}, {x, y + depth}, {x, y}};
}

void AddZoneCategories(Headless::Model& model) {
    struct Entry {
        Category index;
        const char16_t* code;
        const char* name;
    };
    const Entry entries[] = {{Living, u"LIV", "Living area"}, {Balcony, u"BAL", "Balcony"},
                             {Loggia, u"LOG", "Loggia"},      {Storage, u"STO", "Storage"},
                             {WetRoom, u"WET", "Wet room"},   {Retired, u"OLD", "Retired"},
                             {Common, u"COM", "Common area"}};
    model.zoneCategories.clear();
    for (const Entry& entry : entries)
        model.zoneCategories[entry.index] =
            Headless::ZoneCategory{entry.index, entry.code, entry.name, entry.index == Retired};
    // Equals the highest index, so the retired category is counted as well and a walk over the
    // indexes meets a deleted one.
    model.zoneCategoryCount = Common;
}

// One zone of rectangular outline; its areas are given, in the order gross, net, reduced, floor, inset.
Headless::Element MakeRoom(const RoomKind& kind, short storey, std::u16string number, double x, double y,
                           Random& random, bool inconsistent) {
    Headless::Element room;
    room.type = API_ZoneID;
    room.floor = storey;
    room.layer = 1;
    room.number = std::move(number);
    room.name = kind.name;
    room.category = kind.category;

    // The order and number of random draws are part of the building: one more, one fewer or two
    // swapped would change every room after this one.
    const double gross = random.Uniform(kind.minArea_m2, kind.maxArea_m2);
    const double depth = 3.0 + random.Uniform(0.0, 2.0);
    // The width follows from area and depth, so the outline encloses exactly the gross area: 20 m²
    // at a depth of 4 m is 5 m wide.
    room.polygon = Rectangle(x, y, gross / depth, depth);
    room.pos = {x + gross / depth / 2.0, y + depth / 2.0};

    // Each area is derived from the one before, which keeps them falling. For a balcony of 8 m²
    // gross: net 7.76, reduced 3.88, floor 3.8412. An inconsistent one gets a floor area of 3.88 +
    // 0.5 = 4.38 instead.
    const double net = gross * 0.97;
    const double reduced = net * kind.reducedFactor;
    const double floor = reduced * 0.99;
    room.areas = {gross, net, reduced, floor, 0.0};
    if (inconsistent) room.areas[3] = reduced + 0.5; // a floor area above the reduced area breaks the order
    room.areasGiven = true;
    return room;
}

// Number and text are both filled whatever the type; callers give 0 for the number of a text
// parameter and leave the text empty for a number.
Headless::ParamValue Param(const char* name, API_AddParID type, double real, const char16_t* text = u"") {
    Headless::ParamValue param;
    param.name = name;
    param.type = type;
    param.typeMod = API_ParSimple;
    param.real = real;
    param.text = text;
    return param;
}

// A zone stamp's parameters as real ones carry them: finishes, heights, use and fire data, a dozen and more,
// with the TOP ID among them (not first, so that a lookup by name walks past others). topId empty: a zone
// stamp without stApartmentId.
Headless::ParamList ZoneStampParams(const RoomKind& kind, const std::u16string& topId, double height) {
    const bool wet = kind.category == WetRoom;
    Headless::ParamList params = {
        Param("stRoomHeight", APIParT_Length, height),
        Param("stFloorLevel", APIParT_Length, 0.0),
        Param("stFloorFinish", APIParT_CString, 0, wet ? u"Tiles" : u"Oak parquet"),
        Param("stWallFinish", APIParT_CString, 0, wet ? u"Tiles to 2.0 m" : u"Paint"),
        Param("stCeilingFinish", APIParT_CString, 0, u"Paint"),
        Param("stUsage", APIParT_CString, 0, kind.name),
        Param("stOccupants", APIParT_Integer, kind.category == Common ? 0 : 2),
        Param("stHeated", APIParT_Boolean, kind.reducedFactor < 1.0 ? 0 : 1),
        Param("stVentilation", APIParT_CString, 0, wet ? u"Exhaust" : u"Natural"),
        Param("stFireCompartment", APIParT_CString, 0, u"BA-2"),
        Param("stAcousticClass", APIParT_CString, 0, u"B"),
        Param("stSurfaceTolerance", APIParT_Length, 0.003),
        Param("stNote", APIParT_CString, 0, u""),
    };
    // Position 6 lies between stUsage and stOccupants. Entries added or removed before it in the
    // list above shift its neighbours, and the list must keep at least six entries.
    if (!topId.empty())
        params.insert(params.begin() + 6, Param("stApartmentId", APIParT_CString, 0, topId.c_str()));
    return params;
}

} // namespace

BuildingPlan SizeS() {
    return BuildingPlan{"S", 3, 2, 3, 0.05, 0x5EED0001};
}

BuildingPlan SizeM() {
    return BuildingPlan{"M", 10, 30, 5, 0.02, 0x5EED0002};
}

BuildingPlan SizeL() {
    return BuildingPlan{"L", 25, 200, 20, 0.02, 0x5EED0003};
}

BuildingPlan SizeXL() {
    return BuildingPlan{"XL", 50, 250, 25, 0.02, 0x5EED0004};
}

// Counts from 0 while the visible ID counts from 1, so index 0 is "TOP 1".
std::u16string TopIdOf(int top) {
    return Ascii("TOP " + std::to_string(top + 1));
}

BuildingStats FillBuilding(Headless::Model& model, const BuildingPlan& plan) {
    // A generator of its own for each call, so the result depends on the plan alone: the project
    // file and the open project of one plan hold the same building.
    Random random(plan.seed);
    BuildingStats stats;

    model.stories.clear();
    for (int storey = 0; storey < plan.storeys; ++storey)
        model.stories.push_back(Headless::Story{
            static_cast<short>(storey), Ascii("Storey " + std::to_string(storey)), storey * StoreyHeight_m});
    model.currentStory = 0;
    AddZoneCategories(model);

    // The share becomes a whole number out of a million, so the choice below compares integers:
    // 0.02 gives 20000.
    const std::uint64_t inconsistentPerMillion = static_cast<std::uint64_t>(plan.inconsistentShare * 1e6);
    for (int storey = 0; storey < plan.storeys; ++storey) {
        const short floor = static_cast<short>(storey);
        for (int t = 0; t < plan.topsPerStorey; ++t) {
            // Numbering runs on through the storeys, so no two apartments share an ID: with 30 per
            // storey, storey 2 and t = 4 give 64, which is "TOP 65".
            const int top = storey * plan.topsPerStorey + t;
            const std::u16string topId = TopIdOf(top);
            // Apartments stand in rows of 20. For t = 23 the remainder 3 gives x = 42 m and the
            // whole-number division 1 gives y = 10 m.
            const double x0 = (t % ApartmentsPerRow) * ApartmentWidth_m;
            const double y0 = (t / ApartmentsPerRow) * ApartmentDepth_m;
            const int roomCount = ApartmentSizes[random.Below(static_cast<int>(ApartmentSizes.size()))];
            for (int r = 0; r < roomCount; ++r) {
                // Drawn for every apartment room, also when the share is 0, so changing the share
                // leaves sizes and areas of the building as they were.
                const bool inconsistent = random.Next() % 1000000 < inconsistentPerMillion;
                const std::u16string number =
                    Ascii(std::to_string(storey) + "." + std::to_string(t + 1) + "." + std::to_string(r + 1));
                // Rooms are set four to a row, 3.5 m by 3.3 m apart: r = 6 goes to column 2 of row
                // 1, at x0 + 7.0 and y0 + 3.3. Even 11 rooms need just three rows.
                Headless::Element room = MakeRoom(ApartmentRooms[r], floor, number, x0 + (r % 4) * 3.5,
                                                  y0 + (r / 4) * 3.3, random, inconsistent);
                room.params = ZoneStampParams(ApartmentRooms[r], topId, StoreyHeight_m - 0.4);
                model.Add(std::move(room));
                ++stats.rooms;
                stats.inconsistentRooms += inconsistent ? 1 : 0;
            }
            ++stats.tops;
        }
        for (int c = 0; c < plan.commonPerStorey; ++c) {
            const std::u16string number = Ascii(std::to_string(storey) + ".C" + std::to_string(c + 1));
            // Corridors lie below the apartments, which start at y = 0: from -6 m a depth of at
            // most 5 m ends at -1 m. The widest, 60 m² at 3 m depth, is 20 m and fits the spacing
            // of 30 m.
            Headless::Element room = MakeRoom(Corridor, floor, number, c * 30.0, -6.0, random, false);
            room.params = ZoneStampParams(Corridor, u"", StoreyHeight_m - 0.4); // no stApartmentId: no TOP
            model.Add(std::move(room));
            ++stats.rooms;
            // Counted in rooms as well, so the rooms with a TOP ID are the difference between the
            // two.
            ++stats.roomsWithoutTopId;
        }
    }
    return stats;
}

} // namespace Bench
