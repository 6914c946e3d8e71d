// BcfXml.hpp - the XML of BCF files: read (libxml2, no network, no DTD), checked against the schemas, and
// walked; and text made safe to write.
#pragma once

#include <libxml/tree.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Bcf {

struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using XmlDocPtr = std::unique_ptr<xmlDoc, DocFree>;

// The document in bytes; false with *problem ("ENTRY: line N: what") when it is not well-formed XML or
// carries a document type (no BCF file has one, and entities are where XML bombs live).
[[nodiscard]] bool ParseXml(const std::string& bytes, const std::string& entry, XmlDocPtr* doc,
                            std::string* problem);

// The BCF 3.0 schemas of one folder, each parsed when first asked for, kept while the set lives.
class SchemaSet {
public:
    explicit SchemaSet(std::string folder);
    ~SchemaSet();
    SchemaSet(const SchemaSet&) = delete;
    SchemaSet& operator=(const SchemaSet&) = delete;
    // true when the document follows schema (e.g. "markup.xsd"); else false and *problem ("ENTRY: line N:
    // what the schema says").
    [[nodiscard]] bool Validate(xmlDoc* doc, const std::string& schema, const std::string& entry,
                                std::string* problem);

private:
    struct Parsed;
    std::string folder;
    std::map<std::string, std::unique_ptr<Parsed>> parsed;
};

// The folder of the schemas this build carries (HeadlessHost/Bcf/schemas, as BCF-XML 3.0 gives them).
std::string DefaultSchemaFolder();

// Walking a document: children by element name, an element's text (trimmed), an attribute.
std::vector<xmlNode*> Children(const xmlNode* node, const char* name);
xmlNode* Child(const xmlNode* node, const char* name);
std::vector<xmlNode*> Descendants(const xmlNode* node, const char* name);
std::string Text(const xmlNode* node);
std::string ChildText(const xmlNode* node, const char* name);
std::string Attribute(const xmlNode* node, const char* name);

// Text to stand in an XML element or a quoted attribute: & < > " escaped, control characters left out.
std::string XmlEscape(const std::string& text);

} // namespace Bcf
