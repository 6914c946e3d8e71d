// BcfExport.cpp - findings to BCF topics: camera and snapshot around the element, components by GlobalId.
#include "BcfExport.hpp"

#include "AtomicFile.hpp"
#include "BcfWrite.hpp"
#include "GlobalId.hpp"
#include "Host.hpp"
#include "PlanScale.hpp"
#include "PlanSvg.hpp"
#include "ProjectFile.hpp"
#include "RenderText.hpp"
#include "Snapshot.hpp"
#include "Uuid.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>

namespace Headless {

namespace {

// The picture's 4:3 shape also sets the camera's field in MakeTopic; both use these constants, so
// viewer and snapshot show the same extract.
constexpr int SnapshotWidth = 800, SnapshotHeight = 600;
constexpr double MarginMetres = 2.0, LeastWidthMetres = 8.0, CameraHeightMetres = 10.0;

// The box starts inside out, which is what Empty tests. One point is enough to make it non-empty,
// with zero width and height.
struct Bounds {
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    void Add(double x, double y) {
        // A point with one bad coordinate is dropped whole, since a NaN or infinity would spoil
        // the centre and the size.
        if (!std::isfinite(x) || !std::isfinite(y)) return;
        minX = std::min(minX, x), minY = std::min(minY, y), maxX = std::max(maxX, x),
        maxY = std::max(maxY, y);
    }
    bool Empty() const { return minX > maxX; }
};

// Where the element lies in model metres: a room's outline, a wall's axis, a label's placement point.
Bounds ElementBounds(const Element& e) {
    Bounds b;
    if (e.type == API_ZoneID) {
        for (const API_Coord& c : e.polygon)
            b.Add(c.x, c.y);
        // A zone without a usable outline is still placed, by its position.
        if (b.Empty()) b.Add(e.pos.x, e.pos.y);
    } else if (e.type == API_WallID) {
        b.Add(e.wallBeg.x, e.wallBeg.y);
        b.Add(e.wallEnd.x, e.wallEnd.y);
    } else {
        b.Add(e.begC.x, e.begC.y);
    }
    return b;
}

// The value of attribute name in the tag that starts at from, or NaN.
double NumberAttribute(const std::string& svg, std::size_t from, const char* name) {
    // The search for the name runs on through the whole text, so a hit past the tag's end belongs
    // to another tag and is refused. The leading space keeps "x" from matching inside "cx", and
    // the 3 added below covers the space, the equals sign and the quote.
    const std::size_t end = svg.find('>', from);
    const std::size_t at = svg.find(std::string(" ") + name + "=\"", from);
    if (at == std::string::npos || at > end) return NAN;
    return std::strtod(svg.c_str() + at + std::strlen(name) + 3, nullptr);
}

// Where the plan drew what stands for the element's bounds: the middle of a room's outline, a stamp's dot.
bool DrawnCentre(const std::string& svg, const Element& e, double* x, double* y) {
    // The id is escaped before the search because the plan's text is XML; an id with an ampersand
    // would otherwise not be found.
    const std::size_t group = svg.find("data-id=\"" + XmlText(e.id) + "\"");
    if (group == std::string::npos) return false;
    // The first closing tag bounds the search, so a shape placed after a nested group inside the
    // element's group would count as not drawn.
    const std::size_t close = svg.find("</g>", group);
    if (e.type != API_ZoneID) {
        const std::size_t circle = svg.find("<circle", group);
        if (circle == std::string::npos || circle > close) return false;
        *x = NumberAttribute(svg, circle, "cx"), *y = NumberAttribute(svg, circle, "cy");
        return std::isfinite(*x) && std::isfinite(*y);
    }
    const std::size_t path = svg.find("<path", group);
    const std::size_t d = path == std::string::npos ? path : svg.find(" d=\"", path);
    if (path == std::string::npos || path > close || d == std::string::npos) return false;
    // The result is the middle of the bounding box, as for the camera's view point in MakeTopic,
    // not the centroid. For "M10,20 L30,20 L30,60 Z" the box is 10 to 30 by 20 to 60 and the
    // centre (20, 40); the Z ends the loop, so later rings such as holes are not read.
    Bounds drawn;
    const char* at = svg.c_str() + d + 4;
    while (*at == 'M' || *at == 'L' || *at == ' ') { // the first ring is the outline
        char* rest = nullptr;
        const double px = std::strtod(at + 1, &rest);
        if (*rest != ',') break;
        drawn.Add(px, std::strtod(rest + 1, &rest));
        at = rest;
        while (*at == ' ')
            ++at;
    }
    if (drawn.Empty()) return false;
    *x = (drawn.minX + drawn.maxX) / 2, *y = (drawn.minY + drawn.maxY) / 2;
    return true;
}

// An unknown story counts as level 0, so the camera still gets a finite height.
double StoryLevel(const Model& model, short story) {
    for (const Story& s : model.stories)
        if (s.index == story) return s.level;
    return 0.0;
}

std::string Now() {
    std::time_t t = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// The plans of the stories the findings are on, each drawn and read once.
class Plans {
public:
    Plans(const Model& model, const PanelState* palette) : model(model), palette(palette) {
        // The scale must come from the same render options as the drawing in Svg; if they differ,
        // Snapshot cuts out the wrong extent.
        scale = PxPerMetre(PlanScaleOf(model, RenderOptions{}));
    }
    const std::string& Svg(short story) {
        // A plan is kept for as long as this object lives, so changes to the model in between
        // would not show. Map entries do not move, so the returned reference stays valid when
        // other stories are added.
        auto [it, made] = svg.try_emplace(story);
        if (made) it->second = RenderPlanSvg(model, story, palette, RenderOptions{});
        return it->second;
    }
    // A PNG of the plan of the element's story around it; empty when the plan does not show it.
    bool Snapshot(const Element& e, double widthMetres, double heightMetres, std::string* png,
                  std::string* problem) {
        const std::string& text = Svg(e.floor);
        double cx = 0, cy = 0;
        png->clear();
        // An element the plan does not show is no failure: the picture stays empty and the topic
        // goes out without a snapshot.
        if (!DrawnCentre(text, e, &cx, &cy)) return true;
        auto [it, made] = pictures.try_emplace(e.floor);
        if (made) it->second = std::make_unique<Bcf::SvgPicture>();
        if (made && !it->second->Load(text, problem)) return false;
        // Metres become plan pixels: at 50 px per metre, a field of 8 by 6 m is cut out as 400 by
        // 300 px around the drawn centre, then rendered at the fixed snapshot size.
        const double w = widthMetres * scale, h = heightMetres * scale;
        return it->second->RenderPng({cx - w / 2, cy - h / 2, w, h}, SnapshotWidth, SnapshotHeight, png,
                                     problem);
    }

private:
    // Model and palette are borrowed and must outlive this object.
    const Model& model;
    const PanelState* palette;
    double scale = 1.0;
    std::map<short, std::string> svg;
    std::map<short, std::unique_ptr<Bcf::SvgPicture>> pictures;
};

bool MakeTopic(const Model& model, const Finding& f, const BcfExportSettings& settings, Plans& plans,
               std::set<std::string>* guids, Bcf::Topic* t, std::string* problem) {
    // The topic's GUID is derived from the finding's type and its elements in order, so exporting
    // the same finding again gives the same GUID even if its title or description has changed.
    // Changing this seed would make known topics look new.
    std::string seed = "flatcard finding\n" + f.type;
    for (const API_Guid& g : f.elements)
        seed += "\n" + GuidText(g);
    t->guid = Bcf::UuidOf(seed);
    // Findings with equal seeds are told apart by a number: the second gets the seed with 2, the
    // third finds that taken and gets 3. Their GUIDs therefore depend on the order of the
    // findings.
    for (int n = 2; !guids->insert(t->guid).second; ++n)
        t->guid = Bcf::UuidOf(seed + "\n" + std::to_string(n));
    t->type = f.type, t->status = "Open", t->title = f.title, t->description = f.description;
    t->labels = f.labels, t->creationDate = settings.date, t->author = settings.author;
    if (!model.importedIfcPath.empty())
        t->ifcFile = std::filesystem::path(model.importedIfcPath).filename().string();

    Bcf::Viewpoint v;
    // Deriving this from the topic's GUID, which is unique in the archive by now, keeps the
    // viewpoint and its file names as stable as the topic.
    v.guid = Bcf::UuidOf(t->guid + "\nviewpoint");
    v.file = "Viewpoint_" + v.guid + ".bcfv";
    for (const API_Guid& g : f.elements)
        v.components.push_back(
            {IfcGuidOfElement(g), GuidText(g), "Flatcard", Bcf::Component::Role::Selected});
    // Only the first element frames the view, though all are listed as components. If there is
    // none or it is no longer alive, the camera looks at the origin and no snapshot is made.
    const Element* first = f.elements.empty() ? nullptr : model.FindAlive(f.elements.front());
    Bounds b = first != nullptr ? ElementBounds(*first) : Bounds{};
    if (b.Empty()) b.Add(0, 0);
    // The field is the element plus a margin on each side, widened or heightened to 4:3 so that
    // nothing is cut off. A room of 10 by 4 m gives 14 by 8, then 14 by 10.5; one of 4 by 10 m
    // gives 8 by 14, then about 18.67 by 14.
    double w = std::max(b.maxX - b.minX + 2 * MarginMetres, LeastWidthMetres);
    double h = b.maxY - b.minY + 2 * MarginMetres;
    if (w * SnapshotHeight < h * SnapshotWidth) w = h * SnapshotWidth / SnapshotHeight;
    h = w * SnapshotHeight / SnapshotWidth;
    Bcf::Camera camera;
    camera.viewPoint = {(b.minX + b.maxX) / 2, (b.minY + b.maxY) / 2,
                        StoryLevel(model, f.story) + CameraHeightMetres};
    // The scale is the height of the visible field in metres; the width follows from the aspect
    // ratio.
    camera.viewToWorldScale = h;
    camera.aspectRatio = static_cast<double>(SnapshotWidth) / SnapshotHeight;
    v.camera = camera;
    if (first != nullptr && !plans.Snapshot(*first, w, h, &v.snapshotPng, problem)) return false;
    // The file name is set only when there is a picture, so the viewpoint does not refer to a
    // snapshot that does not exist.
    if (!v.snapshotPng.empty()) v.snapshot = "Snapshot_" + v.guid + ".png";
    t->viewpoints.push_back(std::move(v));
    return true;
}

// The first registered palette that the toolkit finds is used; without one the result is null, and
// findings and plans are made without palette state.
const PanelState* CheckPalette() {
    Host& host = Host::Get();
    for (const PaletteRegistration& registration : host.registry.palettes)
        if (const PanelState* panel = host.toolkit.FindPalette(registration.guid)) return panel;
    return nullptr;
}

} // namespace

std::string IfcGuidOfElement(const API_Guid& guid) {
    return Ifc::GlobalIdOfGuid(GuidText(guid));
}

bool MakeBcfArchive(const Model& model, const PanelState* palette, const std::vector<Finding>& findings,
                    const BcfExportSettings& given, std::string* bytes, std::string* problem) {
    BcfExportSettings settings = given;
    // An author of spaces counts as empty. The test is repeated below because the team member's
    // name may be blank too.
    if (settings.author.find_first_not_of(' ') == std::string::npos && model.team.shared)
        settings.author = model.team.me;
    if (settings.author.find_first_not_of(' ') == std::string::npos) settings.author = "Flatcard";
    // The time is taken once, so all topics of an archive carry the same creation date.
    if (settings.date.empty()) settings.date = Now();
    Bcf::Archive archive;
    Plans plans(model, palette);
    // Shared by all topics of the archive, so that MakeTopic can see which GUIDs are taken.
    std::set<std::string> guids;
    for (const Finding& f : findings) {
        Bcf::Topic t;
        if (!MakeTopic(model, f, settings, plans, &guids, &t, problem)) return false;
        archive.topics.push_back(std::move(t));
    }
    return Bcf::WriteArchive(archive, bytes, problem);
}

bool WriteBcfFile(const std::string& path, const BcfExportSettings& settings, std::string* problem) {
    Host& host = Host::Get();
    host.toolkit.Flush(); // the palette's rows as the user sees them now
    const PanelState* palette = CheckPalette();
    const std::vector<Finding> findings = CollectFindings(host.model(), palette);
    std::string bytes, why;
    // Both steps report into why, so that the caller gets one message with the "bcf: " prefix. The
    // archive is complete in memory before the file is touched.
    if (!MakeBcfArchive(host.model(), palette, findings, settings, &bytes, &why) ||
        !WriteFileAtomically(path, bytes, &why)) {
        *problem = "bcf: " + why;
        return false;
    }
    std::map<std::string, int> byType;
    for (const Finding& f : findings)
        ++byType[f.type];
    // The text opens its bracket with the first type and is closed in the message below, as in "
    // (2 A, 1 B)", in the map's alphabetical order. Without findings it stays empty and no bracket
    // appears.
    std::string counts;
    for (const auto& [type, n] : byType)
        counts += (counts.empty() ? " (" : ", ") + std::to_string(n) + " " + type;
    host.transcript.Emit("info",
                         "wrote BCF " + path + ": " + std::to_string(findings.size()) + " topics" +
                             (counts.empty() ? "" : counts + ")"),
                         {{"file", path}, {"topics", findings.size()}});
    return true;
}

} // namespace Headless
