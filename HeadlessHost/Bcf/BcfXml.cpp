// BcfXml.cpp - parsing, schema validation and walking of BCF's XML files with libxml2.
#include "BcfXml.hpp"

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <climits>

#ifndef FC_BCF_SCHEMA_DIR
// Used when the build defines no folder. Being relative, it is resolved against the process's
// working directory.
#define FC_BCF_SCHEMA_DIR "schemas"
#endif

namespace Bcf {

namespace {

// An error as "line N: what", its message's trailing newline taken off.
std::string ErrorText(const xmlError* error) {
    // libxml2 may have recorded no error, or one without a message; callers still get a word to
    // put in their brackets.
    if (error == nullptr || error->message == nullptr) return "invalid";
    std::string message = error->message;
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    return (error->line > 0 ? "line " + std::to_string(error->line) + ": " : std::string()) + message;
}

// The first error a validation reports.
void TakeFirst(void* self, xmlErrorPtr error) {
    // self is the string given when the callback was registered, and it must outlive the parse or
    // validation. Once it is filled, later errors are ignored, as they often just follow from the
    // first; warnings don't count.
    auto* first = static_cast<std::string*>(self);
    if (first->empty() && error != nullptr && error->level != XML_ERR_WARNING) *first = ErrorText(error);
}

} // namespace

bool ParseXml(const std::string& bytes, const std::string& entry, XmlDocPtr* doc, std::string* problem) {
    // xmlCtxtReadMemory takes the size as an int, so a larger size would be cut by the cast below.
    if (bytes.size() > INT_MAX) return (*problem = entry + ": too large to parse", false);
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (context == nullptr) return (*problem = entry + ": cannot be parsed (out of memory)", false);
    // No network, no entity substitution, no DTD loading; errors kept on the context, not printed.
    doc->reset(xmlCtxtReadMemory(context, bytes.data(), static_cast<int>(bytes.size()), entry.c_str(),
                                 nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    // The error belongs to the context, so its text has to be copied before the context is freed.
    const std::string error = ErrorText(&context->lastError);
    const bool wellFormed = *doc && context->wellFormed;
    xmlFreeParserCtxt(context);
    if (!wellFormed) {
        doc->reset();
        *problem = entry + ": not well-formed XML (" + error + ")";
        return false;
    }
    // The parser accepts a DOCTYPE, so it is looked for afterwards in the finished tree. As in the
    // other refusals after parsing, the document is released so that the caller is left with an
    // empty pointer.
    if ((*doc)->intSubset != nullptr || (*doc)->extSubset != nullptr) {
        doc->reset();
        *problem = entry + ": has a document type declaration, which no BCF file has";
        return false;
    }
    if (xmlDocGetRootElement(doc->get()) == nullptr) {
        doc->reset();
        *problem = entry + ": holds no element";
        return false;
    }
    return true;
}

// The outcome of parsing one schema file: either schema is set, or it is null and problem says
// why. The header only declares the type.
struct SchemaSet::Parsed {
    xmlSchemaPtr schema = nullptr;
    std::string problem; // why it could not be parsed
    ~Parsed() {
        if (schema != nullptr) xmlSchemaFree(schema);
    }
};

SchemaSet::SchemaSet(std::string folder) : folder(std::move(folder)) {}
// Defined here, where Parsed is complete, because destroying the map's unique_ptrs needs its
// destructor.
SchemaSet::~SchemaSet() = default;

// name is both the file's name in the folder and the key of the cache. The map is changed without
// a lock, so one set must not be shared between threads at the same time.
bool SchemaSet::Validate(xmlDoc* doc, const std::string& name, const std::string& entry,
                         std::string* problem) {
    // The first request for a name creates an empty slot, which is filled below. A failed parse
    // fills it too, so later documents get the same problem without the file being read again.
    std::unique_ptr<Parsed>& slot = parsed[name];
    if (!slot) {
        slot = std::make_unique<Parsed>();
        const std::string path = folder + "/" + name;
        xmlSchemaParserCtxtPtr context = xmlSchemaNewParserCtxt(path.c_str());
        std::string first;
        if (context != nullptr) {
            xmlSchemaSetParserStructuredErrors(context, TakeFirst, &first);
            slot->schema = xmlSchemaParse(context);
            xmlSchemaFreeParserCtxt(context);
        }
        if (slot->schema == nullptr) slot->problem = "the schema " + path + " cannot be read (" + first + ")";
    }
    if (slot->schema == nullptr) return (*problem = entry + ": " + slot->problem, false);
    // Each document gets its own validation context, while the parsed schema is shared between
    // them.
    xmlSchemaValidCtxtPtr context = xmlSchemaNewValidCtxt(slot->schema);
    if (context == nullptr) return (*problem = entry + ": cannot be validated (out of memory)", false);
    std::string first;
    xmlSchemaSetValidStructuredErrors(context, TakeFirst, &first);
    const int result = xmlSchemaValidateDoc(context, doc);
    xmlSchemaFreeValidCtxt(context);
    // Zero means valid. A positive result is a schema error and a negative one an internal
    // failure; both refuse the document, the latter perhaps with no message, hence the fallback
    // "invalid".
    if (result == 0) return true;
    *problem = entry + ": does not follow " + name + " (" + (first.empty() ? "invalid" : first) + ")";
    return false;
}

std::string DefaultSchemaFolder() {
    return FC_BCF_SCHEMA_DIR;
}

namespace {

// Compares the local name, without prefix or namespace, and case matters: "Viewpoint" does not
// match "ViewPoint".
bool IsElement(const xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, BAD_CAST name) == 0;
}

// A match is added before its own children are searched, which gives document order, and matches
// nested in matches are found too. The starting node itself is not tested.
void CollectDescendants(const xmlNode* node, const char* name, std::vector<xmlNode*>* out) {
    for (xmlNode* c = node->children; c != nullptr; c = c->next) {
        if (IsElement(c, name)) out->push_back(c);
        if (c->type == XML_ELEMENT_NODE) CollectDescendants(c, name, out);
    }
}

} // namespace

// Looks one level down. The pointers belong to the document and are valid as long as it lives; a
// null node gives an empty list.
std::vector<xmlNode*> Children(const xmlNode* node, const char* name) {
    std::vector<xmlNode*> out;
    if (node != nullptr)
        for (xmlNode* c = node->children; c != nullptr; c = c->next)
            if (IsElement(c, name)) out.push_back(c);
    return out;
}

// Accepting null and returning null when nothing matches lets calls be nested without checks in
// between.
xmlNode* Child(const xmlNode* node, const char* name) {
    if (node != nullptr)
        for (xmlNode* c = node->children; c != nullptr; c = c->next)
            if (IsElement(c, name)) return c;
    return nullptr;
}

std::vector<xmlNode*> Descendants(const xmlNode* node, const char* name) {
    std::vector<xmlNode*> out;
    if (node != nullptr) CollectDescendants(node, name, &out);
    return out;
}

std::string Text(const xmlNode* node) {
    if (node == nullptr) return {};
    // This joins the text of all nested elements and returns a copy, which has to be released with
    // xmlFree.
    xmlChar* content = xmlNodeGetContent(node);
    std::string text = content != nullptr ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    const std::size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return {};
    // Inner white space stays. For "  A B \n" begin is 2 and the last kept character is at 4, so 3
    // characters remain: "A B".
    return text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
}

// A missing child and an empty one both give an empty string; call Child where the difference
// matters.
std::string ChildText(const xmlNode* node, const char* name) {
    return Text(Child(node, name));
}

// Unlike Text, this does not trim, and a missing attribute looks the same as an empty one.
std::string Attribute(const xmlNode* node, const char* name) {
    if (node == nullptr) return {};
    xmlChar* value = xmlGetProp(node, BAD_CAST name);
    std::string text = value != nullptr ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

// One pass over the input, so the ampersands it writes are not escaped again. Apostrophes pass
// unchanged, so attributes must be written in double quotes.
std::string XmlEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Where char is signed, the bytes of a multi-byte UTF-8 character are negative and would
        // fail the >= 0x20 test; as unsigned they are kept. A carriage return is dropped: "A\r\nB"
        // becomes "A\nB".
        const auto u = static_cast<unsigned char>(c);
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"')
            out += "&quot;";
        else if (u >= 0x20 || c == '\n' || c == '\t')
            out.push_back(c);
    }
    return out;
}

} // namespace Bcf
