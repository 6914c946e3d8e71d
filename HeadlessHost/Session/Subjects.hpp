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
[[nodiscard]] bool SubjectJson(const std::string& subject, const SubjectContext& context, Json* out, std::string* problem);
// The add-on's menu commands, keyed by their menu resource id: registered (installed by the add-on), flags
// and checked (the item's flags as the add-on set them) and, for a registered one, its text from the
// add-on's resources. Scripts (show, expect menu) and the workspace page read this one picture.
Json MenuPicture();
// The same for a person: elements and stamps in lines, the palette as the toolkit draws it, else JSON.
std::string SubjectText(const std::string& subject, const Json& value);

} // namespace Headless
