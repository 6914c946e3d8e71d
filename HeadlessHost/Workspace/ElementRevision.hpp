// ElementRevision.hpp - which state of an element a page's edit was made on, and the check that it is the
// state the element is in now.
//
// A revision is a fingerprint of the element as the project file holds it (settings, parameters, links,
// holder): whoever changed it (another page, the add-on, an undo), its revision changes.
#pragma once

#include "Model.hpp"

#include "Json.hpp"

#include <string>

namespace Headless {

std::string ElementRevision(const Model& model, const Element& element);

// A FNV-1a fingerprint of text, as 16 hex digits.
std::string Fingerprint(const std::string& text);

struct RevisionConflict {
    std::string ref;     // the element
    std::string problem; // what the page says
    bool gone = false;   // deleted meanwhile
};

// base: {"REF": "revision", ...}, the elements an edit was made on. false and *conflict for the first that
// is gone or in another state now; false and conflict->problem alone when base is malformed.
[[nodiscard]] bool SameRevisions(const Model& model, const Json& base, RevisionConflict* conflict);

} // namespace Headless
