// IfcBuildingFile.hpp - small IFC files written for a test: storeys, rectangular spaces, their property
// sets, quantities and zones, in metres, numbered as they are added.
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace Headless::Ifc::Testing {

// Each adding method appends finished lines to one text and returns or passes on instance numbers,
// by which later lines refer to earlier ones. A caller adds a storey first, gives its number to
// Space, and gives the space's number to Labels, Areas and Zone. What the methods do not cover
// goes in through Add. Text can be called at any time and does not end the building.
class IfcBuildingFile {
public:
    // These eight must stay first and in this order: they refer to one another by fixed numbers,
    // and Storey and Space use #8 and #5 the same way.
    explicit IfcBuildingFile(std::string schema = "IFC4") : schema(std::move(schema)) {
        Add("IFCSIUNIT(*,.LENGTHUNIT.,$,.METRE.)");                     // #1
        Add("IFCSIUNIT(*,.AREAUNIT.,$,.SQUARE_METRE.)");                // #2
        Add("IFCUNITASSIGNMENT((#1,#2))");                              // #3
        Add("IFCPROJECT('0000000000000000000P01',$,'P',$,$,$,$,$,#3)"); // #4
        Add("IFCDIRECTION((0.,0.,1.))");                                // #5
        Add("IFCCARTESIANPOINT((0.,0.,0.))");                           // #6
        Add("IFCAXIS2PLACEMENT3D(#6,$,$)");                             // #7
        Add("IFCLOCALPLACEMENT($,#7)");                                 // #8: the world
    }

    // "#id=body;" appended; its number.
    int Add(const std::string& body) {
        // The counter is raised before it is written, so the first instance is #1. Callers rely on
        // last + 1 being the number the next Add will give.
        data += "#" + std::to_string(++last) + "=" + body + ";\n";
        return last;
    }

    int Storey(const std::string& name, double elevation) {
        // The id is built before Add raises the counter, so it carries the instance's own number:
        // a first storey is #9 and gets 000000000000000L000009.
        int storey = Add("IFCBUILDINGSTOREY('" + Gid('L', last + 1) + "',$,'" + name +
                         "',$,$,#8,$,$,.ELEMENT.," + Real(elevation) + ")");
        return storey;
    }

    // A w x d rectangle whose corner stands at (x, y, z) in the world, on a storey.
    int Space(const std::string& number, const std::string& longName, int storey, double x, double y,
              double z, double w = 4.0, double d = 5.0, std::string globalId = "") {
        int point = Add("IFCCARTESIANPOINT((" + Real(x) + "," + Real(y) + "," + Real(z) + "))");
        int axes = Add("IFCAXIS2PLACEMENT3D(#" + std::to_string(point) + ",$,$)");
        // The placement has no parent, so z is a height in the world and the storey's elevation is
        // not added to it. A space on a storey at 2.8 has to be given z = 2.8.
        int placement = Add("IFCLOCALPLACEMENT($,#" + std::to_string(axes) + ")");
        // A rectangle profile lies centred on its position. With 4 x 5 the centre (2, 2.5) makes
        // it run from 0 to 4 and from 0 to 5 from the corner.
        int centre = Add("IFCCARTESIANPOINT((" + Real(w / 2) + "," + Real(d / 2) + "))");
        int position = Add("IFCAXIS2PLACEMENT2D(#" + std::to_string(centre) + ",$)");
        int profile = Add("IFCRECTANGLEPROFILEDEF(.AREA.,$,#" + std::to_string(position) + "," + Real(w) +
                          "," + Real(d) + ")");
        int solid = Add("IFCEXTRUDEDAREASOLID(#" + std::to_string(profile) + ",$,#5,2.5)");
        int rep = Add("IFCSHAPEREPRESENTATION($,'Body','SweptSolid',(#" + std::to_string(solid) + "))");
        int shape = Add("IFCPRODUCTDEFINITIONSHAPE($,$,(#" + std::to_string(rep) + "))");
        // An id that is passed in is written unchecked, which lets a test write invalid or
        // repeated ones.
        if (globalId.empty()) globalId = Gid('S', last + 1);
        // Number and long name go in byte for byte, without escaping: an apostrophe must come
        // doubled, and bytes outside ASCII reach the importer as given.
        int space = Add("IFCSPACE('" + globalId + "',$,'" + number + "',$,$,#" + std::to_string(placement) +
                        ",#" + std::to_string(shape) + ",'" + longName + "',.ELEMENT.,.SPACE.,$)");
        Add("IFCRELAGGREGATES('" + Gid('A', last + 1) + "',$,$,$,#" + std::to_string(storey) + ",(#" +
            std::to_string(space) + "))");
        return space;
    }

    // A property set of labels on a space.
    void Labels(int space, const std::string& set,
                const std::vector<std::pair<std::string, std::string>>& values) {
        std::string items;
        // The values are added before their set, since the set's line needs their numbers.
        for (const auto& [name, value] : values)
            items +=
                (items.empty() ? "#" : ",#") +
                std::to_string(Add("IFCPROPERTYSINGLEVALUE('" + name + "',$,IFCLABEL('" + value + "'),$)"));
        Define(space, Add("IFCPROPERTYSET('" + Gid('P', last + 1) + "',$,'" + set + "',$,(" + items + "))"));
    }

    // Area quantities of Qto_SpaceBaseQuantities on a space.
    void Areas(int space, const std::vector<std::pair<std::string, double>>& values) {
        std::string items;
        for (const auto& [name, value] : values)
            items += (items.empty() ? "#" : ",#") +
                     std::to_string(Add("IFCQUANTITYAREA('" + name + "',$,$," + Real(value) + ",$)"));
        Define(space, Add("IFCELEMENTQUANTITY('" + Gid('Q', last + 1) +
                          "',$,'Qto_SpaceBaseQuantities',$,$,(" + items + "))"));
    }

    // The name is quoted here but objectType is not: a text must bring its own quotes, and the
    // default $ leaves the attribute unset.
    int Zone(const std::string& name, const std::vector<int>& spaces, const std::string& objectType = "$") {
        int zone = Add("IFCZONE('" + Gid('Z', last + 1) + "',$,'" + name + "',$," + objectType + ",$)");
        std::string related;
        for (int space : spaces)
            related += (related.empty() ? "#" : ",#") + std::to_string(space);
        Add("IFCRELASSIGNSTOGROUP('" + Gid('G', last + 1) + "',$,$,$,(" + related + "),$,#" +
            std::to_string(zone) + ")");
        return zone;
    }

    // The schema changes the header alone; the instances are written the same way for each.
    std::string Text() const {
        return "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION(('ViewDefinition [ReferenceView]'),'2;1');\n"
               "FILE_NAME('t.ifc','2027-01-01T00:00:00',(''),(''),'','','');\nFILE_SCHEMA(('" +
               schema + "'));\nENDSEC;\nDATA;\n" + data + "ENDSEC;\nEND-ISO-10303-21;\n";
    }

    // A STEP real needs its decimal point, so 5 becomes "5.". Ten significant digits keep
    // 5500000.75 whole.
    static std::string Real(double value) {
        char text[40];
        std::snprintf(text, sizeof text, "%.10G", value);
        std::string s = text;
        if (s.find('.') == std::string::npos && s.find('E') == std::string::npos) s += ".";
        return s;
    }

private:
    std::string schema;
    std::string data;
    int last = 0;

    void Define(int space, int definition) {
        Add("IFCRELDEFINESBYPROPERTIES('" + Gid('R', last + 1) + "',$,$,$,(#" + std::to_string(space) +
            "),#" + std::to_string(definition) + ")");
    }

    // A valid GlobalId of a kind letter and a number: 22 characters, the first '0'.
    static std::string Gid(char kind, int number) {
        // Six places follow the kind letter at index 15. Up to 999999 the number stays clear of
        // it; a seventh digit would be overwritten by the letter.
        std::string digits = std::to_string(number);
        std::string id = std::string(22 - digits.size(), '0') + digits;
        id[15] = kind;
        return id;
    }
};

} // namespace Headless::Ifc::Testing
