// IfcImport.cpp - an IFC file to a project: the STEP reader, the building, the project builder.
#include "IfcImport.hpp"

#include "IfcBuilding.hpp"
#include "StepFile.hpp"

#include <fstream>
#include <sstream>

namespace Headless::Ifc {

bool ImportIfcText(const std::string& text, const std::string& fileName, const ImportMapping& mapping,
                   nlohmann::ordered_json* project, ImportReport* report, std::string* error) {
    StepFile file;
    if (!ParseStep(text, fileName, &file, error)) return false;
    IfcBuilding building;
    if (!ReadIfcBuilding(file, &building, error)) return false;
    *project = BuildProject(building, mapping, fileName, report);
    if (file.latin1Strings > 0)
        report->notes.push_back(fileName + ":" + std::to_string(file.firstLatin1Line) + ": " +
                                std::to_string(file.latin1Strings) +
                                (file.latin1Strings == 1 ? " string holds" : " strings hold") +
                                " bytes that are not UTF-8 (from here on); they are read as Latin-1");
    return true;
}

bool ImportIfcFile(const std::string& path, const ImportMapping& mapping, nlohmann::ordered_json* project,
                   ImportReport* report, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = path + ": cannot read the file";
        return false;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    return ImportIfcText(buffer.str(), path, mapping, project, report, error);
}

} // namespace Headless::Ifc
