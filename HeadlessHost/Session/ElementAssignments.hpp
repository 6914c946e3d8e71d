// ElementAssignments.hpp - key=value words on an element (set, place, arrive): zone and label settings, the
// TOP ID, and any parameter by name.
#pragma once

#include "ActionTable.hpp"
#include "Model.hpp"
#include "ProjectFile.hpp"

#include <string>
#include <vector>

namespace Headless {

bool ParsePoint(const std::string& text, API_Coord* point); // "x,y"
std::vector<std::string> Split(const std::string& text, char separator);
// A script value as the project file would hold it: quoted text stays text, [..] and {..} are JSON.
[[nodiscard]] bool ValueJson(const std::string& value, bool quoted, Json* out, std::string* problem);
// The parameter that holds an element's TOP ID; empty for an element that has none.
std::string TopParamName(const Model& model, const Element& e);
bool StoryExists(const Model& model, long long index);
// A layer by index or name; false when the project has none such.
bool LayerIndex(const Model& model, const std::string& ref, API_AttributeIndex* index);
// One key=value on an element; false and *problem when the key or value is wrong.
[[nodiscard]] bool Assign(Model& model, Element& e, const std::string& key, const std::string& value, bool quoted,
            std::string* problem);
// Every assignment in order, but those whose key is in skip.
[[nodiscard]] bool ApplyAssignments(Model& model, Element& e, const std::vector<Assignment>& assignments,
                      const std::vector<std::string>& skip, std::string* problem);
// The value of one key among the assignments, or empty.
std::string Option(const std::vector<Assignment>& assignments, const std::string& wanted,
                   bool* given = nullptr);

} // namespace Headless
