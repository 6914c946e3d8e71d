// IfcImport.cpp - an IFC file to a project: the STEP reader, the building, the project builder.
#include "IfcImport.hpp"

#include "IfcBuilding.hpp"
#include "StepFile.hpp"
#include "StepStages.hpp"
#include "StoreyLevels.hpp"

#include <utility>

namespace Headless::Ifc {

namespace {

// Turns the text of an IFC file into a project and a report. ImportIfcFile loads the file and
// hands it to ImportIfcText, which parses it, reads the building, splits its storeys by level and
// builds the project, in that order. The mapping is used twice: to choose which properties are
// read and to build the project. The optional work object receives the progress and can stop the
// import.
SpacesProgress SpaceStages(Progress::Work* work) {
    if (work == nullptr) return {};
    // The stage is opened at the first call, because the total is not known before; begun lives in
    // the closure, which is why the lambda is mutable.
    return [work, begun = false](std::size_t done, std::size_t total) mutable {
        if (!begun) work->Stage("spaces", total, "spaces");
        begun = true;
        return work->Step(done);
    };
}

// The properties the mapping's sources name: the only ones a space keeps.
PropertyChoice PropertiesAsked(const ImportMapping& mapping) {
    PropertyChoice choice;
    choice.all = false;
    // Pointers into the mapping avoid copying its lists; they are used only within this call.
    std::vector<const Sources*> lists = {&mapping.top, &mapping.category, &mapping.skip};
    for (const Sources& area : mapping.areas)
        lists.push_back(&area);
    for (const Sources* list : lists)
        for (const ValueSource& source : *list)
            if (std::string_view set, property; SourceProperty(source, &set, &property))
                choice.named.emplace_back(set, property);
    return choice;
}

} // namespace

bool ImportIfcText(std::string text, const std::string& fileName, const ImportMapping& mapping,
                   nlohmann::ordered_json* project, ImportReport* report, std::string* error,
                   Progress::Work* work) {
    IfcBuilding building;
    // Copied out of the file before it is destroyed, for the note written at the end.
    std::size_t latin1Strings = 0;
    int firstLatin1Line = 0;
    {
        // The file and its index are let go before the project is built: the two are never held at once.
        StepFile file;
        // The building is read only if parsing succeeded. It outlives file, so it must not keep
        // pointers into it.
        if (!ParseStep(std::move(text), fileName, &file, error, DanglingRefs::Keep, StepStages(work)) ||
            !ReadIfcBuilding(file, &building, error, SpaceStages(work), PropertiesAsked(mapping))) {
            // A stop also comes back as a failure, so its message replaces the reader's. Neither
            // project nor report has been written yet.
            if (work != nullptr && work->Stopped())
                *error = fileName + ": the import was stopped; nothing changed";
            return false;
        }
        latin1Strings = file.latin1Strings;
        firstLatin1Line = file.firstLatin1Line;
    }
    std::vector<std::string> levelNotes;
    // Changes the building, so it has to run before BuildProject. Its notes wait in a list of
    // their own and follow those BuildProject puts in the report.
    SplitStoreysByLevel(&building, fileName, &levelNotes);
    *project = BuildProject(building, mapping, fileName, report);
    report->notes.insert(report->notes.end(), levelNotes.begin(), levelNotes.end());
    if (building.danglingCount > 0)
        report->notes.push_back(building.danglingNote + " (" + std::to_string(building.danglingCount) +
                                (building.danglingCount == 1 ? " instance refers" : " instances refer") +
                                " to what is missing; none of it is what the storeys and spaces need)");
    if (latin1Strings > 0)
        report->notes.push_back(fileName + ":" + std::to_string(firstLatin1Line) + ": " +
                                std::to_string(latin1Strings) +
                                (latin1Strings == 1 ? " string holds" : " strings hold") +
                                " bytes that are not UTF-8 (from here on); they are read as Windows-1252");
    return true;
}

bool ImportIfcFile(const std::string& path, const ImportMapping& mapping, nlohmann::ordered_json* project,
                   ImportReport* report, std::string* error, Progress::Work* work) {
    std::string text;
    if (!ReadWholeFile(path, &text)) {
        *error = path + ": cannot read the file";
        return false;
    }
    // The path doubles as the file name in messages, and the text is moved so that a large file is
    // not held twice.
    return ImportIfcText(std::move(text), path, mapping, project, report, error, work);
}

} // namespace Headless::Ifc
