// ExportActions.cpp - export-ifc: the imported IFC file written back with a zone per TOP and the stamps'
// areas (docs/ifc-import.md).
#include "Actions.hpp"
#include "UnitsIfc.hpp"

#include "AreaSchedule.hpp"
#include "AtomicFile.hpp"
#include "Host.hpp"
#include "IfcExport.hpp"
#include "ProjectFile.hpp"
#include "RoomFacts.hpp"
#include "SessionRunner.hpp"
#include "TextFormat.hpp"

#include <map>
#include <set>

namespace Headless {

namespace {

// Every TOP of the project's rooms with its rooms, and the first stamp's lines for it.
std::vector<Ifc::UnitResult> Units(const Model& model, std::vector<std::string>* notes) {
    // Keyed by the TOP id, so rooms of one TOP meet in one entry and the result comes out sorted
    // by id, whatever the order of the rooms.
    std::map<std::u16string, Ifc::UnitResult> units;
    for (const API_Guid& guid : model.ElementsOfType(API_ZoneID)) {
        const Element* zone = model.FindAlive(guid);
        if (zone == nullptr) continue;
        std::optional<std::u16string> top = RoomTopId(*zone);
        // A room without a TOP, or with an empty one, belongs to no unit and is left out.
        if (!top || top->empty()) continue;
        // The first room of a TOP creates its entry here; later ones just add their guid to it.
        Ifc::UnitResult& unit = units[*top];
        unit.top = ToUtf8(*top);
        unit.spaceGuids.push_back(GuidText(zone->guid));
    }
    std::map<std::u16string, int> stamps;
    for (const ScheduleRow& row : BuildSchedule(model, nullptr)) {
        auto it = units.find(row.drawing.topId);
        // Rows for a TOP without rooms are skipped before they are counted. For the others the
        // count goes up even when the row is not used: with three stamps, the first fills the unit
        // and the note below can say 3.
        if (it == units.end() || ++stamps[row.drawing.topId] > 1) continue;
        Ifc::UnitResult& unit = it->second;
        unit.stamped = true;
        std::set<std::string> names;
        for (std::size_t k = 0; k < row.drawing.lines.size(); ++k) {
            const StampLine& line = row.drawing.lines[k];
            std::string name = ToUtf8(line.text);
            auto category = model.zoneCategories.find(static_cast<API_AttributeIndex>(line.category));
            // A line whose category exists and is not deleted takes the category's name in place
            // of its own text. Otherwise the text stays.
            if (line.category >= 1 && category != model.zoneCategories.end() && !category->second.deleted)
                name = category->second.name;
            if (name.empty()) name = "Line " + std::to_string(k + 1);
            // Names are unique within a unit: insert refuses one that is already there, and a
            // second "Office" becomes "Office (2)".
            for (int n = 2; !names.insert(name).second; ++n)
                name += " (" + std::to_string(n) + ")";
            unit.lines.push_back({name, line.area_m2});
        }
        // A stamp without a total leaves total_m2 as it was.
        if (row.drawing.total) unit.total_m2 = row.drawing.total->area_m2;
    }
    std::vector<Ifc::UnitResult> out;
    for (auto& [top, unit] : units) {
        // For a TOP that no row named, the lookup adds a count of 0, so this note is skipped and
        // the one about the missing stamp applies.
        if (stamps[top] > 1)
            notes->push_back("TOP " + unit.top + " has " + std::to_string(stamps[top]) +
                             " stamps; the first one's areas are written");
        if (!unit.stamped)
            notes->push_back("TOP " + unit.top + " has no stamp; its zone is written without areas");
        // The unit is moved out last, since both notes above still need its name.
        out.push_back(std::move(unit));
    }
    return out;
}

struct ExportArgs {
    std::string file;
};

bool ParseExport(ArgReader& a, ExportArgs& args) {
    return a.Any("a file name", &args.file) && a.End();
}

// The imported file written back with a zone per unit, whole, at path (inside the output folder).
bool WriteImportedIfc(Host& host, const std::string& path, std::string* problem) {
    UnitsIfc made;
    std::string error;
    // The whole text is made in memory first, so a failed export does not reach the file at path.
    if (!MakeUnitsIfc(host.model(), &made, problem)) return false;
    if (!WriteFileAtomically(path, made.text, &error)) {
        *problem = "export-ifc: " + error;
        return false;
    }
    const std::string& source = host.model().importedIfcPath;
    // Notes and the summary follow the write, so the transcript reports an export only once the
    // file is there.
    for (const std::string& note : made.notes)
        host.transcript.Emit("info", "export-ifc: " + note, {{"file", path}, {"note", note}});
    host.transcript.Emit("info",
                         "exported " + path + ": " + std::to_string(made.zones) + " zones from " + source,
                         {{"file", path}, {"source", source}, {"zones", made.zones}});
    return true;
}

bool RunExport(ActionContext& c, const ExportArgs& args) {
    std::string path;
    // The output path is settled first; if it is refused, the export is not even started.
    return c.session.OutPath(args.file, &path, &c.problem) && WriteImportedIfc(c.host, path, &c.problem);
}

} // namespace

// Makes the IFC text without writing it, so it needs no output path. The notes about units come
// first in out->notes, then those of ExportIfcFile. On failure, out may already hold some notes,
// and the caller should use *problem instead.
bool MakeUnitsIfc(const Model& model, UnitsIfc* out, std::string* problem) {
    if (model.importedIfcPath.empty()) {
        *problem = "export-ifc: the project was not imported from an IFC file";
        return false;
    }
    std::vector<Ifc::UnitResult> units = Units(model, &out->notes);
    std::string error;
    Progress::Work work("export");
    // The source file is read again from the path recorded at import; the digest recorded with it
    // goes along for the check that it is still the same file.
    if (!Ifc::ExportIfcFile(model.importedIfcPath, model.importedIfcDigest, units, &out->text, &out->notes, &error,
                            &out->zones, &work)) {
        *problem = "export-ifc: " + error;
        return false;
    }
    return true;
}

ActionHandlers ExportIfcAction() {
    return Handlers(ParseExport, RunExport);
}

} // namespace Headless
