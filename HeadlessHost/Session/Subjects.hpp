// Subjects.hpp - what show, dump and expect look at: the model, elements, palette, menus, preferences and
// more.
#pragma once

#include "ProjectFile.hpp"

#include <string>

namespace Headless {

struct SubjectContext {
    Int64 handleBaseline = 0;     // live handles when the session started
    std::size_t eventsBefore = 0; // transcript events before the line that asks
};

// The subject as JSON (docs/script-language.md lists them); false and *problem for an unknown one.
bool SubjectJson(const std::string& subject, const SubjectContext& context, Json* out, std::string* problem);
// The same for a person: elements and stamps in lines, the palette as the toolkit draws it, else JSON.
std::string SubjectText(const std::string& subject, const Json& value);

} // namespace Headless
