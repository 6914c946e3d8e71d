// IfcGeometry.hpp - placements and footprints: where a product stands and the outline of an extruded body.
#pragma once

#include "IfcBuilding.hpp"

namespace Headless::Ifc {

// A rigid placement in space: origin and three axes, in metres.
struct Frame {
    double o[3] = {0, 0, 0};
    double x[3] = {1, 0, 0};
    double y[3] = {0, 1, 0};
    double z[3] = {0, 0, 1};

    void Apply(const double in[3], double out[3]) const; // a point of this frame in the outer one
    Frame Then(const Frame& inner) const;                // inner placed in this frame
};

// The world frame of an IfcLocalPlacement (following PlacementRelTo), lengths scaled by metresPerUnit.
// false and *problem when the chain is broken or endless.
bool WorldFrame(const StepFile& file, const StepEntity* placement, double metresPerUnit, Frame* frame,
                std::string* problem);

struct Footprint {
    std::vector<Point2> outline; // world coordinates, no repeated closing point; empty: none
    std::vector<std::vector<Point2>> holes;
    bool hasCentre = false; // the middle of the body's plan even where it has no footprint
    Point2 centre;
};

// The footprint of the space's body: the profile of its first extruded solid in world coordinates (for a
// profile standing upright and extruded sideways, the outline of what it sweeps). false and *problem when
// the body is no such solid; then the centre of its points' hull may still be known.
bool ReadFootprint(const StepFile& file, const StepEntity& space, const Frame& spaceFrame,
                   double metresPerUnit, Footprint* footprint, std::string* problem);

} // namespace Headless::Ifc
