// AreaProfile.hpp - an area profile: the rule by which a room's area counts towards its unit's figures.
//
// A profile names classes of rooms (picked by zone category code or name, first match wins), says for each
// whether its area counts towards the profile's total, is listed apart or does not count, with which weight
// and how the room's clear height changes that weight; it names the figures the areas add up to, the
// settings a project may give it, and the rounding rule and where it applies. docs/areas.md is the format.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Headless {

enum class Listing { Counted = 1, Apart = 2, NotCounted = 3 };
// The two rules a spreadsheet states as formulas of its own: ROUND and ROUNDDOWN.
enum class RoundingMode { HalfAwayFromZero = 1, Down = 2 };
// Room: each room's weighted area is rounded and the figures add the rounded values; Sum: rooms keep exact
// values and each figure is rounded once.
enum class RoundingPlace { Room = 1, Sum = 2 };

// A part of a room whose clear height is below below_m has its weight multiplied by factor; bands are
// ascending and the first that holds applies; at or above the last band the class's weight holds whole.
struct HeightBand {
    double below_m = 0.0;
    double factor = 1.0;
};

struct AreaClass {
    std::string key;
    std::string title;
    std::vector<std::string> categories; // patterns (* and ?, letter case ignored) on the code or the name
    Listing listing = Listing::Counted;
    std::string figure;        // the figure its areas add to; empty when not counted
    double weight = 1.0;       // when weightSetting is empty
    std::string weightSetting; // the key of the setting that gives the weight
    std::vector<HeightBand> bands;
    bool habitable = false;  // a room of the unit mix's count (living rooms, bedrooms)
    std::string enclosure;   // an enclosure key of the profile, or empty
    std::string rule;        // the rule as the profile's source states it, for every output
};

struct AreaFigureKind {
    std::string key;
    std::string title;
    Listing listing = Listing::Counted; // Counted figures make up the total; Apart ones are stated beside it
};

struct AreaSetting {
    std::string key;
    std::string title;
    double value = 0.0; // the default, or the project's value once applied
    double min = 0.0;
    double max = 0.0;
};

struct AreaProfile {
    std::string name;       // "woflv": what the command line and the project file call it
    std::string title;      // "Living area (WoFlV)"
    std::string edition;    // the rule's source and edition
    std::string totalTitle; // what the total is called, "Living area"
    int areaIndex = 1;      // which of the zone's five areas is the floor area measured (area0..area4)
    int decimals = 2;
    RoundingMode mode = RoundingMode::HalfAwayFromZero;
    RoundingPlace roundAt = RoundingPlace::Room;
    std::vector<AreaFigureKind> figures;
    std::vector<std::string> enclosures; // keys, in order; the counted total is also stated by each
    std::vector<AreaSetting> settings;
    std::vector<AreaClass> classes;
    std::string file; // where it was read from

    const AreaClass* ClassOf(const std::string& categoryCode, const std::string& categoryName) const;
    const AreaFigureKind* Figure(const std::string& key) const;
    double WeightOf(const AreaClass& c) const; // its weight, or its setting's value
    std::string RoundingText() const;          // "two decimals, half away from zero, per room"
};

// Reads a profile from its text; file names it in problems. false with *problem "FILE:PLACE: PROBLEM" (PLACE a
// JSON pointer, or "line L, column C" for text that is not JSON) and *profile untouched.
[[nodiscard]] bool ReadAreaProfile(const std::string& text, const std::string& file, AreaProfile* profile,
                                   std::string* problem);

// The names of the shipped profiles, in the order the docs give them.
const std::vector<std::string>& ShippedProfileNames();

// A shipped profile by name, or else a profile file by path. false with *problem naming what was asked for.
[[nodiscard]] bool LoadAreaProfile(const std::string& nameOrFile, AreaProfile* profile, std::string* problem);

// Applies "SETTING=VALUE" settings addressed to this profile ("woflv.balcony-weight"); others are left for
// the other profiles. false with *problem for an unknown setting of this profile or a value outside its range.
[[nodiscard]] bool ApplyAreaSetting(AreaProfile* profile, const std::string& key, double value,
                                    std::string* problem);

// x rounded to the given decimals by the mode. Binary noise below the 9th significant decimal is taken off
// first, so that 1.825 rounds as the decimal it stands for.
double RoundArea(double x, int decimals, RoundingMode mode);

} // namespace Headless
