// BcfExport.hpp - findings as a BCF 3.0 archive: a topic each, with a viewpoint looking down on the element's
// story over the element, its components and a snapshot of the plan around it.
#pragma once

#include "TopicFindings.hpp"

#include <string>
#include <vector>

namespace Headless {

struct BcfExportSettings {
    std::string author; // empty: the team member's name in a shared project, else "Flatcard"
    std::string date;   // the topics' creation date (xs:dateTime); empty: now, in UTC
};

// The archive's bytes; false with *problem when a snapshot or the archive cannot be made.
[[nodiscard]] bool MakeBcfArchive(const Model& model, const PanelState* palette,
                                  const std::vector<Finding>& findings, const BcfExportSettings& settings,
                                  std::string* bytes, std::string* problem);

// The topics of every finding (CollectFindings) written to path, whole or not at all; the transcript says
// how many. false with *problem ("bcf: ...").
[[nodiscard]] bool WriteBcfFile(const std::string& path, const BcfExportSettings& settings,
                                std::string* problem);

// A component's IFC GlobalId: the 22-character form of the element's GUID, which for a room imported from IFC
// is its space's GlobalId.
std::string IfcGuidOfElement(const API_Guid& guid);

} // namespace Headless
