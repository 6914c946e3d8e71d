// WorkspaceCompare.cpp - the workspace's comparison: the other version read once, compared on each drawing.
#include "WorkspaceCompare.hpp"

#include "Actions/Actions.hpp"
#include "Compare.hpp"
#include "StampDrawing.hpp"

namespace Headless {

// Keeps one other version of the project in memory and compares it with the open model. Load reads
// that version and the name shown for it, Show builds the drawing and the page's list of changed
// units, and Clear drops both. Show compares anew at each call, so its result follows the open
// model as it is then.
bool WorkspaceComparison::Load(const std::string& path, const std::string& shownAs,
                               const std::string& mappingPath, const std::vector<std::string>& settings,
                               const Model& open, std::string* problem) {
    std::unique_ptr<Model> read;
    if (!LoadVersion(path, mappingPath, settings, open, &read, problem)) {
        for (std::size_t at; (at = problem->find(path)) != std::string::npos;)
            problem->replace(at, path.size(), shownAs);
        // The read went into a local pointer, so a failed load leaves the earlier version and its
        // name in place.
        return false;
    }
    other = std::move(read);
    name = shownAs;
    return true;
}

void WorkspaceComparison::Clear() {
    other.reset();
    name.clear();
}

WorkspaceComparison::View WorkspaceComparison::Show(const Model& open, short story) const {
    View view;
    // Without a loaded version the view is returned as it was constructed.
    if (!other) return view;
    // The loaded version is the older side whatever its age, so before means that file and after
    // the open project.
    const Compare::Version older = Compare::ReadVersion(*other, name);
    const Compare::Version newer = Compare::ReadVersion(open, "the open project");
    const Compare::CompareReport report = Compare::CompareVersions(older, newer);
    // Report storeys have their own order, hence the match by row index; with no match planSvg is
    // left unset.
    for (std::size_t s = 0; s < report.storeys.size(); ++s)
        if (Compare::StoreyRowIndex(report, s) == story) view.planSvg = Compare::OverlayPlanSvg(report, s);
    Json units = Json::array();
    for (const Compare::UnitRow& u : report.units) {
        // Unchanged units get no entry of their own; the page receives just their number.
        if (u.kind == Compare::UnitChangeKind::Unchanged) continue;
        Json rooms = Json::array();
        // A unit's changes are indexes into the report's rooms.
        for (std::size_t c : u.changes)
            rooms.push_back(Compare::RoomChangeText(report, report.rooms[c]));
        units.push_back({{"change", Compare::KindName(u.kind)},
                         {"before", u.roomsBefore > 0 ? Compare::UnitLabel(u.before) : ""},
                         {"after", u.roomsAfter > 0 ? Compare::UnitLabel(u.after) : ""},
                         {"area0", FormatArea(u.figuresAfter[0] - u.figuresBefore[0])},
                         {"rooms", rooms}});
    }
    view.page = {{"with", name},
                 {"summary", Compare::SummaryText(report)},
                 {"unchanged", report.Count(Compare::UnitChangeKind::Unchanged)},
                 {"units", units}};
    return view;
}

} // namespace Headless
