// TopicFindings.hpp - what the checks found, as one plain list: each finding becomes a topic of a BCF
// archive (BcfExport.hpp).
#pragma once

#include "Model.hpp"
#include "Toolkit.hpp"

#include <string>
#include <vector>

namespace Headless {

struct Finding {
    std::string type;  // the topic's type: "Error", "Warning"
    std::string title; // one line, in the add-on's words
    std::string description;
    std::vector<std::string> labels; // the TOP ID, the story's name, the list it stands in
    short story = 0;
    // The elements concerned; the view and its snapshot centre on the first.
    std::vector<API_Guid> elements;
};

// One finding a row of the check palette's lists: an inconsistent room (its areas, which step of the area
// check they break) and a wrong stamp (with the rooms of its TOP on its story). The lists show no GUIDs, so
// each row is taken for the first element not yet taken that it describes (story, number, name and TOP ID
// of a room; story and TOP ID of a stamp). Nothing without a palette.
std::vector<Finding> CheckPaletteFindings(const Model& model, const PanelState* palette);

// Every finding an export writes: the check palette's, then those of further checks as they come.
std::vector<Finding> CollectFindings(const Model& model, const PanelState* palette);

} // namespace Headless
