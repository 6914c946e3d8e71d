// IfcImportFuzz.cpp - fuzzes the IFC import as a whole: the STEP reader, the building, its geometry, the
// project builder and the JSON it writes. Any file is imported or refused with its name and place, and
// what is imported reads back as a project.
#include "FuzzTargets.hpp"
#include "IfcImport.hpp"
#include "ProjectFile.hpp"

#include <exception>

std::string FuzzCheck::IfcImport(const std::string& input) {
    nlohmann::ordered_json project;
    Headless::Ifc::ImportReport report;
    std::string error;
    bool ok = Headless::Ifc::ImportIfcText(input, "fuzz.ifc", Headless::Ifc::DefaultMapping(), &project,
                                           &report, &error);
    if (!ok) {
        if (error.rfind("fuzz.ifc", 0) != 0) return "a refusal without the file's name: " + error;
        return {};
    }
    if (!error.empty()) return "an import that went well with an error: " + error;
    for (const std::string& note : report.notes)
        if (note.rfind("fuzz.ifc", 0) != 0) return "a note without the file's name: " + note;
    std::string text;
    try {
        text = project.dump();
    } catch (const std::exception& e) {
        return std::string("the project does not write as JSON: ") + e.what();
    }
    std::string readError;
    Headless::LoadedProject loaded = Headless::ParseProject(text, "fuzz.json", {}, &readError);
    if (!loaded.model) return "the imported project does not read back: " + readError;
    return {};
}

FC_FUZZ_ENTRY(FuzzCheck::IfcImport)
