// VersionRooms.hpp - one version of a building as a comparison reads it: its storeys and its rooms' unit,
// category, names, areas and outline.
#pragma once

#include "Model.hpp"
#include "PlanGeometry.hpp"

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace Headless::Compare {

// Two areas, or two figures, closer than this are the same: below it lies the noise of arithmetic and of
// outlines read again from a file, far below the hundredth of a square metre that stamps show.
inline constexpr double SameArea_m2 = 0.0001;

struct VersionStorey {
    short index = 0;
    std::u16string name;
};

struct VersionRoom {
    const Element* zone = nullptr;
    std::size_t storey = 0;        // into Version::storeys
    std::u16string top;            // the TOP ID; empty for a room without one
    std::u16string category;       // the zone category's code, else its name, else "#index"
    std::array<double, 5> areas{}; // area0 .. area4, as the host computes them
    std::vector<Ring> rings;       // the outline first, then its holes
    double outlineArea = 0;        // m², of the outline less its holes
    Rect box;                      // around the outline; empty (min > max) without one
    bool HasOutline() const {
        return std::isfinite(outlineArea) && outlineArea > 0 && std::isfinite(box.minX) &&
               std::isfinite(box.minY) && std::isfinite(box.maxX) && std::isfinite(box.maxY);
    }
};

struct Version {
    std::string name; // how the report names the version: its file
    const Model* model = nullptr;
    std::vector<VersionStorey> storeys; // by index; every story a living room stands on is one
    std::vector<VersionRoom> rooms;     // the living zones, in project order
};

// The version of a model; the model must outlive it.
Version ReadVersion(const Model& model, std::string name);

// How the report names a room: "number name", or its id when it has neither.
std::string RoomLabel(const VersionRoom& room);
// How the report names a unit: its TOP ID, or "no TOP ID".
std::string UnitLabel(const std::u16string& top);
// How the report names a storey: "2 Level 2".
std::string StoreyLabel(const VersionStorey& storey);

} // namespace Headless::Compare
