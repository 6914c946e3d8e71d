// IfcGeometry.hpp - placements and footprints: where a product stands and the outline of an extruded body.
#pragma once

#include "IfcBuilding.hpp"

#include <unordered_map>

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
[[nodiscard]] bool WorldFrame(const StepFile& file, const StepEntity* placement, double metresPerUnit, Frame* frame,
                std::string* problem);

// What reading one file's geometry may cost: every instance visited and every point made is one step. Each
// walk remembers what it visited and shares what it read (a curve named twice is read once), and the
// budget bounds what is left: instances named over and over, nested, would otherwise take time and memory
// that grow with the power of the nesting.
struct GeometryBudget {
    std::size_t left = 0;
    StepId at = 0; // the instance being read when the budget ran out

    bool Spend(std::size_t steps, StepId where) {
        if (steps > left) {
            left = 0;
            if (at == 0) at = where;
            return false;
        }
        left -= steps;
        return true;
    }
    bool Exceeded() const { return at != 0; }
    // The curves read for the current space, by instance.
    std::unordered_map<StepId, std::vector<Point2>> curves;
};

struct Footprint {
    std::vector<Point2> outline; // world coordinates, no repeated closing point; empty: none
    std::vector<std::vector<Point2>> holes;
    bool hasCentre = false; // the middle of the body's plan even where it has no footprint
    Point2 centre;
    std::string from;   // which representation gave it: "footprint", "extrusion" or "faces"
    std::string remark; // what a reader of the plan should know of it (pieces left out), else empty
};

// The points of a curve (polyline, composite, trimmed, indexed poly curve) in its own plane, scaled to
// metres. false and *problem when it is none of those or cannot be read.
[[nodiscard]] bool CurvePoints(const StepFile& file, const StepEntity* curve, double scale, int depth,
                 GeometryBudget* budget, std::vector<Point2>* out, std::string* problem);

// The outline and holes of a set of rings in the plan, as a polygon library unites them: the largest piece
// with its holes, the number of pieces in *pieces. evenOdd: rings inside rings are holes (outlines drawn as
// curves); else rings counter-clockwise add and clockwise ones cut (faces seen from above). false when the
// rings cover no area.
bool UnitedOutline(const std::vector<std::vector<Point2>>& rings, bool evenOdd, Footprint* footprint,
                   std::size_t* pieces);

// The outline of the space's 'FootPrint' representation (closed curves, also in a curve set), placed by the
// space's frame. false when the space has none; *problem is set when it has one that cannot be read.
[[nodiscard]] bool FootPrintOutline(const StepFile& file, const StepEntity& shape, const Frame& spaceFrame, double scale,
                      GeometryBudget* budget, Footprint* footprint, std::string* problem);

// The plan projection of a body of faces (polygonal and triangulated face sets, faceted breps, shell and
// face based surface models): the outline of their union seen from above. false and *problem when the item
// is no such body or its faces cover no area in plan.
[[nodiscard]] bool ProjectedFaces(const StepFile& file, const StepEntity& item, const Frame& frame, double scale,
                    GeometryBudget* budget, Footprint* footprint, std::string* problem);

// The area of a ring (no closing point), unsigned.
double RingArea(const std::vector<Point2>& ring);
// The footprint's centre: the middle of the points' bounding box; nothing for no points.
void SetCentre(const std::vector<Point2>& points, Footprint* footprint);
// Whether a ring crosses or touches itself.
bool RingCrossesItself(const std::vector<Point2>& ring);

// The space's outline in world coordinates, from the first of: its 'FootPrint' curve, the profile of its
// body's first extruded solid (for a profile standing upright and extruded sideways, the outline of what it
// sweeps), the plan projection of a body of faces. false and *problem when none gives one; *problem also
// when the budget runs out (budget->Exceeded()).
[[nodiscard]] bool ReadFootprint(const StepFile& file, const StepEntity& space, const Frame& spaceFrame,
                   double metresPerUnit, GeometryBudget* budget, Footprint* footprint, std::string* problem);

} // namespace Headless::Ifc
