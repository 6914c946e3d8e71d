// AreaFigures.cpp - weights rooms by a profile's classes and height bands, sums them, groups them into units.
#include "AreaFigures.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Headless {

namespace {

// Turns rooms into area figures under a profile: a room's area is weighted by its class and by the
// band its clear height falls in, then summed by figure and by enclosure. Rooms with a top are
// grouped into units, and the mix runs each unit through the same sums to place it by room count
// and area. Units and common rooms hold pointers into the caller's room vector, which must outlive
// them and not reallocate meanwhile.
std::string Metres(double m) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", m);
    return text;
}

} // namespace

// Digit runs compare by value without being converted, so a long run cannot overflow: leading
// zeros go, then the longer run is the larger, then the digits decide. "TOP 2" comes before "TOP
// 10" because one digit is shorter than two.
bool NaturalLess(const std::string& a, const std::string& b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const bool da = a[i] >= '0' && a[i] <= '9', db = b[j] >= '0' && b[j] <= '9';
        if (da && db) {
            std::size_t ei = i, ej = j;
            while (ei < a.size() && a[ei] >= '0' && a[ei] <= '9')
                ++ei;
            while (ej < b.size() && b[ej] >= '0' && b[ej] <= '9')
                ++ej;
            const std::string na = a.substr(i, ei - i), nb = b.substr(j, ej - j);
            const std::size_t za = na.find_first_not_of('0'), zb = nb.find_first_not_of('0');
            // A run of zeros alone becomes empty and so sorts below every other number.
            const std::string ta = za == std::string::npos ? "" : na.substr(za);
            const std::string tb = zb == std::string::npos ? "" : nb.substr(zb);
            if (ta.size() != tb.size()) return ta.size() < tb.size();
            if (ta != tb) return ta < tb;
            // Equal values may differ in length, as "02" and "2" do, so each side skips its own
            // run.
            i = ei;
            j = ej;
        } else {
            if (a[i] != b[j]) return a[i] < b[j];
            ++i;
            ++j;
        }
    }
    // One text has ended: "TOP 1" comes before "TOP 1a", while "02" and "2" rank as equal.
    return a.size() - i < b.size() - j;
}

RoomFigure FigureOfRoom(const AreaProfile& profile, const AreaRoom& room) {
    RoomFigure f;
    f.areaClass = profile.ClassOf(room.categoryCode, room.categoryName);
    // The index is not checked here; the profile must keep it within 0 to 4.
    f.area_m2 = room.areas[static_cast<std::size_t>(profile.areaIndex)];
    // The measured area is already set, but weight and weighted area stay 0.
    if (f.areaClass == nullptr || f.areaClass->listing == Listing::NotCounted) return f;
    double factor = 1.0;
    if (room.height_m) {
        double from = 0.0;
        // The first band above the height wins, so bands must ascend. With bands below 1.50 and
        // below 2.00, a height of 1.80 takes the second, labelled from 1.50 to under 2.00. A
        // height above them all keeps factor 1 and no label.
        for (const HeightBand& b : f.areaClass->bands) {
            // Heights are compared at the millimetre: 1.9999 is 2.00 as it was measured.
            if (std::round(*room.height_m * 1000) < std::round(b.below_m * 1000)) {
                factor = b.factor;
                f.band = "clear height " + Metres(from) + " to under " + Metres(b.below_m) + " m";
                break;
            }
            from = b.below_m;
        }
    }
    f.weight = profile.WeightOf(*f.areaClass) * factor;
    f.weighted_m2 = f.area_m2 * f.weight;
    if (profile.roundAt == RoundingPlace::Room) f.weighted_m2 = RoundArea(f.weighted_m2, profile.decimals, profile.mode);
    return f;
}

AreaSums SumRooms(const AreaProfile& profile, const std::vector<const AreaRoom*>& rooms) {
    AreaSums sums;
    // Every figure starts at 0, so one that no room adds to still appears.
    for (const AreaFigureKind& kind : profile.figures)
        sums.byFigure[kind.key] = 0.0;
    for (const std::string& e : profile.enclosures)
        sums.byEnclosure[e] = 0.0;
    for (const AreaRoom* room : rooms) {
        const RoomFigure f = FigureOfRoom(profile, *room);
        if (f.areaClass == nullptr) continue;
        // Counted before the listing test, so a habitable room whose area is not counted still
        // raises the number of rooms.
        if (f.areaClass->habitable) ++sums.habitableRooms;
        if (f.areaClass->listing == Listing::NotCounted) continue;
        sums.byFigure[f.areaClass->figure] += f.weighted_m2;
        if (!f.areaClass->enclosure.empty()) sums.byEnclosure[f.areaClass->enclosure] += f.weighted_m2;
    }
    // Sums of rounded values are rounded again only to take off the binary noise of the additions.
    for (auto& [key, value] : sums.byFigure)
        value = RoundArea(value, profile.decimals, profile.mode);
    for (auto& [key, value] : sums.byEnclosure)
        value = RoundArea(value, profile.decimals, profile.mode);
    // Adds the rounded figures, so the total agrees with what is listed: 10.004 and 10.004 at two
    // decimals, rounded to nearest, give 20.00 and not 20.01.
    for (const AreaFigureKind& kind : profile.figures)
        if (kind.listing == Listing::Counted) sums.total_m2 += sums.byFigure[kind.key];
    sums.total_m2 = RoundArea(sums.total_m2, profile.decimals, profile.mode);
    return sums;
}

std::vector<AreaUnit> UnitsOf(const std::vector<AreaRoom>& rooms) {
    std::map<std::string, AreaUnit> byTop;
    std::map<std::string, std::map<short, double>> areaByStory;
    for (const AreaRoom& room : rooms) {
        if (!room.top) continue;
        AreaUnit& unit = byTop[*room.top];
        unit.top = *room.top;
        unit.rooms.push_back(&room);
        // The main storey goes by area0, whichever area the profile measures.
        areaByStory[*room.top][room.story] += room.areas[0];
    }
    std::vector<AreaUnit> units;
    for (auto& [top, unit] : byTop) {
        // Starting below 0 lets a storey of zero area be chosen. Storeys come in ascending order
        // and only a larger area replaces the choice, so a tie goes to the lowest.
        double most = -1.0;
        for (const auto& [story, area] : areaByStory[top]) {
            unit.stories.push_back(story);
            if (area > most) {
                most = area;
                unit.mainStory = story;
            }
        }
        units.push_back(std::move(unit));
    }
    // Stable, so tops that rank as equal, such as "TOP 02" and "TOP 2", keep the map's text order.
    std::stable_sort(units.begin(), units.end(), [](const AreaUnit& a, const AreaUnit& b) {
        if (a.mainStory != b.mainStory) return a.mainStory < b.mainStory;
        return NaturalLess(a.top, b.top);
    });
    return units;
}

std::vector<const AreaRoom*> CommonRooms(const std::vector<AreaRoom>& rooms) {
    std::vector<const AreaRoom*> out;
    for (const AreaRoom& room : rooms)
        if (!room.top) out.push_back(&room);
    return out;
}

UnitMix MixOf(const AreaProfile& profile, const std::vector<AreaUnit>& units) {
    UnitMix mix;
    mix.roomCounts = {"1 room", "2 rooms", "3 rooms", "4 rooms", "5 rooms or more", "non-residential"};
    mix.areaBands = {"under 40 m²", "40 to under 60 m²", "60 to under 80 m²", "80 to under 100 m²",
                     "100 m² or more", "non-residential"};
    static const double bandTops[] = {40, 60, 80, 100};
    auto add = [&](short story, std::size_t byRooms, std::size_t byArea) {
        // Each unit is entered under its storey and again under the whole building; resize creates
        // the zeroed rows on first use.
        for (short s : {story, BuildingStory}) {
            mix.byRooms[s].resize(mix.roomCounts.size());
            mix.byArea[s].resize(mix.areaBands.size());
            ++mix.byRooms[s][byRooms];
            ++mix.byArea[s][byArea];
            ++mix.units[s];
        }
    };
    for (const AreaUnit& unit : units) {
        const AreaSums sums = SumRooms(profile, unit.rooms);
        if (sums.habitableRooms == 0) {
            add(unit.mainStory, mix.roomCounts.size() - 1, mix.areaBands.size() - 1);
            continue;
        }
        // The band is the number of limits reached: 60 m² reaches 40 and 60, giving index 2, "60
        // to under 80 m²".
        std::size_t band = 0;
        while (band < 4 && sums.total_m2 >= bandTops[band])
            ++band;
        // Seven habitable rooms are capped at 5, giving row 4, "5 rooms or more".
        add(unit.mainStory, static_cast<std::size_t>(std::min(sums.habitableRooms, 5) - 1), band);
    }
    return mix;
}

} // namespace Headless
