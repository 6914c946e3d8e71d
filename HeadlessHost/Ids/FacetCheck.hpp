// FacetCheck.hpp - one facet of an IDS against one element of an IFC file.
#pragma once

#include "IdsDocument.hpp"
#include "ModelIndex.hpp"

#include <string>

namespace Headless::Ids {

// Pass: the element has what the facet describes. Fail: it has the kind of thing the facet names (the
// attribute, the property, a classification, a material, a whole) but not as described. Absent: it has no
// such thing at all, which an optional requirement allows.
enum class FacetOutcome { Pass = 1, Fail, Absent };

struct FacetResult {
    FacetOutcome outcome = FacetOutcome::Pass;
    std::string found; // what the element has instead, for a report ("Name is 'W2'", "no property set X")
};

FacetResult CheckFacet(const Facet& facet, const ModelIndex& model, const Ifc::StepEntity& element);

// The facet as a requirement in words: "property Pset_SpaceCommon.Reference (IFCLABEL) 'A'".
std::string DescribeFacet(const Facet& facet);

} // namespace Headless::Ids
