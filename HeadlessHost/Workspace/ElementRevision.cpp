// ElementRevision.cpp - an element's revision and the check of an edit's base.
#include "ElementRevision.hpp"

#include "ElementQueries.hpp"
#include "ProjectFile.hpp"

#include <cstdint>
#include <cstdio>

namespace Headless {

std::string Fingerprint(const std::string& text) {
    std::uint64_t hash = 14695981039346656037ull;
    // The unsigned type matters: as a signed char, a byte above 127 would be sign-extended and
    // flip the upper bits of the hash. The multiplication wraps modulo 2^64, as unsigned
    // arithmetic does.
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char hex[17];
    // Zero padding keeps the length at 16 digits, which with the terminator fills the 17
    // characters of hex.
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return hex;
}

std::string ElementRevision(const Model& model, const Element& element) {
    Json json = ElementToJson(model, element);
    json["holder"] = element.holder; // a reservation changes what may be done with it
    // Compact output without indentation; the replace handler substitutes invalid UTF-8, where the
    // default one would throw.
    return Fingerprint(json.dump(-1, ' ', false, Json::error_handler_t::replace));
}

bool SameRevisions(const Model& model, const Json& base, RevisionConflict* conflict) {
    // No base means no check: the edit goes ahead whatever state its elements are in. An empty
    // object passes too, since the loop has nothing to compare.
    if (base.is_null()) return true;
    if (!base.is_object() || base.size() > 10000) {
        conflict->problem = "base must name the elements an edit was made on: {\"REF\": \"revision\"}";
        return false;
    }
    for (const auto& [ref, revision] : base.items()) {
        if (!revision.is_string()) {
            conflict->problem = "base: the revision of " + ref + " must be a text";
            return false;
        }
        std::vector<API_Guid> found;
        std::string problem;
        // Stays null unless the reference resolves to exactly one element that is still alive;
        // every other outcome is handled as gone below.
        const Element* element = nullptr;
        // The page names the element by its id or GUID, never by a query, whatever the id reads as.
        if (ResolveElements(model, std::string(LiteralRefPrefix) + ref, false, &found, &problem) &&
            found.size() == 1)
            element = model.FindAlive(found.front());
        // Set before both checks, so either failure names its element. After a successful return
        // it still holds the last reference checked, so only the return value tells whether there
        // was a conflict.
        conflict->ref = ref;
        if (element == nullptr) {
            conflict->gone = true;
            conflict->problem = ref + " was deleted meanwhile: the edit is not made";
            return false;
        }
        if (ElementRevision(model, *element) != revision.get<std::string>()) {
            conflict->problem = ref + " was changed meanwhile (in another page, or by the add-on): the edit "
                                      "is not made; your text is kept for a second try";
            return false;
        }
    }
    return true;
}

} // namespace Headless
