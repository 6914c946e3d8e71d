// ElementQueries.hpp - how scripts name elements: ids, GUIDs, and queries such as the stamps of a TOP.
#pragma once

#include "Model.hpp"

#include <optional>
#include <string>
#include <vector>

namespace Headless {

// One reference: an element's id or GUID; "stamps" or "stamps:TOP" (every stamp, or those of a TOP);
// "stamp:TOP" (exactly one); "rooms", "rooms:TOP"; "zones", "labels", "walls"; "selection". Living
// elements only, unless withDeleted. Queries may match nothing; an id or GUID must name an element.
[[nodiscard]] bool ResolveElements(const Model& model, const std::string& ref, bool withDeleted, std::vector<API_Guid>* out,
                     std::string* problem);
// Several references, in order, each element once.
[[nodiscard]] bool ResolveElementList(const Model& model, const std::vector<std::string>& refs, bool withDeleted,
                        std::vector<API_Guid>* out, std::string* problem);
// True when the reference is a query rather than one element's id or GUID.
bool IsQuery(const std::string& ref);
// The words that are whole queries ("rooms", "selection"...) and the prefixes that start one ("stamps:"...).
// An element whose id is taken for a query is named "element:" + id.
const std::vector<std::string>& QueryWords();
const std::vector<std::string>& QueryPrefixes();
extern const char* const LiteralRefPrefix; // "element:"

bool IsStampLabel(const Model& model, const Element& element);
// The stamp's fc_apartmentId or the room's stApartmentId; none when the parameter is missing.
std::optional<std::u16string> TopIdOf(const Model& model, const Element& element);

// A library part by GUID ("{...}" or bare) or by name; "stamp" names the add-on's stamp part.
const LibraryPart* FindLibraryPart(const Model& model, const std::string& ref);

} // namespace Headless
