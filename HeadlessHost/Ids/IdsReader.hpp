// IdsReader.hpp - reading IDS 1.0 files: the XML validated against the IDS schema, then every rule of IDS
// the schema cannot state (IdsAudit.hpp) checked against the IFC schemas the specifications name.
#pragma once

#include "IdsDocument.hpp"

#include <string>

namespace Headless::Ids {

// Reads an IDS. false and *error ("file:line: problem") when it is not well-formed XML, not valid against
// the IDS schema or breaks a rule of IDS; then *document is left empty.
[[nodiscard]] bool ParseIds(const std::string& text, const std::string& fileName, IdsDocument* document,
                            std::string* error);
[[nodiscard]] bool ReadIdsFile(const std::string& path, IdsDocument* document, std::string* error);

} // namespace Headless::Ids
