// IdsReader.cpp - libxml2 reads and validates the IDS; its elements become the document's specifications.
#include "IdsReader.hpp"

#include "IdsAudit.hpp"
#include "StepFile.hpp"
#include "XsdValue.hpp"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>

#include <algorithm>
#include <cstring>
#include <memory>

#ifndef FC_IDS_SCHEMA_DIR
#error "FC_IDS_SCHEMA_DIR must name HeadlessHost/Ids/schema"
#endif

namespace Headless::Ids {

namespace {

// Turns the text of an IDS into an IdsDocument, or into one "file:line: message" problem. ParseIds
// runs the stages in order: libxml2 parses the text, a document type is refused, the compiled IDS
// schema validates the tree, ReadDocument walks it into specifications and facets, and AuditIds
// checks the result. The walk counts on the validation before it and tests few names itself. Its
// readers return false with "line: message", to which ParseIds adds the file name. The compiled
// schema is shared by all calls, and one FirstError serves both the parse and the validation.
constexpr const char* IdsNamespace = "http://standards.buildingsmart.org/IDS";
// The restriction inside a facet parameter belongs to XML Schema's own namespace, so Is has to be
// given this one to find it.
constexpr const char* XsNamespace = "http://www.w3.org/2001/XMLSchema";

// The first problem libxml2 reports, as "file:line: message".
struct FirstError {
    std::string fileName;
    std::string text;
    // The context is the pointer registered along with the handler; it must be a FirstError that
    // lives as long as the handler is set.
    static void Catch(void* context, const xmlError* error) {
        auto* self = static_cast<FirstError*>(context);
        // Warnings are passed over. Once text is filled, later errors are dropped, as they often
        // just follow from the first.
        if (!self->text.empty() || error == nullptr || error->level < XML_ERR_ERROR) return;
        // libxml2 ends its messages with a newline, which would break the one-line form of the
        // problem.
        std::string message = error->message != nullptr ? error->message : "invalid";
        while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
        self->text = self->fileName + ":" + std::to_string(error->line) + ": " + message;
    }
};

// Gives Catch the signature with a non-const error that the libxml2 setters are passed here.
void CatchError(void* context, xmlErrorPtr error) { FirstError::Catch(context, error); }

// Lets a unique_ptr release the tree through libxml2, so the early returns in ParseIds need no
// cleanup of their own.
struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct SchemaFree {
    void operator()(xmlSchema* schema) const { xmlSchemaFree(schema); }
};

// The IDS schema, compiled once, its imports pointed at the stand-ins beside it.
xmlSchema* IdsSchema(std::string* error) {
    // The static pointer keeps ownership: callers borrow the schema and must not free it. A
    // failure is remembered as well, so later calls report the same problem without trying again.
    static std::unique_ptr<xmlSchema, SchemaFree> schema;
    static std::string problem;
    static bool tried = false;
    if (!tried) {
        tried = true;
        const std::string dir = FC_IDS_SCHEMA_DIR;
        std::string text;
        if (!Ifc::ReadWholeFile(dir + "/ids.xsd", &text)) {
            problem = dir + "/ids.xsd: cannot read the IDS schema";
        } else {
            // Changes the first occurrence and leaves the text alone when there is none. The match
            // is literal, so another spelling or spacing in ids.xsd would quietly keep the
            // original import.
            auto replace = [&text](const std::string& from, const std::string& to) {
                if (auto at = text.find(from); at != std::string::npos) text.replace(at, from.size(), to);
            };
            replace("http://www.w3.org/2001/xml.xsd", dir + "/xml-namespace.xsd");
            replace("http://www.w3.org/2001/XMLSchema.xsd", dir + "/xs-restriction.xsd");
            // This import gets no local file: the whole element is cut out of the schema text.
            replace("<xs:import namespace=\"http://www.w3.org/2001/XMLSchema-instance\" "
                    "schemaLocation=\"http://www.w3.org/2001/XMLSchema-instance\"/>",
                    "");
            FirstError first{dir + "/ids.xsd", ""};
            xmlSchemaParserCtxt* parser = xmlSchemaNewMemParserCtxt(text.data(), static_cast<int>(text.size()));
            // Must be set before the parse, because compile errors are reported while it runs.
            xmlSchemaSetParserStructuredErrors(parser, CatchError, &first);
            schema.reset(xmlSchemaParse(parser));
            xmlSchemaFreeParserCtxt(parser);
            if (!schema) problem = first.text.empty() ? dir + "/ids.xsd: the IDS schema does not compile" : first.text;
        }
    }
    // Tests the schema and not tried, so a failure from an earlier call fills *error again.
    if (!schema) *error = problem;
    return schema.get();
}

// Compares local name and namespace, so the prefix a file chooses does not matter, and an element
// without a namespace does not match. The node type is tested first because text and comment nodes
// also sit in the tree.
bool Is(const xmlNode* node, const char* name, const char* ns = IdsNamespace) {
    return node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0 &&
           node->ns != nullptr && std::strcmp(reinterpret_cast<const char*>(node->ns->href), ns) == 0;
}

// Leaves out text and comments, such as the white space between tags.
std::vector<const xmlNode*> Children(const xmlNode* node) {
    std::vector<const xmlNode*> out;
    for (const xmlNode* c = node->children; c != nullptr; c = c->next)
        if (c->type == XML_ELEMENT_NODE) out.push_back(c);
    return out;
}

// Finds the first match among the direct children, in the IDS namespace alone. The null for a
// missing child can go straight into Text, which gives "", or ReadValue, which leaves the value
// absent.
const xmlNode* Child(const xmlNode* node, const char* name) {
    for (const xmlNode* c : Children(node))
        if (Is(c, name)) return c;
    return nullptr;
}

std::string Text(const xmlNode* node) {
    if (node == nullptr) return "";
    // The content comes back as a copy that the caller owns, hence the xmlFree once it is in the
    // string.
    xmlChar* content = xmlNodeGetContent(node);
    std::string out = content != nullptr ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return out;
}

// A missing attribute and an empty one both give ""; where the difference counts, ask
// HasAttribute.
std::string Attribute(const xmlNode* node, const char* name) {
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    std::string out = value != nullptr ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return out;
}

bool HasAttribute(const xmlNode* node, const char* name) {
    return xmlHasProp(node, reinterpret_cast<const xmlChar*>(name)) != nullptr;
}

// simpleValue or xs:restriction; false with *problem for a pattern that does not compile.
bool ReadValue(const xmlNode* node, IdsValue* value, std::string* problem) {
    // A missing element is no error: present stays false, which reports word as "any".
    if (node == nullptr) return true;
    value->present = true;
    value->line = static_cast<int>(xmlGetLineNo(node));
    for (const xmlNode* c : Children(node)) {
        if (Is(c, "simpleValue")) {
            value->simple = Text(c);
        } else if (Is(c, "restriction", XsNamespace)) {
            value->restricted = true;
            value->base = Attribute(c, "base");
            // Cuts the prefix, whichever one the file uses: "xs:double" becomes "double".
            if (auto colon = value->base.find(':'); colon != std::string::npos) value->base.erase(0, colon + 1);
            for (const xmlNode* f : Children(c)) {
                // Compared by local name without the namespace. A name that none of the branches
                // knows ends the read with a problem.
                const std::string name = reinterpret_cast<const char*>(f->name);
                const std::string v = Attribute(f, "value");
                if (name == "enumeration") value->enumeration.push_back(v);
                else if (name == "pattern") {
                    // "\/" is no XSD escape, but IDS files written with other regular expressions have it.
                    auto compiled = XsdPattern::Compile(v, problem);
                    // Tried after the pattern has failed as written, so a pattern that compiles
                    // keeps its exact meaning.
                    if (!compiled && v.find("\\/") != std::string::npos) {
                        std::string plain = v;
                        // Each pass erases one backslash and leaves the slash: A\/B\/C becomes
                        // A/B\/C, then A/B/C.
                        for (std::size_t at; (at = plain.find("\\/")) != std::string::npos;) plain.erase(at, 1);
                        compiled = XsdPattern::Compile(plain, problem);
                    }
                    // Puts the line before the message that compiling left in *problem; ParseIds
                    // adds the file name in front of that.
                    if (!compiled) {
                        *problem = std::to_string(xmlGetLineNo(f)) + ": " + *problem;
                        return false;
                    }
                    // Keeps the pattern as the file has it, for reports, even when the compiled
                    // one came from the text without backslashes. Both lists grow together, so the
                    // same index means the same pattern in each.
                    value->patterns.push_back(v);
                    value->compiled.push_back(std::move(compiled));
                } else if (name == "minInclusive") value->minInclusive = v;
                else if (name == "maxInclusive") value->maxInclusive = v;
                else if (name == "minExclusive") value->minExclusive = v;
                else if (name == "maxExclusive") value->maxExclusive = v;
                else if (name == "length" || name == "minLength" || name == "maxLength") {
                    // The conditional below yields the field itself, not a copy, so the assignment
                    // lands in the one of the three that the name picks.
                    long long n = std::strtoll(v.c_str(), nullptr, 10);
                    (name == "length" ? value->length : name == "minLength" ? value->minLength : value->maxLength) = n;
                } else {
                    *problem = std::to_string(xmlGetLineNo(f)) + ": the restriction " + name + " is not part of IDS";
                    return false;
                }
            }
        }
    }
    return true;
}

// A missing attribute counts as required, which is also what a facet without one gets in the
// applicability.
Cardinality ReadCardinality(const xmlNode* node) {
    const std::string text = Attribute(node, "cardinality");
    if (text == "optional") return Cardinality::Optional;
    if (text == "prohibited") return Cardinality::Prohibited;
    return Cardinality::Required;
}

// Reads what the facets have in common, then the parameters of the kind named by the element. The
// && chains stop at the first parameter that fails, so *problem keeps that one's message.
bool ReadFacet(const xmlNode* node, Facet* facet, std::string* problem) {
    facet->line = static_cast<int>(xmlGetLineNo(node));
    facet->cardinality = ReadCardinality(node);
    facet->uri = Attribute(node, "uri");
    facet->instructions = Attribute(node, "instructions");
    const std::string kind = reinterpret_cast<const char*>(node->name);
    if (kind == "entity") {
        facet->kind = FacetKind::Entity;
        return ReadValue(Child(node, "name"), &facet->name, problem) &&
               ReadValue(Child(node, "predefinedType"), &facet->predefinedType, problem);
    }
    if (kind == "partOf") {
        facet->kind = FacetKind::PartOf;
        facet->relation = Attribute(node, "relation");
        // A partOf facet holds the whole's name and predefined type one level down, in an entity
        // element of its own.
        const xmlNode* entity = Child(node, "entity");
        return entity != nullptr && ReadValue(Child(entity, "name"), &facet->partName, problem) &&
               ReadValue(Child(entity, "predefinedType"), &facet->partType, problem);
    }
    if (kind == "classification") {
        facet->kind = FacetKind::Classification;
        return ReadValue(Child(node, "value"), &facet->value, problem) &&
               ReadValue(Child(node, "system"), &facet->system, problem);
    }
    if (kind == "attribute") {
        facet->kind = FacetKind::Attribute;
        return ReadValue(Child(node, "name"), &facet->name, problem) &&
               ReadValue(Child(node, "value"), &facet->value, problem);
    }
    if (kind == "property") {
        facet->kind = FacetKind::Property;
        facet->dataType = Attribute(node, "dataType");
        return ReadValue(Child(node, "propertySet"), &facet->propertySet, problem) &&
               ReadValue(Child(node, "baseName"), &facet->baseName, problem) &&
               ReadValue(Child(node, "value"), &facet->value, problem);
    }
    // Whatever was not matched above is read as material. That rests on the schema validation
    // having let through no other element, so a new kind of facet needs its branch before this
    // line.
    facet->kind = FacetKind::Material;
    return ReadValue(Child(node, "value"), &facet->value, problem);
}

// minOccurs and maxOccurs of the applicability: the three combinations IDS allows.
bool ReadOccurs(const xmlNode* applicability, Specification* spec, std::string* problem) {
    // The defaults make an applicability with neither attribute required. minOccurs 0 alone gives
    // optional; maxOccurs 0 alone leaves the minimum at 1, a combination that is refused.
    const std::string min = HasAttribute(applicability, "minOccurs") ? Attribute(applicability, "minOccurs") : "1";
    const std::string max =
        HasAttribute(applicability, "maxOccurs") ? Attribute(applicability, "maxOccurs") : "unbounded";
    if (min == "1" && max == "unbounded") spec->cardinality = Cardinality::Required;
    else if (min == "0" && max == "unbounded") spec->cardinality = Cardinality::Optional;
    else if (min == "0" && max == "0") spec->cardinality = Cardinality::Prohibited;
    else {
        *problem = std::to_string(xmlGetLineNo(applicability)) + ": minOccurs " + min + " and maxOccurs " + max +
                   " are not one of IDS's cardinalities (1 and unbounded: required; 0 and unbounded: "
                   "optional; 0 and 0: prohibited)";
        return false;
    }
    return true;
}

// May leave *spec half filled when it fails; ParseIds then drops the whole document.
bool ReadSpecification(const xmlNode* node, Specification* spec, std::string* problem) {
    spec->line = static_cast<int>(xmlGetLineNo(node));
    spec->name = Attribute(node, "name");
    spec->description = Attribute(node, "description");
    spec->identifier = Attribute(node, "identifier");
    spec->instructions = Attribute(node, "instructions");
    const std::string versions = Attribute(node, "ifcVersion");
    // Splits the list at spaces. "IFC2X3 IFC4" gives characters 0 to 5, then goes on at 7 and
    // takes the rest. With two spaces in a row end equals at, and the empty piece is skipped.
    for (std::size_t at = 0; at < versions.size();) {
        std::size_t end = versions.find(' ', at);
        if (end == std::string::npos) end = versions.size();
        if (end > at) spec->ifcVersions.push_back(versions.substr(at, end - at));
        at = end + 1;
    }
    const xmlNode* applicability = Child(node, "applicability");
    // Without an applicability the cardinality keeps its default, required.
    if (applicability != nullptr) {
        if (!ReadOccurs(applicability, spec, problem)) return false;
        // Each facet is added empty and filled in place, so the facets stay in file order. The
        // pointer is used for that one call, so the vector may move its elements afterwards.
        for (const xmlNode* c : Children(applicability))
            if (!ReadFacet(c, &spec->applicability.emplace_back(), problem)) return false;
    }
    if (const xmlNode* requirements = Child(node, "requirements"); requirements != nullptr)
        for (const xmlNode* c : Children(requirements))
            if (!ReadFacet(c, &spec->requirements.emplace_back(), problem)) return false;
    return true;
}

bool ReadDocument(const xmlNode* root, IdsDocument* document, std::string* problem) {
    if (const xmlNode* info = Child(root, "info"); info != nullptr) {
        // An info child that is missing leaves its text empty.
        document->title = Text(Child(info, "title"));
        document->description = Text(Child(info, "description"));
        document->author = Text(Child(info, "author"));
        document->version = Text(Child(info, "version"));
    }
    if (const xmlNode* specs = Child(root, "specifications"); specs != nullptr)
        for (const xmlNode* c : Children(specs))
            if (Is(c, "specification") && !ReadSpecification(c, &document->specifications.emplace_back(), problem))
                return false;
    return true;
}

} // namespace

bool ParseIds(const std::string& text, const std::string& fileName, IdsDocument* document, std::string* error) {
    *document = IdsDocument();
    // Fetched before the text is looked at, so a schema that cannot be used is reported whatever
    // the IDS holds.
    xmlSchema* schema = IdsSchema(error);
    if (schema == nullptr) return false;
    FirstError first{fileName, ""};
    xmlParserCtxt* parser = xmlNewParserCtxt();
    if (parser == nullptr) {
        *error = fileName + ": out of memory";
        return false;
    }
    // This libxml2 takes a parser's structured error handler only globally: set for the parse alone.
    xmlSetStructuredErrorFunc(&first, CatchError);
    // XML_PARSE_NONET keeps libxml2 from fetching anything over the network during the parse.
    std::unique_ptr<xmlDoc, DocFree> doc(xmlCtxtReadMemory(parser, text.data(), static_cast<int>(text.size()),
                                                           fileName.c_str(), nullptr, XML_PARSE_NONET));
    // The handler is global and points at the local variable first, so it has to be cleared before
    // this function returns.
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    xmlFreeParserCtxt(parser);
    if (!doc) {
        *error = first.text.empty() ? fileName + ":1: not well-formed XML" : first.text;
        return false;
    }
    // An IDS has no document type; entities declared in one could make a small file expand without end.
    if (doc->intSubset != nullptr) {
        // The parsed tree shows that there is a declaration; its line is looked up in the raw
        // text. If the search finds nothing, as in a UTF-16 file, min turns npos into the text's
        // size and the count stays within the text.
        const std::size_t at = std::min(text.find("<!DOCTYPE"), text.size());
        const long line = 1 + std::count(text.begin(), text.begin() + static_cast<long>(at), '\n');
        *error = fileName + ":" + std::to_string(line) + ": a document type declaration, which an IDS does not have";
        return false;
    }
    xmlSchemaValidCtxt* validator = xmlSchemaNewValidCtxt(schema);
    // Reuses first, which is still empty unless the parse reported an error it could recover from.
    xmlSchemaSetValidStructuredErrors(validator, CatchError, &first);
    const int valid = xmlSchemaValidateDoc(validator, doc.get());
    xmlSchemaFreeValidCtxt(validator);
    // Zero means valid. A positive result is a validation error and a negative one a failure
    // inside libxml2; both refuse the file.
    if (valid != 0) {
        *error = first.text.empty() ? fileName + ":1: not valid against the IDS schema" : first.text;
        return false;
    }
    // Filled apart from *document, which was emptied at the start and receives the result once
    // reading and audit have both passed. A failure halfway therefore leaves the caller an empty
    // document.
    IdsDocument read;
    read.fileName = fileName;
    std::string problem;
    // The audit needs the complete document, so it runs after the reading has succeeded. The
    // problem is expected to begin with its line number, as only the file name and a colon go
    // before it.
    if (!ReadDocument(xmlDocGetRootElement(doc.get()), &read, &problem) || !AuditIds(read, &problem)) {
        *error = fileName + ":" + problem;
        return false;
    }
    *document = std::move(read);
    return true;
}

bool ReadIdsFile(const std::string& path, IdsDocument* document, std::string* error) {
    std::string text;
    // ParseIds, which otherwise empties *document, is not reached when the file cannot be read, so
    // that is done here.
    if (!Ifc::ReadWholeFile(path, &text)) {
        *document = IdsDocument();
        *error = path + ": cannot read the IDS file";
        return false;
    }
    // The path serves as the file name, both in problems and in the document.
    return ParseIds(text, path, document, error);
}

} // namespace Headless::Ids
