// HostileInputTest.cpp - small files made to hurt the importer: bytes that are not UTF-8, instances that
// name themselves or the same child over and over, absurd units, outlines that cross themselves or cover
// nothing, and patterns that backtrack. Each is read or refused, quickly and with its reason.
#include "IfcImport.hpp"

#include <gtest/gtest.h>

using namespace Headless::Ifc;
using Json = nlohmann::ordered_json;

namespace {

// A file of one storey and one space, whose representation items and further instances are given. The
// space's body is the item #50 (extra instances supply it); units and names may be replaced.
std::string Model(const std::string& body, const std::string& extra,
                  const std::string& lengthUnit = "IFCSIUNIT(*,.LENGTHUNIT.,$,.METRE.)",
                  const std::string& spaceName = "A1", const std::string& longName = "Room") {
    return "ISO-10303-21;\nHEADER;\nFILE_SCHEMA(('IFC2X3'));\nENDSEC;\nDATA;\n"
           "#1=" +
           lengthUnit +
           ";\n#3=IFCUNITASSIGNMENT((#1));\n"
           "#4=IFCPROJECT('0000000000000000000P01',$,'P',$,$,$,$,$,#3);\n"
           "#10=IFCCARTESIANPOINT((0.,0.,0.));\n#11=IFCAXIS2PLACEMENT3D(#10,$,$);\n#12=IFCLOCALPLACEMENT($,#"
           "11);\n"
           "#13=IFCDIRECTION((0.,0.,1.));\n"
           "#30=IFCBUILDINGSTOREY('0000000000000000000L01',$,'L',$,$,#12,$,$,.ELEMENT.,0.);\n"
           "#31=IFCRELAGGREGATES('0000000000000000000A01',$,$,$,#30,(#40));\n"
           "#40=IFCSPACE('0000000000000000000S01',$,'" +
           spaceName + "',$,$,#12,#42,'" + longName +
           "',.ELEMENT.,.INTERNAL.,$);\n"
           "#41=IFCSHAPEREPRESENTATION($,'Body','X',(" +
           body + "));\n#42=IFCPRODUCTDEFINITIONSHAPE($,$,(#41));\n" + extra + "ENDSEC;\nEND-ISO-10303-21;\n";
}

// A rectangle profile extruded upright: a body that needs nothing else.
const std::string Rectangle =
    "#50=IFCEXTRUDEDAREASOLID(#51,$,#13,3.);\n#51=IFCRECTANGLEPROFILEDEF(.AREA.,$,$,4.,5.);\n";

std::string Points(const std::vector<std::pair<double, double>>& corners, int first) {
    std::string out;
    for (std::size_t i = 0; i < corners.size(); ++i)
        out += "#" + std::to_string(first + static_cast<int>(i)) + "=IFCCARTESIANPOINT((" +
               std::to_string(corners[i].first) + "," + std::to_string(corners[i].second) + "));\n";
    return out;
}

// A profile of the given corners extruded upright (points from #60).
std::string Profile(const std::vector<std::pair<double, double>>& corners) {
    std::string refs;
    for (std::size_t i = 0; i <= corners.size(); ++i)
        refs += (i ? ",#" : "#") + std::to_string(60 + static_cast<int>(i % corners.size()));
    return "#50=IFCEXTRUDEDAREASOLID(#51,$,#13,3.);\n#51=IFCARBITRARYCLOSEDPROFILEDEF(.AREA.,$,#52);\n"
           "#52=IFCPOLYLINE((" +
           refs + "));\n" + Points(corners, 60);
}

struct Imported {
    bool ok = false;
    Json project;
    ImportReport report;
    std::string error;

    bool Noted(const std::string& text) const {
        for (const std::string& note : report.notes)
            if (note.find(text) != std::string::npos) return true;
        return false;
    }
};

Imported Import(const std::string& text, const ImportMapping& mapping = DefaultMapping()) {
    Imported out;
    out.ok = ImportIfcText(text, "h.ifc", mapping, &out.project, &out.report, &out.error);
    if (out.ok) out.project.dump(); // throws on a text that is not UTF-8
    return out;
}

} // namespace

TEST(HostileInput, BytesThatAreNotUtf8AreReadAsWindows1252WithANote) {
    Imported imported = Import(Model("#50", Rectangle, "IFCSIUNIT(*,.LENGTHUNIT.,$,.METRE.)",
                                     "K\xFC"
                                     "che\xFF",
                                     "Gr\xC3\xBC\xC3\x9F"
                                     "e"));
    ASSERT_TRUE(imported.ok) << imported.error;
    const Json& zone = imported.project["zones"][0];
    EXPECT_EQ(zone["number"], "K\xC3\xBC"
                              "che\xC3\xBF"); // Windows-1252 bytes decoded
    EXPECT_EQ(zone["name"], "Gr\xC3\xBC\xC3\x9F"
                            "e"); // UTF-8 kept as it is
    EXPECT_TRUE(imported.Noted("h.ifc:15: 1 string holds bytes that are not UTF-8 (from here on); they are "
                               "read as Windows-1252"));
    // A cut sequence, an overlong form and an encoded surrogate are no UTF-8 either.
    for (const char* bytes : {"a\xC3", "\xC0\xAF", "\xED\xA0\x80"}) {
        Imported odd = Import(Model("#50", Rectangle, "IFCSIUNIT(*,.LENGTHUNIT.,$,.METRE.)", bytes));
        ASSERT_TRUE(odd.ok) << odd.error;
        EXPECT_TRUE(odd.Noted("read as Windows-1252"));
    }
}

TEST(HostileInput, AFaceOrShellNamingItselfIsWalkedOnce) {
    // A face whose bounds name the face itself and its one bound a thousand times, in a shell that names
    // itself and the face as often: read once each, in a moment.
    std::string bounds, faces;
    for (int i = 0; i < 1000; ++i) {
        bounds += ",#53,#52";
        faces += ",#51,#52";
    }
    std::string extra = "#50=IFCFACETEDBREP(#51);\n#51=IFCCLOSEDSHELL((#51" + faces +
                        "));\n#52=IFCFACE((#52" + bounds +
                        "));\n#53=IFCFACEOUTERBOUND(#54,.T.);\n#54=IFCPOLYLOOP((#60,#61,#62,#63));\n" +
                        Points({{0, 0}, {2, 0}, {2, 3}, {0, 3}}, 60);
    Imported imported = Import(Model("#50", extra));
    ASSERT_TRUE(imported.ok) << imported.error;
    EXPECT_DOUBLE_EQ(imported.project["zones"][0]["areas"][0].get<double>(), 6.0);
}

TEST(HostileInput, SharedChildrenAreReadOnceAndTheWorkIsBounded) {
    // A brep naming one face 50 000 times: the face is taken once.
    std::string many;
    for (int i = 0; i < 50000; ++i)
        many += i ? ",#52" : "#52";
    std::string brep = "#50=IFCFACETEDBREP(#51);\n#51=IFCCLOSEDSHELL((" + many +
                       "));\n#52=IFCFACE((#53));\n#53=IFCFACEOUTERBOUND(#54,.T.);\n"
                       "#54=IFCPOLYLOOP((#60,#61,#62,#63));\n" +
                       Points({{0, 0}, {2, 0}, {2, 3}, {0, 3}}, 60);
    Imported shared = Import(Model("#50", brep));
    ASSERT_TRUE(shared.ok) << shared.error;
    EXPECT_DOUBLE_EQ(shared.project["zones"][0]["areas"][0].get<double>(), 6.0);

    // Composite curves whose two segments name the same child, 60 levels deep: 2^60 points if each were
    // read out. The file is refused with the place and the reason.
    std::string curves =
        "#50=IFCEXTRUDEDAREASOLID(#51,$,#13,3.);\n#51=IFCARBITRARYCLOSEDPROFILEDEF(.AREA.,$,#100);\n"
        "#99=IFCPOLYLINE((#60,#61,#62,#60));\n" +
        Points({{0, 0}, {2, 0}, {2, 3}}, 60);
    for (int level = 0; level < 60; ++level) {
        int curve = 100 + 2 * level, segment = curve + 1;
        int child = level == 59 ? 99 : curve + 2;
        curves += "#" + std::to_string(curve) + "=IFCCOMPOSITECURVE((#" + std::to_string(segment) + ",#" +
                  std::to_string(segment) + "),.F.);\n#" + std::to_string(segment) +
                  "=IFCCOMPOSITECURVESEGMENT(.CONTINUOUS.,.T.,#" + std::to_string(child) + ");\n";
    }
    Imported exploding = Import(Model("#50", curves));
    EXPECT_FALSE(exploding.ok);
    EXPECT_NE(exploding.error.find("h.ifc:"), std::string::npos) << exploding.error;
    EXPECT_NE(exploding.error.find("reading the geometry of space A1 takes more than the 2000000 steps"),
              std::string::npos)
        << exploding.error;
}

TEST(HostileInput, AbsurdUnitsAreRefused) {
    struct Case {
        const char* unit;
        const char* error;
    };
    const Case cases[] = {
        {"IFCSIUNIT(*,.LENGTHUNIT.,.EXA.,.METRE.)",
         "h.ifc:6 (#1): a length unit of 1e+18 m is not plausible (from 1e-06 to 10000 are read)"},
        {"IFCCONVERSIONBASEDUNIT(#2,.LENGTHUNIT.,'TINY',#5);\n#5=IFCMEASUREWITHUNIT(IFCLENGTHMEASURE(1.E-310)"
         ",#6);\n"
         "#6=IFCSIUNIT(*,.LENGTHUNIT.,$,.METRE.);\n#2=IFCDIMENSIONALEXPONENTS(1,0,0,0,0,0,0)",
         "h.ifc:6 (#1): a length unit of 1e-310 m is not plausible (from 1e-06 to 10000 are read)"},
    };
    for (const Case& c : cases) {
        Imported imported = Import(Model("#50", Rectangle, c.unit));
        EXPECT_FALSE(imported.ok) << c.unit;
        EXPECT_EQ(imported.error, c.error);
    }
}

TEST(HostileInput, AreasOnlyFromAcceptedOutlines) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> corners;
        const char* note;
    };
    const Case cases[] = {
        {"bow tie", {{0, 0}, {2, 2}, {2, 0}, {0, 2}}, "no footprint: its outline crosses itself (4 corners)"},
        {"far away", {{0, 0}, {2e9, 0}, {2e9, 1}}, "no footprint: its coordinates are beyond 10000000 m"},
        {"a sliver", {{0, 0}, {1, 0}, {1, 1e-6}}, "no footprint: its outline covers no area (5e-07 m2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Imported imported = Import(Model("#50", Profile(c.corners)));
        ASSERT_TRUE(imported.ok) << imported.error;
        const Json& zone = imported.project["zones"][0];
        EXPECT_FALSE(zone.contains("polygon"));
        EXPECT_EQ(zone["areas"][0], 0.0); // no area made of a refused outline
        EXPECT_TRUE(imported.Noted(c.note)) << ::testing::PrintToString(imported.report.notes);
        EXPECT_TRUE(imported.Noted("no area0"));
    }
}

TEST(HostileInput, PatternsAreMatchedInLinearTime) {
    // (a*)*b backtracks catastrophically on a run of a's without b in a backtracking matcher.
    ImportMapping mapping = DefaultMapping();
    std::vector<std::string> seen;
    std::string problem;
    ASSERT_TRUE(ApplySetting("top=number~(a*)*b", &mapping, &seen, &problem)) << problem;
    Imported none = Import(
        Model("#50", Rectangle, "IFCSIUNIT(*,.LENGTHUNIT.,$,.METRE.)", std::string(20000, 'a')), mapping);
    ASSERT_TRUE(none.ok) << none.error;
    EXPECT_TRUE(none.Noted("no TOP ID (tried number~(a*)*b)"));
    Imported found =
        Import(Model("#50", Rectangle, "IFCSIUNIT(*,.LENGTHUNIT.,$,.METRE.)", std::string(20000, 'a') + "b"),
               mapping);
    ASSERT_TRUE(found.ok) << found.error;
    EXPECT_EQ(found.project["zones"][0]["params"]["stApartmentId"], std::string(255, 'a'));
    // What the linear matcher does not do is refused when the mapping is read, not when it is used.
    EXPECT_FALSE(ApplySetting(R"(top=number~^(\w)\1)", &mapping, &seen, &problem));
    EXPECT_NE(problem.find("is not a regular expression"), std::string::npos) << problem;
}
