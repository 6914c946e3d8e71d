// IfcPlan.cpp - outlines in plan: 'FootPrint' curves, the projection of bodies made of faces seen from above,
// and the union of rings by the polygon library.
#include "IfcGeometry.hpp"
#include "Ring.hpp"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace Headless::Ifc {

namespace {

// 2.34567 m becomes 23457 on the grid and comes back as 2.3457 m. One grid unit of area is 1e-8
// m², the unit ClipperLib::Area answers in below.
constexpr double UnitsPerMetre = 1e4;        // the polygon library's integer grid: a tenth of a millimetre
// At this limit a coordinate is 1e11 grid units, far inside the 64-bit integers the polygon
// library uses by default.
constexpr double FarthestCoordinate_m = 1e7; // beyond it a coordinate is taken as broken
constexpr int MaxNesting = 16;               // models of shells of faces of bounds of loops

const char* const TooManySteps = "the geometry takes too many steps";

// The comparisons are negated so that NaN fails too, since NaN <= limit is false; llround then
// never gets a value it cannot convert. On false *out is not written, and both callers give up the
// whole ring rather than go on without the corner.
bool OnGrid(const Point2& p, ClipperLib::IntPoint* out) {
    if (!(std::fabs(p.x) <= FarthestCoordinate_m) || !(std::fabs(p.y) <= FarthestCoordinate_m)) return false;
    *out = {static_cast<ClipperLib::cInt>(std::llround(p.x * UnitsPerMetre)),
            static_cast<ClipperLib::cInt>(std::llround(p.y * UnitsPerMetre))};
    return true;
}

// The ring comes back rounded to the grid, so a coordinate can differ from the drawn one by up to
// 0.05 mm. Corners the union made where edges cross are in it as well.
std::vector<Point2> FromGrid(const ClipperLib::Path& path) {
    std::vector<Point2> ring;
    ring.reserve(path.size());
    for (const ClipperLib::IntPoint& p : path)
        ring.push_back({static_cast<double>(p.X) / UnitsPerMetre, static_cast<double>(p.Y) / UnitsPerMetre});
    return ring;
}

// A point in 3D of a list of coordinates ((x,y,z) or (x,y)).
bool Coordinates(const StepValue& value, double scale, double out[3]) {
    // Zeroing first gives a point of two coordinates the height 0. The scale is applied here, so
    // the frame that follows works on scaled lengths. Items after the third are ignored, and after
    // a false the array may be partly filled.
    out[0] = out[1] = out[2] = 0.0;
    if (value.kind != StepValue::Kind::List || value.items.size() < 2) return false;
    for (std::size_t i = 0; i < value.items.size() && i < 3; ++i) {
        if (!value.items[i].IsNumber()) return false;
        out[i] = value.items[i].number * scale;
    }
    return true;
}

// Faces seen from above, gathered as rings in world plan coordinates: outer rings counter-clockwise,
// inner ones clockwise, faces that stand upright (no area in plan) left out.
class FaceWalk {
public:
    // The file and the frame are kept as references and the budget as a pointer, so all three must
    // outlive the walk; the budget must not be null.
    FaceWalk(const StepFile& file, const Frame& frame, double scale, GeometryBudget* budget)
        : file(file), frame(frame), scale(scale), budget(budget) {}

    // A flat list: each outer ring is followed by its own inner rings, and nothing but their
    // direction tells them apart. UnitedOutline relies on that direction when it fills by positive
    // winding.
    std::vector<std::vector<Point2>> rings;
    std::size_t faces = 0;
    std::string problem;

    // false when the item is no body of faces or cannot be read (problem says why).
    bool Body(const StepEntity& item) {
        // Face sets hold one point list and name corners by index, while the other bodies reach
        // each corner through references from shell to face to loop, hence the recursive walk. One
        // part that cannot be read fails the whole body, so no outline is made from half of it.
        const std::string& t = item.type;
        if (t == "IFCPOLYGONALFACESET") return PolygonalFaceSet(item);
        if (t == "IFCTRIANGULATEDFACESET" || t == "IFCTRIANGULATEDIRREGULARNETWORK")
            return TriangulatedFaceSet(item);
        if (t == "IFCFACETEDBREP" || t == "IFCFACETEDBREPWITHVOIDS" || t == "IFCSHELLBASEDSURFACEMODEL" ||
            t == "IFCFACEBASEDSURFACEMODEL" || t == "IFCCLOSEDSHELL" || t == "IFCOPENSHELL" ||
            t == "IFCCONNECTEDFACESET")
            return Topology(item, 0);
        problem = "the body is " + t + ", which is no extruded profile nor a body of faces";
        return false;
    }

private:
    const StepFile& file;
    const Frame& frame;
    double scale;
    GeometryBudget* budget;
    std::unordered_set<StepId> visited; // each shell and face is taken once, however often it is named

    // The charge comes before the loop it pays for, so an oversized list ends the walk before its
    // items are turned into points.
    bool Spend(std::size_t steps, StepId where) {
        if (budget->Spend(steps, where)) return true;
        problem = TooManySteps;
        return false;
    }

    // The frame gets all three coordinates and the height is dropped only afterwards: under a
    // tilted placement the local z moves a point in plan.
    Point2 World(const double p[3]) const {
        double w[3];
        frame.Apply(p, w);
        return {w[0], w[1]};
    }

    // One face: its outer ring and its inner ones, in world plan coordinates.
    void AddFace(std::vector<Point2> outer, std::vector<std::vector<Point2>> inner) {
        ++faces;
        double area = Geometry::SignedArea(outer);
        // A wall's face collapses to a line in plan and has area 0; its inner rings go with it.
        // The negated test drops a NaN area as well.
        if (!(std::fabs(area) > 1e-9)) return; // upright, or broken: nothing seen from above
        // The floor of a box faces down, so its ring can come out clockwise. Left that way it
        // would wind -1 under the roof's +1, and the sum of 0 would count as empty, making the box
        // vanish from the plan.
        if (area < 0) std::reverse(outer.begin(), outer.end());
        rings.push_back(std::move(outer));
        for (std::vector<Point2>& ring : inner) {
            // A clockwise opening winds -1 over its own face's +1 and so stays open at 0. Where
            // another face lies above or below it the sum is 1 again and the opening is covered,
            // as it is seen from above.
            if (Geometry::SignedArea(ring) > 0) std::reverse(ring.begin(), ring.end());
            rings.push_back(std::move(ring));
        }
    }

    // The coordinates of an IfcCartesianPointList3D.
    bool PointList(const StepEntity& owner, std::vector<Point2>* points) {
        // The points are converted to plan coordinates once, here; faces then share them by index.
        // Corners common to two faces are thus identical and land on the same grid point, so no
        // slivers open between neighbours.
        const StepEntity* list = RefAttr(file, owner, 0);
        const StepValue* coords = list == nullptr ? nullptr : Attr(*list, 0);
        if (coords == nullptr || coords->kind != StepValue::Kind::List) {
            problem = "face set #" + std::to_string(owner.id) + " has no point list";
            return false;
        }
        if (!Spend(coords->items.size(), list->id)) return false;
        for (const StepValue& c : coords->items) {
            double p[3];
            if (!Coordinates(c, scale, p)) {
                problem = "point list #" + std::to_string(list->id) + " holds something not a point";
                return false;
            }
            points->push_back(World(p));
        }
        return true;
    }

    // The points a list of 1-based indices names (through pnIndex where it is given).
    bool Indexed(const StepValue& indices, const std::vector<Point2>& points, const StepValue* pnIndex,
                 StepId where, std::vector<Point2>* ring) {
        if (indices.kind != StepValue::Kind::List) {
            problem = "#" + std::to_string(where) + " holds a face that is no list of indices";
            return false;
        }
        if (!Spend(indices.items.size(), where)) return false;
        for (const StepValue& index : indices.items) {
            double i = index.number;
            // With a pnIndex list, the index picks an entry of that list and the entry is the
            // number of the point: for (5,7,9), index 2 gives 7 and so points[6]. An index outside
            // the list, or an entry that is no number, becomes 0, which the check below refuses.
            if (pnIndex != nullptr && index.IsNumber() && i >= 1 &&
                i <= static_cast<double>(pnIndex->items.size()))
                i = pnIndex->items[static_cast<std::size_t>(i) - 1].IsNumber()
                        ? pnIndex->items[static_cast<std::size_t>(i) - 1].number
                        : 0.0;
            else if (pnIndex != nullptr)
                i = 0.0;
            // Indices count from 1: with 8 points, 1 to 8 pass while 0 and 9 fail. The test is
            // made on the double, before the cast, because converting a negative or huge value to
            // an unsigned integer is undefined.
            if (!index.IsNumber() || !(i >= 1 && i <= static_cast<double>(points.size()))) {
                problem = "#" + std::to_string(where) + " names a point it does not have";
                return false;
            }
            ring->push_back(points[static_cast<std::size_t>(i) - 1]);
        }
        return true;
    }

    // A missing, empty or non-list attribute gives nullptr, and the indices then name the points
    // directly. The attribute's place differs between the two kinds of face set, so the caller
    // passes it.
    const StepValue* PnIndex(const StepEntity& set, std::size_t at) {
        const StepValue* pn = Attr(set, at);
        return pn != nullptr && pn->kind == StepValue::Kind::List && !pn->items.empty() ? pn : nullptr;
    }

    bool PolygonalFaceSet(const StepEntity& set) {
        std::vector<Point2> points;
        if (!PointList(set, &points)) return false;
        const StepValue* pn = PnIndex(set, 3);
        for (const StepEntity* face : RefsAttr(file, set, 2)) {
            // Charged before the check for repeats, so a list naming one face over and over still
            // uses up the budget.
            if (!Spend(1, face->id)) return false;
            if (!visited.insert(face->id).second) continue;
            const StepValue* outer = Attr(*face, 0);
            std::vector<Point2> ring;
            if (outer == nullptr || !Indexed(*outer, points, pn, face->id, &ring)) {
                // Indexed has set its own problem when it fails; the text is still empty only when
                // the face has no list of indices at all.
                if (problem.empty()) problem = "face #" + std::to_string(face->id) + " names no points";
                return false;
            }
            std::vector<std::vector<Point2>> inner;
            // Only this type carries inner rings in its second attribute, so that attribute is
            // left alone for other faces.
            const StepValue* voids =
                face->type == "IFCINDEXEDPOLYGONALFACEWITHVOIDS" ? Attr(*face, 1) : nullptr;
            if (voids != nullptr && voids->kind == StepValue::Kind::List)
                for (const StepValue& v : voids->items) {
                    inner.emplace_back();
                    if (!Indexed(v, points, pn, face->id, &inner.back())) return false;
                }
            AddFace(std::move(ring), std::move(inner));
        }
        return true;
    }

    bool TriangulatedFaceSet(const StepEntity& set) {
        std::vector<Point2> points;
        if (!PointList(set, &points)) return false;
        const StepValue* triangles = Attr(set, 3);
        if (triangles == nullptr || triangles->kind != StepValue::Kind::List) {
            problem = "face set #" + std::to_string(set.id) + " has no triangles";
            return false;
        }
        const StepValue* pn = PnIndex(set, 4);
        for (const StepValue& triangle : triangles->items) {
            std::vector<Point2> ring;
            if (!Indexed(triangle, points, pn, set.id, &ring)) return false;
            // Triangles have no ids of their own, so none is checked for repeats; a triangle given
            // twice only raises the winding and leaves the outline as it is. UnitedOutline later
            // merges them along their shared edges.
            AddFace(std::move(ring), {});
        }
        return true;
    }

    // A loop's points, in world plan coordinates.
    bool Loop(const StepEntity& loop, std::vector<Point2>* ring) {
        // Another kind of loop fails the body rather than being passed over, since an outline
        // missing one face would look valid and be wrong.
        if (loop.type != "IFCPOLYLOOP") {
            problem = "loop #" + std::to_string(loop.id) + " is " + loop.type + ", not read";
            return false;
        }
        std::vector<const StepEntity*> points = RefsAttr(file, loop, 0);
        if (!Spend(points.size(), loop.id)) return false;
        for (const StepEntity* point : points) {
            double p[3] = {0, 0, 0};
            const StepValue* c = point->type == "IFCCARTESIANPOINT" ? Attr(*point, 0) : nullptr;
            if (c == nullptr || !Coordinates(*c, scale, p)) {
                problem = "#" + std::to_string(point->id) + " is no readable IFCCARTESIANPOINT";
                return false;
            }
            ring->push_back(World(p));
        }
        return true;
    }

    // A face: its outer bound (the first IfcFaceOuterBound, else its first bound) and its inner bounds.
    bool Face(const StepEntity& face) {
        std::vector<std::vector<Point2>> rings;
        // This is a position in rings, not among the bounds, because skipped bounds add no ring.
        // It stays at the first ring read unless an IFCFACEOUTERBOUND turns up, and later ones of
        // that type do not move it.
        std::size_t outer = 0;
        bool outerFound = false;
        std::unordered_set<StepId> bounds; // a bound named twice is one bound
        for (const StepEntity* bound : RefsAttr(file, face, 0)) {
            if (!Spend(1, bound->id)) return false;
            if (!bounds.insert(bound->id).second) continue;
            if (bound->type != "IFCFACEOUTERBOUND" && bound->type != "IFCFACEBOUND") continue;
            const StepEntity* loop = RefAttr(file, *bound, 0);
            if (loop == nullptr) continue;
            rings.emplace_back();
            if (!Loop(*loop, &rings.back())) return false;
            if (!outerFound && bound->type == "IFCFACEOUTERBOUND")
                outer = rings.size() - 1, outerFound = true;
        }
        // A face without a usable outer ring is left out and the walk goes on, unlike a loop that
        // cannot be read, which ends it.
        if (rings.empty() || rings[outer].size() < 3) return true;
        std::vector<std::vector<Point2>> inner;
        for (std::size_t i = 0; i < rings.size(); ++i)
            if (i != outer && rings[i].size() >= 3) inner.push_back(std::move(rings[i]));
        AddFace(std::move(rings[outer]), std::move(inner));
        return true;
    }

    // Models, shells and faces: each instance walked once.
    bool Topology(const StepEntity& item, int depth) {
        if (!Spend(1, item.id)) return false;
        // Marked before going down, so a shell that leads back to itself ends at the second
        // meeting instead of recursing for ever.
        if (!visited.insert(item.id).second) return true;
        // The visited set stops cycles but not a long chain of different shells, so the depth is
        // bounded too: levels 0 to 16 are walked and level 17 fails.
        if (depth > MaxNesting) {
            problem = "#" + std::to_string(item.id) + " is nested too deep";
            return false;
        }
        if (item.type == "IFCFACE" || item.type == "IFCFACESURFACE") return Face(item);
        if (item.type == "IFCFACETEDBREP" || item.type == "IFCFACETEDBREPWITHVOIDS" ||
            item.type == "IFCSHELLBASEDSURFACEMODEL" || item.type == "IFCFACEBASEDSURFACEMODEL" ||
            item.type == "IFCCLOSEDSHELL" || item.type == "IFCOPENSHELL" ||
            item.type == "IFCCONNECTEDFACESET") {
            // For IFCFACETEDBREPWITHVOIDS attribute 0 is the outer shell. The void shells are not
            // walked, as a cavity inside a solid does not change its outline from above.
            for (const StepEntity* part : RefsAttr(file, item, 0))
                if (!Topology(*part, depth + 1)) return false;
            return true;
        }
        return true; // anything else in a shell has nothing to show from above
    }
};

} // namespace

double RingArea(const std::vector<Point2>& ring) {
    return Geometry::Area(ring);
}

bool RingCrossesItself(const std::vector<Point2>& ring) {
    ClipperLib::Path path;
    for (const Point2& p : ring) {
        ClipperLib::IntPoint q;
        if (!OnGrid(p, &q)) return false;
        path.push_back(q);
    }
    // A simple ring is its own union; one that crosses itself falls apart into pieces (a bow tie into two
    // triangles), whose areas add up to more than its signed area says. A ring that only touches itself,
    // or whose corners the grid moves by a hair, keeps its area and is taken.
    ClipperLib::Paths pieces;
    // Non-zero filling keeps both lobes of a bow tie although they wind in opposite directions;
    // positive filling would lose one.
    ClipperLib::SimplifyPolygon(path, pieces, ClipperLib::pftNonZero);
    double united = 0.0;
    for (const ClipperLib::Path& piece : pieces)
        united += std::fabs(ClipperLib::Area(piece));
    // For the bow tie (0,0), (2,2), (2,0), (0,2) the lobes cancel to a signed area of 0, while the
    // two pieces add up to 2 m², or 2e8 grid units.
    double own = std::fabs(ClipperLib::Area(path));
    // For a room of 20 m² the tolerance is about 0.02 m²; the fixed part matters when the signed
    // area is close to 0. The absolute difference also catches a ring traced twice, whose pieces
    // add up to less than its own area.
    return std::fabs(united - own) > 1e-3 * own + 100.0; // 100 grid units: a hundredth of a cm²
}

bool UnitedOutline(const std::vector<std::vector<Point2>>& rings, bool evenOdd, Footprint* footprint,
                   std::size_t* pieces) {
    *pieces = 0;
    ClipperLib::Clipper clipper;
    for (const std::vector<Point2>& ring : rings) {
        ClipperLib::Path path;
        for (const Point2& p : ring) {
            ClipperLib::IntPoint q;
            if (!OnGrid(p, &q)) return false;
            path.push_back(q);
        }
        if (path.size() >= 3) clipper.AddPath(path, ClipperLib::ptSubject, true);
    }
    ClipperLib::PolyTree tree;
    // Drawn curves have no reliable direction, so there nesting decides: inside an outline the
    // count is 1, inside a hole it is 2 and thus open. Faces have had their direction set, and a
    // roof over a floor sums to 2, which positive filling keeps and even-odd would erase.
    ClipperLib::PolyFillType fill = evenOdd ? ClipperLib::pftEvenOdd : ClipperLib::pftPositive;
    if (!clipper.Execute(ClipperLib::ctUnion, tree, fill, fill)) return false;
    const ClipperLib::PolyNode* largest = nullptr;
    double largestArea = 0.0;
    // Outer rings are the tree's top level and the children of holes (islands in a courtyard).
    std::vector<const ClipperLib::PolyNode*> outers(tree.Childs.begin(), tree.Childs.end());
    // Counted by index because the body appends to outers, which may move its storage and would
    // break iterators.
    for (std::size_t i = 0; i < outers.size(); ++i) {
        const ClipperLib::PolyNode* node = outers[i];
        double area = std::fabs(ClipperLib::Area(node->Contour));
        for (const ClipperLib::PolyNode* hole : node->Childs) {
            // Pieces compete by net area: a 10 by 10 m ring around an 8 by 8 m courtyard has 36 m²
            // and loses to a solid piece of 7 by 7 m with 49 m². An island in the courtyard is not
            // added back; it competes as a piece of its own.
            area -= std::fabs(ClipperLib::Area(hole->Contour));
            outers.insert(outers.end(), hole->Childs.begin(), hole->Childs.end());
        }
        if (area <= 0) continue;
        ++*pieces;
        if (largest == nullptr || area > largestArea) largest = node, largestArea = area;
    }
    // The footprint has not been touched up to this point, so a false return leaves it as the
    // caller gave it.
    if (largest == nullptr) return false;
    footprint->outline = FromGrid(largest->Contour);
    // The outline is made counter-clockwise whatever the library returned; the holes keep the
    // direction the library gives them.
    if (Geometry::SignedArea(footprint->outline) < 0)
        std::reverse(footprint->outline.begin(), footprint->outline.end());
    footprint->holes.clear();
    for (const ClipperLib::PolyNode* hole : largest->Childs)
        footprint->holes.push_back(FromGrid(hole->Contour));
    SetCentre(footprint->outline, footprint);
    return true;
}

bool FootPrintOutline(const StepFile& file, const StepEntity& shape, const Frame& spaceFrame, double scale,
                      GeometryBudget* budget, Footprint* footprint, std::string* problem) {
    for (const StepEntity* representation : RefsAttr(file, shape, 2)) {
        std::string identifier;
        TextAttr(*representation, 1, &identifier);
        // The first representation with this identifier decides: every path after this test
        // returns, so a second FootPrint is not tried when the first one fails.
        if (identifier != "FootPrint") continue;
        std::vector<const StepEntity*> curves;
        for (const StepEntity* item : RefsAttr(file, *representation, 3)) {
            // Sets are opened one level deep. A set inside a set lands in curves and is then
            // passed over by the type test below.
            if (item->type == "IFCGEOMETRICCURVESET" || item->type == "IFCGEOMETRICSET") {
                std::vector<const StepEntity*> elements = RefsAttr(file, *item, 0);
                curves.insert(curves.end(), elements.begin(), elements.end());
            } else {
                curves.push_back(item);
            }
        }
        std::vector<std::vector<Point2>> rings;
        for (const StepEntity* curve : curves) {
            if (curve->type != "IFCPOLYLINE" && curve->type != "IFCINDEXEDPOLYCURVE" &&
                curve->type != "IFCCOMPOSITECURVE")
                continue; // points and other annotation of the footprint
            std::vector<Point2> local;
            if (!CurvePoints(file, curve, scale, 0, budget, &local, problem)) {
                *problem = "its FootPrint cannot be read: " + *problem;
                return false;
            }
            // A rectangle drawn with five points, the last equal to the first, becomes four
            // corners. This comes before the count, so a line drawn there and back (A, B, A)
            // shrinks to two points and is dropped.
            if (local.size() > 1 && std::fabs(local.front().x - local.back().x) < 1e-9 &&
                std::fabs(local.front().y - local.back().y) < 1e-9)
                local.pop_back();
            if (local.size() < 3) continue;
            std::vector<Point2> ring;
            for (const Point2& p : local) {
                double in[3] = {p.x, p.y, 0}, w[3];
                spaceFrame.Apply(in, w);
                ring.push_back({w[0], w[1]});
            }
            rings.push_back(std::move(ring));
        }
        if (rings.empty()) {
            *problem = "its FootPrint holds no closed curve";
            return false;
        }
        // The curves as drawn: one outline, and holes inside it; crossing curves are left to the check of
        // the outline, so a bow tie stays one and is noted.
        if (rings.size() == 1) {
            // A single ring does not pass through the integer grid, so it keeps its full precision
            // and the direction it was drawn in.
            footprint->outline = rings[0];
            SetCentre(footprint->outline, footprint);
        } else {
            std::size_t pieces = 0;
            if (!UnitedOutline(rings, true, footprint, &pieces)) {
                *problem = "its FootPrint covers no area";
                return false;
            }
            if (pieces > 1)
                footprint->remark = "its FootPrint has " + std::to_string(pieces) +
                                    " separate pieces; the largest is its outline";
        }
        footprint->from = "footprint";
        return true;
    }
    // No FootPrint exists. *problem is not written here, whereas each failure above sets it, so a
    // caller that starts with an empty text can tell the two apart.
    return false;
}

bool ProjectedFaces(const StepFile& file, const StepEntity& item, const Frame& frame, double scale,
                    GeometryBudget* budget, Footprint* footprint, std::string* problem) {
    FaceWalk walk(file, frame, scale, budget);
    if (!walk.Body(item)) {
        *problem = walk.problem;
        return false;
    }
    std::size_t pieces = 0;
    // UnitedOutline answers false both for rings without area and for a coordinate off the grid,
    // so the message has to name both causes.
    if (walk.rings.empty() || !UnitedOutline(walk.rings, false, footprint, &pieces)) {
        *problem = "the faces of #" + std::to_string(item.id) + " cover no area in plan (or lie beyond " +
                   std::to_string(static_cast<long>(FarthestCoordinate_m)) + " m)";
        return false;
    }
    footprint->from = "faces";
    if (pieces > 1)
        footprint->remark = "its body's faces cover " + std::to_string(pieces) +
                            " separate pieces in plan; the largest is its outline";
    return true;
}

} // namespace Headless::Ifc
