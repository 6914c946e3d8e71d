// IdsReaderTest.cpp - an IDS that is not well-formed, not valid against the schema or breaks a rule of IDS
// is refused with the file, the line and the problem, and nothing of it is kept.
#include "IdsReader.hpp"

#include <gtest/gtest.h>

namespace {

using namespace Headless::Ids;

// One specification on walls; SPEC's attributes and BODY (applicability and requirements) filled in.
std::string Ids(const std::string& applicability, const std::string& requirements,
                const std::string& specAttributes = "ifcVersion=\"IFC4\"") {
    return "<?xml version=\"1.0\"?>\n"
           "<ids xmlns=\"http://standards.buildingsmart.org/IDS\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">\n"
           "<info><title>t</title></info>\n<specifications>\n<specification name=\"s\" " +
           specAttributes + ">\n" + applicability + "\n<requirements>\n" + requirements +
           "\n</requirements>\n</specification>\n</specifications>\n</ids>\n";
}

// minOccurs 1 with maxOccurs unbounded is the form that is read as a required specification.
const std::string Walls = "<applicability minOccurs=\"1\" maxOccurs=\"unbounded\"><entity><name><simpleValue>IFCWALL"
                          "</simpleValue></name></entity></applicability>";

// An empty value leaves out the value element altogether, so the requirement only asks for the
// attribute and not for a particular content.
std::string Attribute(const std::string& name, const std::string& value = "") {
    return "<attribute><name><simpleValue>" + name + "</simpleValue></name>" +
           (value.empty() ? "" : "<value><simpleValue>" + value + "</simpleValue></value>") + "</attribute>";
}

// The cases go from the outside in: text that is not XML, XML that is not IDS, breaches of the
// schema, then documents of the right shape that break a rule about entities, attributes, data
// types or values. Each differs from a readable document in one point, so that the expected
// problem is the one reported.
TEST(IdsReader, RefusesWithFileLineAndProblem) {
    const struct {
        const char* what;
        std::string text;
        int line;             // where the problem is
        // An empty text is found in any message; the case that is not XML uses it, so there only
        // the file and line are checked.
        const char* contains; // in the problem
    } cases[] = {
        {"not XML", "<ids><info>", 1, ""},
        {"not IDS", "<?xml version=\"1.0\"?>\n<foo/>", 2, "foo"},
        {"a document type with entities",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE ids [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>\n<ids/>", 2,
         "document type"},
        {"an element the schema does not have", Ids(Walls, "<colour/>"), 8, "colour"},
        {"a cardinality IDS does not have",
         Ids("<applicability minOccurs=\"2\" maxOccurs=\"unbounded\"><entity><name><simpleValue>IFCWALL</simpleValue>"
             "</name></entity></applicability>",
             Attribute("Name")),
         6, "not one of IDS's cardinalities"},
        {"an entity no schema has", Ids(Walls, "<entity><name><simpleValue>IFCRABBIT</simpleValue></name></entity>"), 8,
         "IFCRABBIT"},
        {"an entity name not in upper case", Ids(Walls, "<entity><name><simpleValue>IfcWall</simpleValue></name></entity>"),
         8, "upper case"},
        {"an attribute the entity does not have", Ids(Walls, Attribute("LongName")), 8, "LongName"},
        {"a boolean in upper case",
         Ids("<applicability minOccurs=\"1\" maxOccurs=\"unbounded\"><entity><name><simpleValue>IFCTASK"
             "</simpleValue></name></entity></applicability>",
             Attribute("IsMilestone", "TRUE")),
         8, "'TRUE' is no boolean"},
        {"a pattern that is no XSD regular expression",
         Ids(Walls, "<attribute><name><simpleValue>Name</simpleValue></name><value><xs:restriction base=\"xs:string\">"
                    "<xs:pattern value=\"(a\"/></xs:restriction></value></attribute>"),
         8, "XSD regular expression"},
        {"a data type the schema does not have",
         Ids(Walls, "<property dataType=\"IFCCOLOUR\"><propertySet><simpleValue>P</simpleValue></propertySet>"
                    "<baseName><simpleValue>N</simpleValue></baseName></property>"),
         8, "IFCCOLOUR"},
        {"a number in another form",
         Ids(Walls, "<property dataType=\"IFCREAL\"><propertySet><simpleValue>P</simpleValue></propertySet>"
                    "<baseName><simpleValue>N</simpleValue></baseName><value><simpleValue>4,5</simpleValue></value>"
                    "</property>"),
         8, "'4,5' is no double"},
        {"a requirement no applicable element can meet",
         Ids(Walls, "<entity><name><simpleValue>IFCSLAB</simpleValue></name></entity>"), 8, "can never be met"},
    };
    for (const auto& c : cases) {
        IdsDocument doc;
        // Filled in beforehand to prove that a refusal also clears what the document held before
        // the call; a fresh document would have an empty title anyway.
        doc.title = "left over";
        std::string error;
        EXPECT_FALSE(ParseIds(c.text, "spec.ids", &doc, &error)) << c.what;
        EXPECT_EQ(error.rfind("spec.ids:" + std::to_string(c.line) + ":", 0), 0u) << c.what << ": " << error;
        EXPECT_NE(error.find(c.contains), std::string::npos) << c.what << ": " << error;
        // Even where the fault lies in the last requirement, nothing of the specification read so
        // far may remain.
        EXPECT_TRUE(doc.specifications.empty() && doc.title.empty()) << c.what;
    }
}

// The counterpart to the refusals: one document that uses a second IFC version, an identifier, an
// optional requirement and a value with two restrictions, each followed into the structure that
// ParseIds fills.
TEST(IdsReader, ReadsSpecificationsFacetsAndRestrictions) {
    const std::string text = Ids(Walls,
                                 "<attribute cardinality=\"optional\"><name><simpleValue>Name</simpleValue></name>"
                                 "<value><xs:restriction base=\"xs:string\"><xs:pattern value=\"W[0-9]{2}\"/>"
                                 "<xs:minLength value=\"3\"/></xs:restriction></value></attribute>",
                                 "ifcVersion=\"IFC2X3 IFC4\" identifier=\"W-1\"");
    IdsDocument doc;
    std::string error;
    ASSERT_TRUE(ParseIds(text, "spec.ids", &doc, &error)) << error;
    // The size is asserted before the element is taken, because indexing an empty vector is
    // undefined.
    ASSERT_EQ(doc.specifications.size(), 1u);
    const Specification& spec = doc.specifications[0];
    EXPECT_EQ(spec.identifier, "W-1");
    // The attribute holds one text, IFC2X3 IFC4, which is split at the space and keeps its order.
    EXPECT_EQ(spec.ifcVersions, (std::vector<std::string>{"IFC2X3", "IFC4"}));
    // Comes from the occurrence bounds in Walls, not from an attribute of the specification.
    EXPECT_EQ(spec.cardinality, Cardinality::Required);
    ASSERT_EQ(spec.requirements.size(), 1u);
    const Facet& f = spec.requirements[0];
    EXPECT_EQ(f.kind, FacetKind::Attribute);
    // The requirement has its own cardinality, read from its attribute: it is optional although
    // the specification around it is required.
    EXPECT_EQ(f.cardinality, Cardinality::Optional);
    // Both restrictions must survive the reading, and Text puts them into words joined by a comma:
    // the pattern first, then minLength 3 as a length in characters. The pattern appears as it was
    // written in the IDS, so a change of this wording has to be made here as well.
    EXPECT_EQ(f.value.Text(), "matching 'W[0-9]{2}', at least 3 characters long");
}

} // namespace
