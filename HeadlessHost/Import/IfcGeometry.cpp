// IfcGeometry.cpp - placements (IfcLocalPlacement, IfcAxis2Placement2D/3D), curves (polylines, composite,
// trimmed and indexed poly curves), the footprints of extruded bodies (arbitrary, rectangle and circle
// profiles) and the order in which a space's representations are tried for its outline.
#include "IfcGeometry.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Headless::Ifc {

namespace {

// Works out where a space stands and what area it covers in plan, with lengths scaled to metres as
// they are read. WorldFrame folds a chain of placements into one Frame. ReadFootprint then tries
// the drawn footprint, an extruded solid and the faces, in that order. For a solid, the profile's
// points are gathered in the profile's own plane and moved into the world last. CurvePoints and
// ReadCurve call each other for nested curves and share the step budget and the curve cache in
// GeometryBudget. A failure returns false with its reason in *problem.
constexpr int MaxChain = 64; // placements on placements, boolean results on boolean results
constexpr int CircleSegments = 32;

double Dot(const double a[3], const double b[3]) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

bool Normalize(double v[3]) {
    double n = std::sqrt(Dot(v, v));
    // The comparison is negated so that a NaN length fails as well. On failure v keeps its old
    // values.
    if (!(n > 1e-12) || !std::isfinite(n)) return false;
    for (int i = 0; i < 3; ++i)
        v[i] /= n;
    return true;
}

void Cross(const double a[3], const double b[3], double out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// Turns a vector without moving it; the frame's axes are the columns of the matrix. With x =
// (0,1,0) and y = (-1,0,0), in = (2,0,0) gives (0,2,0). out must be a different array from in,
// because in is read again after out[0] is written.
void Rotate(const Frame& f, const double in[3], double out[3]) {
    for (int i = 0; i < 3; ++i)
        out[i] = f.x[i] * in[0] + f.y[i] * in[1] + f.z[i] * in[2];
}

// Up to three numbers of a list attribute (coordinates, direction ratios); the rest stay as given.
bool Triple(const StepEntity& entity, std::size_t index, double out[3]) {
    const StepValue* list = Attr(entity, index);
    if (list == nullptr || list->kind != StepValue::Kind::List || list->items.empty()) return false;
    // Numbers are stored as they are checked, so a list that fails at its second item has already
    // changed out[0].
    for (std::size_t i = 0; i < list->items.size() && i < 3; ++i) {
        if (!list->items[i].IsNumber()) return false;
        out[i] = list->items[i].number;
    }
    return true;
}

bool PointOf(const StepEntity* point, double scale, double out[3], std::string* problem) {
    // Cleared first because Triple leaves missing coordinates alone: a 2D point (2, 3) at scale
    // 0.001 becomes (0.002, 0.003, 0).
    out[0] = out[1] = out[2] = 0.0;
    if (point == nullptr || point->type != "IFCCARTESIANPOINT" || !Triple(*point, 0, out)) {
        *problem = point == nullptr ? "a point is missing"
                                    : "#" + std::to_string(point->id) + " is no readable IFCCARTESIANPOINT";
        return false;
    }
    for (int i = 0; i < 3; ++i)
        out[i] *= scale;
    return true;
}

bool DirectionOf(const StepEntity* direction, double out[3]) {
    return direction != nullptr && direction->type == "IFCDIRECTION" && Triple(*direction, 0, out);
}

// The frame of an IfcAxis2Placement2D or 3D; a placement left out ($) is the identity.
bool PlacementFrame(const StepFile& file, const StepEntity* placement, double scale, Frame* frame,
                    std::string* problem) {
    *frame = Frame{};
    if (placement == nullptr) return true;
    bool is3d = placement->type == "IFCAXIS2PLACEMENT3D";
    if (!is3d && placement->type != "IFCAXIS2PLACEMENT2D") {
        *problem = "placement #" + std::to_string(placement->id) + " is " + placement->type + ", not read";
        return false;
    }
    if (!PointOf(RefAttr(file, *placement, 0), scale, frame->o, problem)) return false;
    double z[3] = {0, 0, 1}, x[3] = {1, 0, 0};
    // An axis left out keeps the default (0,0,1), but one that is given and cannot be read is an
    // error, so a body is not silently stood upright.
    if (is3d && Attr(*placement, 1) != nullptr && !DirectionOf(RefAttr(file, *placement, 1), z)) {
        *problem = "the axis of placement #" + std::to_string(placement->id) + " cannot be read";
        return false;
    }
    // The 2D placement has no axis attribute, so its reference direction comes one place earlier
    // than in the 3D one.
    std::size_t refIndex = is3d ? 2 : 1;
    if (Attr(*placement, refIndex) != nullptr && !DirectionOf(RefAttr(file, *placement, refIndex), x)) {
        *problem =
            "the reference direction of placement #" + std::to_string(placement->id) + " cannot be read";
        return false;
    }
    if (!is3d) x[2] = 0.0;
    // z has to be of unit length before the projection below, which takes Dot(x, z) as the length
    // of x along z.
    if (!Normalize(z)) {
        *problem = "placement #" + std::to_string(placement->id) + " has a zero axis";
        return false;
    }
    // The reference direction need not be square to the axis, so its part along z is taken out.
    // With z = (0,0,1) and x = (3,0,4), along is 4 and x becomes (3,0,0), then (1,0,0).
    double along = Dot(x, z);
    for (int i = 0; i < 3; ++i)
        x[i] -= along * z[i];
    if (!Normalize(x)) { // the reference direction along the axis: any perpendicular will do
        // The helper is the world X axis unless z lies close to it, then the world Y axis, so the
        // cross product cannot vanish. For z = (1,0,0) the helper is (0,1,0) and x becomes
        // (0,0,-1).
        double other[3] = {std::fabs(z[0]) < 0.9 ? 1.0 : 0.0, std::fabs(z[0]) < 0.9 ? 0.0 : 1.0, 0.0};
        Cross(other, z, x);
        Normalize(x);
    }
    for (int i = 0; i < 3; ++i) {
        frame->z[i] = z[i];
        frame->x[i] = x[i];
    }
    // z cross x, in this order, gives a right-handed frame; swapping the two would mirror
    // everything placed in it.
    Cross(frame->z, frame->x, frame->y);
    return true;
}

void AddPoint(std::vector<Point2>* points, Point2 p) {
    // Compares with the last point only, so the joint shared by two curve segments is stored once
    // while a closing point equal to the first one stays; ClosedOutline removes that.
    if (!points->empty() && std::fabs(points->back().x - p.x) < 1e-9 &&
        std::fabs(points->back().y - p.y) < 1e-9)
        return;
    points->push_back(p);
}

bool TrimmedCurvePoints(const StepFile& file, const StepEntity& curve, double scale, std::vector<Point2>* out,
                        std::string* problem) {
    // Only the trimming points are taken: an arc becomes its chord.
    Point2 ends[2];
    // Attributes 1 and 2 are the two trimmings. Each is a list that may hold a parameter value, a
    // point reference or both; parameter values are passed over, and if several points are given
    // the last one counts.
    for (std::size_t k = 0; k < 2; ++k) {
        const StepValue* trims = Attr(curve, 1 + k);
        bool found = false;
        if (trims != nullptr && trims->kind == StepValue::Kind::List)
            for (const StepValue& t : trims->items)
                if (t.kind == StepValue::Kind::Ref) {
                    double p[3];
                    if (!PointOf(file.Find(t.ref), scale, p, problem)) return false;
                    ends[k] = {p[0], p[1]};
                    found = true;
                }
        if (!found) {
            *problem =
                "trimmed curve #" + std::to_string(curve.id) + " is trimmed by parameters only, not read";
            return false;
        }
    }
    const StepValue* sense = Attr(curve, 3);
    bool forward = sense == nullptr || sense->kind != StepValue::Kind::Enum || sense->text != "F";
    AddPoint(out, forward ? ends[0] : ends[1]);
    AddPoint(out, forward ? ends[1] : ends[0]);
    return true;
}

bool IndexedPolyCurvePoints(const StepFile& file, const StepEntity& curve, double scale,
                            GeometryBudget* budget, std::vector<Point2>* out, std::string* problem) {
    const StepEntity* list = RefAttr(file, curve, 0);
    const StepValue* coords = list == nullptr ? nullptr : Attr(*list, 0);
    if (coords == nullptr || coords->kind != StepValue::Kind::List) {
        *problem = "indexed poly curve #" + std::to_string(curve.id) + " has no point list";
        return false;
    }
    std::vector<Point2> points;
    // Paid before the points are copied, so an oversized list is refused without taking memory for
    // it.
    if (!budget->Spend(coords->items.size(), list->id)) {
        *problem = "the geometry takes too many steps";
        return false;
    }
    for (const StepValue& c : coords->items) {
        if (c.kind != StepValue::Kind::List || c.items.size() < 2 || !c.items[0].IsNumber() ||
            !c.items[1].IsNumber()) {
            *problem = "point list #" + std::to_string(list->id) + " holds something not a point";
            return false;
        }
        points.push_back({c.items[0].number * scale, c.items[1].number * scale});
    }
    const StepValue* segments = Attr(curve, 1);
    // Without segments the points are joined in the order of the list.
    if (segments == nullptr) {
        for (const Point2& p : points)
            AddPoint(out, p);
        return true;
    }
    if (segments->kind != StepValue::Kind::List) {
        *problem = "indexed poly curve #" + std::to_string(curve.id) + " has malformed segments";
        return false;
    }
    for (const StepValue& segment : segments->items) {
        // A segment is either a typed value wrapping its index list or the bare list itself. Line
        // and arc segments are treated alike: an arc's three indices give two chords through its
        // middle point.
        const StepValue* indices = segment.kind == StepValue::Kind::Typed ? &segment.items[0] : &segment;
        if (indices->kind != StepValue::Kind::List) continue;
        if (!budget->Spend(indices->items.size(), curve.id)) {
            *problem = "the geometry takes too many steps";
            return false;
        }
        for (const StepValue& index : indices->items) {
            double i = index.number;
            // Indices count from 1, so with 4 points 1 to 4 are valid and 4 reads points[3]. The
            // negated range test also turns away NaN before the cast to an integer.
            if (!index.IsNumber() || !(i >= 1 && i <= static_cast<double>(points.size()))) {
                *problem =
                    "indexed poly curve #" + std::to_string(curve.id) + " names a point it does not have";
                return false;
            }
            AddPoint(out, points[static_cast<std::size_t>(i) - 1]);
        }
    }
    return true;
}

bool ReadCurve(const StepFile& file, const StepEntity& curve, double scale, int depth, GeometryBudget* budget,
               std::vector<Point2>* out, std::string* problem) {
    if (curve.type == "IFCPOLYLINE") {
        std::vector<const StepEntity*> points = RefsAttr(file, curve, 0);
        if (!budget->Spend(points.size(), curve.id)) {
            *problem = "the geometry takes too many steps";
            return false;
        }
        for (const StepEntity* point : points) {
            double p[3];
            if (!PointOf(point, scale, p, problem)) return false;
            AddPoint(out, {p[0], p[1]});
        }
        return true;
    }
    if (curve.type == "IFCCOMPOSITECURVE") {
        for (const StepEntity* segment : RefsAttr(file, curve, 0)) {
            if (segment->type != "IFCCOMPOSITECURVESEGMENT" &&
                segment->type != "IFCREPARAMETRISEDCOMPOSITECURVESEGMENT") {
                *problem = "composite curve #" + std::to_string(curve.id) + " holds " + segment->type;
                return false;
            }
            // The segment gets a list of its own so that it can be reversed without touching the
            // points already in out.
            std::vector<Point2> part;
            if (!CurvePoints(file, RefAttr(file, *segment, 2), scale, depth + 1, budget, &part, problem))
                return false;
            // A segment with sense F runs against its parent curve. After a segment A to B, a
            // parent curve C to B marked F is turned into B to C, and AddPoint merges the two Bs.
            const StepValue* sense = Attr(*segment, 1);
            if (sense != nullptr && sense->kind == StepValue::Kind::Enum && sense->text == "F")
                part.assign(part.rbegin(), part.rend());
            // Copying costs steps at this level too, on top of what CurvePoints charged for the
            // part; otherwise deep nesting could multiply points unpaid.
            if (!budget->Spend(part.size(), curve.id)) {
                *problem = "the geometry takes too many steps";
                return false;
            }
            for (const Point2& p : part)
                AddPoint(out, p);
        }
        return true;
    }
    if (curve.type == "IFCTRIMMEDCURVE") return TrimmedCurvePoints(file, curve, scale, out, problem);
    if (curve.type == "IFCINDEXEDPOLYCURVE")
        return IndexedPolyCurvePoints(file, curve, scale, budget, out, problem);
    *problem = "curve #" + std::to_string(curve.id) + " is " + curve.type + ", not read";
    return false;
}

// A closed outline: the closing point dropped, at least three corners.
bool ClosedOutline(std::vector<Point2>* points, const StepEntity& curveOwner, std::string* problem) {
    // A square drawn with five points, the last equal to the first, is left with four. A curve
    // whose ends lie apart is accepted as well, and its closing edge then runs from the last point
    // to the first.
    if (points->size() > 1 && std::fabs(points->front().x - points->back().x) < 1e-9 &&
        std::fabs(points->front().y - points->back().y) < 1e-9)
        points->pop_back();
    if (points->size() < 3) {
        *problem = "profile #" + std::to_string(curveOwner.id) + " has fewer than three corners";
        return false;
    }
    return true;
}

// The profile's outline and holes in the profile's own plane, in metres.
bool ProfileOutline(const StepFile& file, const StepEntity* profile, double scale, GeometryBudget* budget,
                    std::vector<Point2>* outline, std::vector<std::vector<Point2>>* holes,
                    std::string* problem) {
    if (profile == nullptr) {
        *problem = "an extruded body has no profile";
        return false;
    }
    const std::string& type = profile->type;
    if (type == "IFCARBITRARYCLOSEDPROFILEDEF" || type == "IFCARBITRARYPROFILEDEFWITHVOIDS") {
        if (!CurvePoints(file, RefAttr(file, *profile, 2), scale, 0, budget, outline, problem)) return false;
        if (!ClosedOutline(outline, *profile, problem)) return false;
        if (type == "IFCARBITRARYPROFILEDEFWITHVOIDS")
            for (const StepEntity* inner : RefsAttr(file, *profile, 3)) {
                // A hole that cannot be read fails the whole profile; dropping it would report too
                // large an area.
                std::vector<Point2> hole;
                if (!CurvePoints(file, inner, scale, 0, budget, &hole, problem)) return false;
                if (!ClosedOutline(&hole, *profile, problem)) return false;
                holes->push_back(std::move(hole));
            }
        return true;
    }
    Frame position;
    // The arbitrary profiles have returned by now: their curves are already drawn in the profile's
    // plane, while these two shapes are centred on a placement of their own.
    if (type == "IFCRECTANGLEPROFILEDEF" || type == "IFCCIRCLEPROFILEDEF") {
        if (!PlacementFrame(file, RefAttr(file, *profile, 2), scale, &position, problem)) return false;
    }
    std::vector<Point2> local;
    if (type == "IFCRECTANGLEPROFILEDEF") {
        double xDim = 0, yDim = 0;
        if (!NumberAttr(*profile, 3, &xDim) || !NumberAttr(*profile, 4, &yDim)) {
            *problem = "rectangle profile #" + std::to_string(profile->id) + " has no dimensions";
            return false;
        }
        // Half sizes, since the rectangle lies around its placement's origin: 4000 by 3000 at
        // scale 0.001 gives corners at plus or minus 2 and 1.5.
        double hx = xDim * scale / 2, hy = yDim * scale / 2;
        local = {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}};
    } else if (type == "IFCCIRCLEPROFILEDEF") {
        double radius = 0;
        if (!NumberAttr(*profile, 3, &radius)) {
            *problem = "circle profile #" + std::to_string(profile->id) + " has no radius";
            return false;
        }
        // The corners lie on the circle, 360 / 32 = 11.25 degrees apart, so the polygon is
        // slightly smaller than the circle. The first corner is not repeated at the end.
        for (int i = 0; i < CircleSegments; ++i) {
            double a = 2 * std::numbers::pi * i / CircleSegments;
            local.push_back({radius * scale * std::cos(a), radius * scale * std::sin(a)});
        }
    } else {
        *problem = "profile #" + std::to_string(profile->id) + " is " + type + ", not read";
        return false;
    }
    for (const Point2& p : local) {
        double in[3] = {p.x, p.y, 0}, out[3];
        position.Apply(in, out);
        outline->push_back({out[0], out[1]});
    }
    return true;
}

// The first extruded solid among a representation's items, looking through boolean results.
const StepEntity* ExtrudedSolid(const StepFile& file, const StepEntity* item, int depth) {
    // The depth limit also ends a boolean result that refers back to itself.
    if (item == nullptr || depth > MaxChain) return nullptr;
    if (item->type == "IFCEXTRUDEDAREASOLID" || item->type == "IFCEXTRUDEDAREASOLIDTAPERED") return item;
    // Attribute 1 is the first operand, the body being cut. The second is not looked at, so what a
    // cut takes away does not show in the outline.
    if (item->type == "IFCBOOLEANCLIPPINGRESULT" || item->type == "IFCBOOLEANRESULT")
        return ExtrudedSolid(file, RefAttr(file, *item, 1), depth + 1);
    return nullptr;
}

// The convex hull of points (monotone chain), counter-clockwise.
std::vector<Point2> Hull(std::vector<Point2> points) {
    // The chain below needs the points from left to right, equal x from bottom to top.
    std::sort(points.begin(), points.end(),
              [](const Point2& a, const Point2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    if (points.size() < 3) return points;
    // Twice the signed area of the triangle o, a, b: positive for a left turn, near zero for
    // points in line.
    auto turn = [](const Point2& o, const Point2& a, const Point2& b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    // Room for both chains, as each of them adds a point at most once.
    std::vector<Point2> hull(2 * points.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Drops the last corner while it makes a right turn or lies on a straight line. For (0,0),
        // (0,1), (1,0), (1,1) the corner (0,1) goes when (1,0) arrives, leaving (0,0), (1,0),
        // (1,1) as the lower chain.
        while (k >= 2 && turn(hull[k - 2], hull[k - 1], points[i]) <= 1e-12)
            --k;
        hull[k++] = points[i];
    }
    // The way back builds the upper chain. lower keeps it from removing corners of the finished
    // lower chain; in the example k is 3, so nothing is dropped until a fourth point is in.
    for (std::size_t i = points.size() - 1, lower = k + 1; i > 0; --i) {
        while (k >= lower && turn(hull[k - 2], hull[k - 1], points[i - 1]) <= 1e-12)
            --k;
        hull[k++] = points[i - 1];
    }
    // The upper chain ends at the starting point, which is cut off here. Points all in one line
    // leave two, which the caller detects by the size.
    hull.resize(k - 1);
    return hull;
}

// The extruded solid a space's shape is, its 'Body' representations tried first; none when it has none.
// *items gets the items of the representations looked at, for their faces.
const StepEntity* BodySolid(const StepFile& file, const StepEntity& shape,
                            std::vector<const StepEntity*>* items) {
    const StepEntity* solid = nullptr;
    for (int pass = 0; pass < 2 && solid == nullptr; ++pass) // 'Body' representations first, then any
        for (const StepEntity* representation : RefsAttr(file, shape, 2)) {
            std::string identifier;
            TextAttr(*representation, 1, &identifier);
            // The first pass takes the 'Body' representations and the second the others, so no
            // item is listed twice. The second pass runs only if the first found no solid.
            if ((pass == 0) != (identifier == "Body")) continue;
            if (identifier == "FootPrint") continue;
            for (const StepEntity* item : RefsAttr(file, *representation, 3)) {
                // The first solid wins, but items are still collected so that ReadFootprint can
                // try their faces when there is no solid.
                if (solid == nullptr) solid = ExtrudedSolid(file, item, 0);
                items->push_back(item);
            }
        }
    return solid;
}

// The plan of an extruded solid: its profile where it is swept upwards, else the hull of its two ends.
bool ExtrusionFootprint(const StepFile& file, const StepEntity& solid, const Frame& spaceFrame,
                        double metresPerUnit, GeometryBudget* budget, Footprint* footprint,
                        std::string* problem) {
    footprint->from = "extrusion";
    Frame solidFrame;
    if (!PlacementFrame(file, RefAttr(file, solid, 1), metresPerUnit, &solidFrame, problem)) return false;
    // The profile lies in the solid's frame and the solid in the space's, so one combined frame
    // takes profile points straight to the world.
    Frame world = spaceFrame.Then(solidFrame);
    double direction[3] = {0, 0, 1}, sweep[3];
    if (!DirectionOf(RefAttr(file, solid, 2), direction) || !Normalize(direction)) {
        *problem = "extruded solid #" + std::to_string(solid.id) + " has no direction";
        return false;
    }
    // The extrusion direction is given in the solid's frame. It is a direction, so it is turned
    // but not moved by the origin.
    Rotate(world, direction, sweep);
    std::vector<Point2> local;
    std::vector<std::vector<Point2>> localHoles;
    if (!ProfileOutline(file, RefAttr(file, solid, 0), metresPerUnit, budget, &local, &localHoles, problem))
        return false;
    // Places points in the plan, moved by shift metres along the sweep: 0 is the starting end of
    // the body, the full depth its far end.
    auto toWorld = [&](const std::vector<Point2>& points, double shift) {
        std::vector<Point2> out;
        for (const Point2& p : points) {
            double in[3] = {p.x, p.y, 0}, w[3];
            world.Apply(in, w);
            out.push_back({w[0] + shift * sweep[0], w[1] + shift * sweep[1]});
        }
        return out;
    };
    // Within about 8 degrees of vertical, up or down, the plan is taken to be the profile itself
    // and the slight sideways drift is ignored.
    if (std::fabs(sweep[2]) >= 0.99) {
        footprint->outline = toWorld(local, 0.0);
        for (const auto& hole : localHoles)
            footprint->holes.push_back(toWorld(hole, 0.0));
        SetCentre(footprint->outline, footprint);
        return true;
    }
    // An upright profile swept sideways (a stair's section, say) covers the hull of its two ends.
    double depth = 0.0;
    NumberAttr(solid, 3, &depth);
    // An upright section is seen from above as a line, so its two ends span the plan: a section 3
    // m wide swept 2 m square to itself covers 3 by 2 m.
    std::vector<Point2> ends = toWorld(local, 0.0), far = toWorld(local, depth * metresPerUnit);
    ends.insert(ends.end(), far.begin(), far.end());
    std::vector<Point2> hull = Hull(ends);
    // Set before the checks below, so that a caller still gets the middle of the body when no
    // outline can be given.
    SetCentre(hull, footprint);
    // world.z is the normal of the profile's plane and is level when the profile stands upright. A
    // slanted profile covers an area of its own in plan, and the hull would fill in its recesses.
    if (std::fabs(world.z[2]) > 1e-6) {
        *problem = "extruded solid #" + std::to_string(solid.id) + " is a slanted profile extruded sideways";
        return false;
    }
    if (hull.size() < 3) {
        *problem = "extruded solid #" + std::to_string(solid.id) + " covers no area in plan";
        return false;
    }
    footprint->outline = hull;
    return true;
}

} // namespace

void SetCentre(const std::vector<Point2>& points, Footprint* footprint) {
    if (points.empty()) return;
    // The box starts from the first point, not from zero, which would pull the world origin into
    // it. Points (10,0), (14,0), (14,2) give the centre (12,1).
    double minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
    for (const Point2& p : points) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    footprint->hasCentre = true;
    footprint->centre = {(minX + maxX) / 2, (minY + maxY) / 2};
}

bool CurvePoints(const StepFile& file, const StepEntity* curve, double scale, int depth,
                 GeometryBudget* budget, std::vector<Point2>* out, std::string* problem) {
    if (curve == nullptr) {
        *problem = "a profile has no curve";
        return false;
    }
    // A composite curve that contains itself is not in the cache yet while it is being read, so
    // this limit is what ends the recursion.
    if (depth > MaxChain) {
        *problem = "curve #" + std::to_string(curve->id) + " is nested too deep";
        return false;
    }
    if (!budget->Spend(1, curve->id)) {
        *problem = "the geometry takes too many steps";
        return false;
    }
    // A curve named again (by composite curves sharing their segments) is read once.
    auto known = budget->curves.find(curve->id);
    if (known == budget->curves.end()) {
        std::vector<Point2> points;
        // Points are cached only after a complete read, and the entry is made after nested curves
        // have added theirs. They are stored unplaced and keyed by id alone, so one scale must
        // hold until the cache is cleared.
        if (!ReadCurve(file, *curve, scale, depth, budget, &points, problem)) return false;
        known = budget->curves.emplace(curve->id, std::move(points)).first;
    }
    // Sharing saves reading but not copying, so the points are paid for on every use.
    if (!budget->Spend(known->second.size(), curve->id)) {
        *problem = "the geometry takes too many steps";
        return false;
    }
    for (const Point2& p : known->second)
        AddPoint(out, p);
    return true;
}

void Frame::Apply(const double in[3], double out[3]) const {
    Rotate(*this, in, out);
    for (int i = 0; i < 3; ++i)
        out[i] += o[i];
}

// The inner origin is a point and is turned and moved; the axes are only turned. With this origin
// at (10,0,0), x = (0,1,0) and inner origin (2,0,0), the result stands at (10,2,0).
Frame Frame::Then(const Frame& inner) const {
    Frame f;
    Apply(inner.o, f.o);
    Rotate(*this, inner.x, f.x);
    Rotate(*this, inner.y, f.y);
    Rotate(*this, inner.z, f.z);
    return f;
}

// Collects the local frames from the product outwards, then multiplies them from the outermost
// inwards. No placement at all gives the identity, and *frame is written only on success.
bool WorldFrame(const StepFile& file, const StepEntity* placement, double metresPerUnit, Frame* frame,
                std::string* problem) {
    std::vector<Frame> chain;
    for (int depth = 0; placement != nullptr; ++depth) {
        // Counting from 0, a chain of 65 placements passes and the next one fails; a loop ends
        // here too.
        if (depth > MaxChain) {
            *problem = "placement #" + std::to_string(placement->id) + " is placed relative to itself";
            return false;
        }
        if (placement->type != "IFCLOCALPLACEMENT") {
            *problem =
                "placement #" + std::to_string(placement->id) + " is " + placement->type + ", not read";
            return false;
        }
        Frame local;
        if (!PlacementFrame(file, RefAttr(file, *placement, 1), metresPerUnit, &local, problem)) return false;
        chain.push_back(local);
        placement = RefAttr(file, *placement, 0);
    }
    *frame = Frame{};
    // The last frame collected is the outermost and has to be applied first; the order matters
    // because a turn further out also moves the origins further in.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        *frame = frame->Then(*it);
    return true;
}

bool ReadFootprint(const StepFile& file, const StepEntity& space, const Frame& spaceFrame,
                   double metresPerUnit, GeometryBudget* budget, Footprint* footprint, std::string* problem) {
    *footprint = Footprint{};
    // Cached curves belong to one space; the budget's remaining steps carry on from space to
    // space.
    budget->curves.clear();
    const StepEntity* shape = RefAttr(file, space, 6);
    if (shape == nullptr) {
        *problem = "no body (the space has no representation)";
        return false;
    }
    std::string footPrintProblem;
    // The problem is kept aside: an unreadable footprint does not stop the search, and its reason
    // is reported only if the faces give nothing either.
    if (FootPrintOutline(file, *shape, spaceFrame, metresPerUnit, budget, footprint, &footPrintProblem))
        return true;
    // With the budget spent, the other ways would fail as well, so the search ends with the reason
    // already known.
    if (budget->Exceeded()) {
        *problem = footPrintProblem;
        return false;
    }
    std::vector<const StepEntity*> items; // 'Body' representations' items first
    // Once a solid is found its result is final, good or bad; the faces are tried only when there
    // is none.
    const StepEntity* solid = BodySolid(file, *shape, &items);
    if (solid != nullptr)
        return ExtrusionFootprint(file, *solid, spaceFrame, metresPerUnit, budget, footprint, problem);
    // The reason kept is the first body of faces that could not be read; that a later item (a bounding
    // box of another representation) is no body at all says nothing about why.
    std::string facesProblem;
    bool facesOfNoBody = true;
    for (const StepEntity* item : items) {
        std::string itemProblem;
        if (ProjectedFaces(file, *item, spaceFrame, metresPerUnit, budget, footprint, &itemProblem))
            return true;
        // Tells an item that is no body of faces from one that failed to read by how the message
        // begins, so this test depends on the wording ProjectedFaces uses.
        const bool noBody = itemProblem.rfind("the body is ", 0) == 0;
        // For a bounding box, then a broken face set, then another box, the first reason is
        // replaced by the second and the third is ignored.
        if (facesProblem.empty() || (facesOfNoBody && !noBody)) {
            facesProblem = itemProblem;
            facesOfNoBody = noBody;
        }
        if (budget->Exceeded()) {
            facesProblem = itemProblem;
            break;
        }
    }
    *problem = !footPrintProblem.empty() ? footPrintProblem
               : !facesProblem.empty()   ? facesProblem
                                         : "the body is no extruded profile nor a body of faces";
    return false;
}

} // namespace Headless::Ifc
