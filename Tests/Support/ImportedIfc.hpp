// ImportedIfc.hpp - an IFC text imported for a test: the project file made of it, the report, and helpers
// to find a zone and a note.
#pragma once

#include "IfcImport.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace Support {

struct ImportedIfc {
    bool ok = false;
    nlohmann::ordered_json project;
    Headless::Ifc::ImportReport report;
    std::string error;

    const nlohmann::ordered_json& Zone(const std::string& number) const {
        for (const nlohmann::ordered_json& zone : project["zones"])
            if (zone["number"] == number) return zone;
        static const nlohmann::ordered_json none;
        ADD_FAILURE() << "no zone " << number;
        return none;
    }
    bool Noted(const std::string& text) const {
        return std::any_of(report.notes.begin(), report.notes.end(),
                           [&](const std::string& note) { return note.find(text) != std::string::npos; });
    }
    std::string Notes() const { return ::testing::PrintToString(report.notes); }
};

// text imported as fileName with mapping.
inline ImportedIfc ImportText(const std::string& text, const std::string& fileName,
                              const Headless::Ifc::ImportMapping& mapping) {
    ImportedIfc out;
    out.ok = Headless::Ifc::ImportIfcText(text, fileName, mapping, &out.project, &out.report, &out.error);
    return out;
}

} // namespace Support
