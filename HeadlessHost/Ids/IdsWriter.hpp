// IdsWriter.hpp - the IDS an import needs: from the import's mapping, one specification per value the
// import reads (the TOP ID, the category, each area), each requiring it of every space.
#pragma once

#include "ImportMapping.hpp"
#include "ModelIndex.hpp"

#include <string>
#include <vector>

namespace Headless::Ids {

// The IDS text. IDS has no "either": a key whose sources IDS can state (a property or quantity, the space's
// Name, LongName or ObjectType, its zone) requires one of them: with a model, the one most of its spaces
// carry; without, its first property source, else its first. What cannot be stated (the footprint's area,
// the other sources, the spaces the import skips) is named in the specification's description and in
// *notes.
std::string MappingIds(const Ifc::ImportMapping& mapping, std::vector<std::string>* notes,
                       const ModelIndex* model = nullptr);

// An RE2 pattern as the XSD pattern that matches the texts in which RE2 finds it ("^Unit (\S+)" becomes
// "Unit (\S+).*"); false when it uses what XSD patterns do not have (anchors inside, lazy repeats, groups
// that do not capture, word boundaries).
bool XsdPatternOfSearch(const std::string& re2, std::string* xsd);

} // namespace Headless::Ids
