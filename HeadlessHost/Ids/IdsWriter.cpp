// IdsWriter.cpp - an import's mapping written as IDS 1.0 XML.
#include "IdsWriter.hpp"

#include "IdsCheck.hpp"
#include "IdsOutput.hpp"
#include "IdsReader.hpp"
#include "XsdValue.hpp"

namespace Headless::Ids {

namespace {


// Turns an import mapping into IDS text. For each key, MappingIds has KeyRequirement render the
// key's sources as facet XML and pick one of them; SpecificationXml wraps the pick and IdsXml adds
// the document around it. With a model, the pick also depends on a trial run, in which each
// candidate goes through the same two wrappers and then the IDS reader and checker. Sources or
// patterns that cannot be stated end up as lines in the caller's notes.
std::string Simple(const std::string& text) { return "<simpleValue>" + XmlEscaped(text) + "</simpleValue>"; }

// The xs: prefix used here is bound by the root element that IdsXml writes, so this fragment is
// valid only inside that document.
std::string Pattern(const std::string& pattern) {
    return "<xs:restriction base=\"xs:string\"><xs:pattern value=\"" + XmlEscaped(pattern) + "\"/></xs:restriction>";
}

bool IsProperty(const Ifc::ValueSource& s) { return s.from.find('.') != std::string::npos; }

// The source's value requirement: its pattern as XSD, or none. false when the pattern cannot be stated.
bool ValueOf(const Ifc::ValueSource& source, std::string* value) {
    // Cleared first, so both a source without a pattern and a false return leave the caller with
    // an empty value.
    value->clear();
    if (source.pattern.empty()) return true;
    std::string xsd;
    if (!XsdPatternOfSearch(source.pattern, &xsd)) return false;
    *value = "<value>" + Pattern(xsd) + "</value>";
    return true;
}

// The requirement facet of one source; empty when IDS cannot state it.
std::string Requirement(const Ifc::ValueSource& source, std::vector<std::string>* notes, const std::string& key) {
    std::string value;
    // A pattern without an XSD form weakens the requirement instead of dropping it: the facet
    // still asks for the property or attribute, with no limit on its value.
    if (!ValueOf(source, &value)) {
        notes->push_back(key + ": the pattern of " + source.Text() + " has no XSD form; any value is required");
        value.clear();
    }
    if (IsProperty(source)) {
        // The first dot splits set from name, so "A.B.C" is property "B.C" of set "A".
        const std::size_t dot = source.from.find('.');
        const std::string set = source.from.substr(0, dot);
        const std::string name = source.from.substr(dot + 1);
        // A set written as "*" becomes the pattern ".*", which accepts a property set of any name.
        // The value, when there is one, has to follow baseName.
        return "<property><propertySet>" + (set == "*" ? Pattern(".*") : Simple(set)) + "</propertySet><baseName>" +
               Simple(name) + "</baseName>" + value + "</property>";
    }
    // The mapping's words and the IFC attributes are crossed: the import's "number" is the space's
    // Name, while its "name" is the LongName.
    const std::pair<const char*, const char*> attributes[] = {
        {"number", "Name"}, {"name", "LongName"}, {"objectType", "ObjectType"}};
    for (const auto& [from, attribute] : attributes)
        if (source.from == from)
            return "<attribute><name>" + Simple(attribute) + "</name>" + value + "</attribute>";
    // A zone is not an attribute of the space, so it is stated as membership of an IFCZONE through
    // the group relation.
    if (source.from == "zone")
        return "<partOf relation=\"IFCRELASSIGNSTOGROUP\"><entity><name>" + Simple("IFCZONE") +
               "</name></entity></partOf>";
    return "";
}

std::string SourcesText(const Ifc::Sources& sources) {
    std::string out;
    for (const Ifc::ValueSource& s : sources) out += (out.empty() ? "" : ", ") + s.Text();
    return out;
}

struct Wanted {
    // keys and what grow when MappingIds merges keys with equal requirements; requirement is
    // finished XML and is the text compared for that merge.
    std::string keys, what, description, requirement;
};

// Declared ahead because SpacesMeeting builds a complete document from one requirement before
// either function is defined.
std::string SpecificationXml(const Wanted& w);
std::string IdsXml(const std::string& specifications);

// How many spaces of the model meet a requirement, checked as a specification of its own.
std::size_t SpacesMeeting(const std::string& requirement, const ModelIndex& model) {
    // The candidate is written, parsed and checked like a finished file, so the count follows the
    // checker's own rules. Text that does not parse counts as 0 and so cannot displace another
    // candidate.
    IdsDocument ids;
    std::string error;
    if (!ParseIds(IdsXml(SpecificationXml({"k", "it", "", requirement})), "candidate.ids", &ids, &error)) return 0;
    const IdsReport report = CheckModel(ids, model);
    return report.specifications.empty() ? 0 : report.specifications.front().passing;
}

// What one key requires; false when none of its sources can be stated. Of the sources IDS can state, the
// first property source, else the first; with a model, another one only if more of its spaces carry it.
bool KeyRequirement(const std::string& key, const std::string& what, const Ifc::Sources& sources,
                    const ModelIndex* model, std::vector<std::string>* notes, Wanted* wanted) {
    // source points into the caller's list, which outlives the candidates.
    struct Candidate {
        const Ifc::ValueSource* source;
        std::string requirement;
        std::vector<std::string> notes; // kept for the one chosen
    };
    std::vector<Candidate> candidates;
    for (const Ifc::ValueSource& s : sources) {
        std::vector<std::string> said;
        // Notes are gathered per source, so a remark about a source that is not chosen does not
        // reach the caller.
        if (std::string r = Requirement(s, &said, key); !r.empty()) candidates.push_back({&s, std::move(r), said});
    }
    if (candidates.empty()) {
        // A key without sources is skipped silently; one with sources that all fail leaves a note.
        if (!sources.empty())
            notes->push_back(key + ": " + SourcesText(sources) + " cannot be stated in IDS; no specification written");
        return false;
    }
    std::size_t chosen = 0;
    // Counting down leaves the lowest property index in chosen. For sources name, A.x, B.y it is
    // set to 2, then to 1, and stays 1. Without a property source it stays 0.
    for (std::size_t k = candidates.size(); k-- > 0;)
        if (IsProperty(*candidates[k].source)) chosen = k;
    // A single candidate needs no model check, which would cost a full pass for nothing.
    if (model != nullptr && candidates.size() > 1) {
        std::size_t best = SpacesMeeting(candidates[chosen].requirement, *model);
        // The comparison is strict, so a tie keeps the default: if the default meets 12 spaces,
        // another with 12 changes nothing and one with 15 replaces it. Among equal better ones the
        // earliest wins.
        for (std::size_t k = 0; k < candidates.size(); ++k)
            if (std::size_t n = SpacesMeeting(candidates[k].requirement, *model); n > best) {
                best = n;
                chosen = k;
            }
    }
    const Ifc::ValueSource& source = *candidates[chosen].source;
    notes->insert(notes->end(), candidates[chosen].notes.begin(), candidates[chosen].notes.end());
    // The wording depends on the number of sources, not of candidates, so sources that IDS cannot
    // state are still named in the description.
    std::string description =
        sources.size() == 1
            ? "The import takes " + what + " from " + source.Text() + "."
            : "The import takes " + what + " from the first of: " + SourcesText(sources) +
                  ". This specification requires " + source.Text() +
                  (model != nullptr ? ", the one most of the model's spaces carry." : ".");
    if (sources.size() > 1)
        notes->push_back(key + ": requires " + source.Text() + "; the other sources are named in its description");
    *wanted = {key, what, description, candidates[chosen].requirement};
    return true;
}

// The name and description are escaped here. The requirement goes in as it is, because it is
// already markup and escaping it again would turn its tags into text.
std::string SpecificationXml(const Wanted& w) {
    return "    <specification name=\"" + XmlEscaped("Spaces have " + w.what) + "\" identifier=\"" + w.keys +
           "\" ifcVersion=\"IFC2X3 IFC4 IFC4X3_ADD2\" description=\"" + XmlEscaped(w.description) +
           "\">\n      <applicability minOccurs=\"1\" maxOccurs=\"unbounded\"><entity><name>" + Simple("IFCSPACE") +
           "</name></entity></applicability>\n      <requirements>" + w.requirement +
           "</requirements>\n    </specification>\n";
}

} // namespace

// An XSD pattern must match the whole text while a search may match anywhere, so each side without
// an anchor gets ".*": "A|B" becomes ".*(A|B).*" and "^A$" becomes "A". The parentheses keep the
// added ".*" from binding to one alternative only.
bool XsdPatternOfSearch(const std::string& re2, std::string* xsd) {
    for (const char* unsupported : {"(?", "\\b", "\\B", "\\A", "\\z", "\\Z", "*?", "+?", "??", "}?"})
        if (re2.find(unsupported) != std::string::npos) return false;
    std::string body = re2;
    const bool start = !body.empty() && body.front() == '^';
    if (start) body.erase(0, 1);
    // A final "$" after a backslash is a literal dollar and stays in the body.
    const bool end = body.size() >= 1 && body.back() == '$' && (body.size() < 2 || body[body.size() - 2] != '\\');
    if (end) body.pop_back();
    // The scan looks for anchors and top-level alternatives, skipping escaped characters and class
    // contents, where "^", "$" and "|" are not operators.
    int depth = 0;
    bool inClass = false, topLevelOr = false;
    for (std::size_t k = 0; k < body.size(); ++k) {
        const char c = body[k];
        if (c == '\\') {
            ++k;
        } else if (inClass) {
            inClass = c != ']';
        } else if (c == '[') {
            inClass = true;
            if (k + 1 < body.size() && body[k + 1] == '^') ++k; // a negated class, no anchor
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (c == '|' && depth == 0) {
            topLevelOr = true;
        } else if (c == '^' || c == '$') {
            return false; // an anchor inside
        }
    }
    // RE2 anchors bind to one alternative of a top-level "|"; XSD has no anchors to say so.
    if (topLevelOr && (start || end)) return false;
    *xsd = (start ? "" : ".*") + (topLevelOr ? "(" + body + ")" : body) + (end ? "" : ".*");
    // Compiling is a last test that the result is a usable XSD pattern. *xsd has been written by
    // then, so callers must go by the return value.
    std::string problem;
    return XsdPattern::Compile(*xsd, &problem) != nullptr;
}

// notes must not be null. The order of the add calls is the order of the specifications in the
// document.
std::string MappingIds(const Ifc::ImportMapping& mapping, std::vector<std::string>* notes, const ModelIndex* model) {
    std::vector<Wanted> all;
    auto add = [&](const std::string& key, const std::string& what, const Ifc::Sources& sources) {
        Wanted w;
        if (!KeyRequirement(key, what, sources, model, notes, &w)) return;
        // Areas read from the same source are one requirement.
        for (Wanted& earlier : all)
            if (earlier.requirement == w.requirement) {
                // If area 0 and area 2 need the same thing, one specification results, with the
                // identifier "area0 area2" and the name "Spaces have area 0, area 2".
                earlier.keys += " " + key;
                earlier.what += ", " + what;
                return;
            }
        all.push_back(std::move(w));
    };
    add("top", "a TOP ID", mapping.top);
    add("category", "a category", mapping.category);
    for (std::size_t k = 0; k < mapping.areas.size(); ++k)
        add("area" + std::to_string(k), "area " + std::to_string(k), mapping.areas[k]);
    std::string specs;
    for (const Wanted& w : all) specs += SpecificationXml(w);
    // Skipped spaces do not change the specifications; they are reported so that a failure on such
    // a space can be understood.
    if (!mapping.skip.empty())
        notes->push_back("the import leaves out spaces with " + SourcesText(mapping.skip) +
                         "; IDS cannot leave them out, so the specifications apply to them too");
    return IdsXml(specs);
}

namespace {

// specs is inserted as finished XML. The same wrapper serves the final document and the
// one-specification trials of SpacesMeeting.
std::string IdsXml(const std::string& specs) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<ids xmlns=\"http://standards.buildingsmart.org/IDS\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:schemaLocation=\"http://"
           "standards.buildingsmart.org/IDS http://standards.buildingsmart.org/IDS/1.0/ids.xsd\">\n"
           "  <info>\n    <title>What the Flatcard import needs of an IFC model</title>\n"
           "    <description>Every space carries its unit's TOP ID, its category and its areas where the import "
           "reads them.</description>\n  </info>\n  <specifications>\n" +
           specs + "  </specifications>\n</ids>\n";
}

} // namespace

} // namespace Headless::Ids
