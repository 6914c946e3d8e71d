// IdsAudit.hpp - the rules of IDS that its XML schema cannot state, checked against the IFC schemas each
// specification names: entity, attribute and data type names that exist, predefined types only where an
// entity has them, values in the lexical form of what they are compared with, and requirements that the
// elements a specification applies to can meet at all.
#pragma once

#include "IdsDocument.hpp"
#include "IfcSchema.hpp"

#include <string>
#include <vector>

namespace Headless::Ids {

// false and *problem ("line: problem") for the first rule the document breaks.
[[nodiscard]] bool AuditIds(const IdsDocument& document, std::string* problem);

// The entity names of the schema that an entity facet's name admits (IFC2X3's names after type objects
// included).
std::vector<std::string> AdmittedEntities(const IdsValue& name, const IfcSchema& schema);

} // namespace Headless::Ids
