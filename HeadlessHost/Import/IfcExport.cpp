// IfcExport.cpp - writing units back into the IFC file they came from: zones, their spaces and their areas,
// appended to the original instances.
#include "IfcExport.hpp"

#include "IfcBuilding.hpp"
#include "ProjectBuilder.hpp"
#include "StepFile.hpp"
#include "StepStages.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

namespace Headless::Ifc {

const char* const UnitAreasSet = "Flatcard_UnitAreas";

namespace {

// A STEP string literal: quotes doubled, backslashes doubled, anything beyond ASCII as \X2\ (UTF-16) or
// \X4\ directives, so that the file stays plain ASCII as the exchange structure wants it.
std::string StepString(const std::string& utf8) {
    std::string out = "'";
    for (std::size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            if (c == '\'')
                out += "''";
            else if (c == '\\')
                out += "\\\\";
            else if (c >= 0x20)
                out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        std::size_t n = (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        std::uint32_t cp = n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : n == 4 ? c & 0x07 : 0xFFFD;
        for (std::size_t k = 1; k < n; ++k)
            cp = (cp << 6) | (i + k < utf8.size() ? static_cast<unsigned char>(utf8[i + k]) & 0x3F : 0);
        i += n;
        char hex[24];
        if (cp >= 0x10000)
            std::snprintf(hex, sizeof hex, "\\X4\\%08X\\X0\\", static_cast<unsigned>(cp));
        else
            std::snprintf(hex, sizeof hex, "\\X2\\%04X\\X0\\", static_cast<unsigned>(cp));
        out += hex;
    }
    return out + "'";
}

// A REAL as STEP writes it: always with a decimal point.
std::string StepReal(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.15G", value);
    std::string s = text;
    std::size_t e = s.find('E');
    if (s.find('.') == std::string::npos) s.insert(e == std::string::npos ? s.size() : e, ".");
    return s;
}

const char* const UnitsComment =
    "/* Units written by Flatcard: one IfcZone per TOP, its spaces and its areas. */";

// Where the instance at index ends: after its ';' and the line end that follows it.
std::size_t InstanceEnd(const StepFile& file, std::size_t index) {
    const std::string& text = file.Text();
    std::size_t i = file.OffsetAt(index);
    bool quoted = false;
    for (; i < text.size(); ++i) {
        if (text[i] == '\'') quoted = !quoted; // a doubled quote turns twice
        if (!quoted && text[i] == ';') break;
    }
    if (i < text.size()) ++i;
    if (i < text.size() && text[i] == '\r') ++i;
    if (i < text.size() && text[i] == '\n') ++i;
    return i;
}

// The instances an earlier export wrote (unit zones, their groups, their area sets with their values and
// relations), as byte ranges of the text in file order: the export replaces them, so that exporting an
// export keeps one set of units.
std::vector<std::pair<std::size_t, std::size_t>> EarlierUnits(const StepFile& file) {
    std::set<StepId> zones, sets, ours;
    std::string objectType, name;
    for (std::size_t i = 0; i < file.Count(); ++i)
        if (const StepEntity* e = file.TypeAt(i) == "IFCZONE" ? file.At(i) : nullptr;
            e != nullptr && TextAttr(*e, 4, &objectType) && objectType == UnitZoneType)
            zones.insert(e->id), ours.insert(e->id);
    auto onlyZones = [&](const StepEntity& e, std::size_t index) {
        std::vector<const StepEntity*> related = RefsAttr(file, e, index);
        return !related.empty() && std::all_of(related.begin(), related.end(),
                                               [&](const StepEntity* r) { return zones.count(r->id) > 0; });
    };
    for (std::size_t i = 0; i < file.Count() && !zones.empty(); ++i) {
        const std::string& type = file.TypeAt(i);
        if (type != "IFCRELASSIGNSTOGROUP" && type != "IFCRELDEFINESBYPROPERTIES") continue;
        const StepEntity& e = *file.At(i);
        const StepEntity* target = RefAttr(file, e, type == "IFCRELASSIGNSTOGROUP" ? 6 : 5);
        if (target == nullptr) continue;
        if (type == "IFCRELASSIGNSTOGROUP" && zones.count(target->id)) ours.insert(e.id);
        if (type == "IFCRELDEFINESBYPROPERTIES" && onlyZones(e, 4) && target->type == "IFCPROPERTYSET" &&
            TextAttr(*target, 2, &name) && name == UnitAreasSet) {
            ours.insert(e.id), ours.insert(target->id), sets.insert(target->id);
            for (const StepEntity* value : RefsAttr(file, *target, 4))
                ours.insert(value->id);
        }
    }
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    for (std::size_t i = 0; i < file.Count(); ++i)
        if (ours.count(file.IdAt(i))) ranges.emplace_back(file.OffsetAt(i), InstanceEnd(file, i));
    if (!ranges.empty()) { // the comment the earlier export put before them
        std::size_t comment = file.Text().rfind(UnitsComment, ranges.front().first);
        if (comment != std::string::npos) ranges.insert(ranges.begin(), {comment, comment});
    }
    return ranges;
}

// The text without the ranges (a range of no length is a comment line, taken with its line end).
std::string Without(const std::string& text, std::size_t end,
                    const std::vector<std::pair<std::size_t, std::size_t>>& ranges) {
    std::string out;
    std::size_t from = 0;
    for (auto [begin, stop] : ranges) {
        if (begin == stop) {
            stop = text.find('\n', begin);
            stop = stop == std::string::npos ? begin : stop + 1;
        }
        if (begin < from) continue;
        out.append(text, from, begin - from);
        from = stop;
    }
    out.append(text, from, end - from);
    return out;
}

} // namespace

bool ExportIfcText(const std::string& text, const std::string& fileName, const std::vector<UnitResult>& units,
                   std::string* out, std::vector<std::string>* notes, std::string* error,
                   std::size_t* zonesWritten, Progress::Work* work) {
    StepFile file;
    // A copy: the text is written out below.
    if (!ParseStep(text, fileName, &file, error, DanglingRefs::Keep, StepStages(work))) return false;
    IfcBuilding building;
    // The spaces' properties are not written back: none is read.
    if (!ReadIfcBuilding(file, &building, error, {}, PropertyChoice{false, {}})) return false;

    // Rooms are found by the GUIDs the import gave them: the GlobalId's, or for a space without a valid
    // one, the one made from its instance.
    std::map<std::string, StepId> spaceOfGuid;
    for (const auto& [space, guid] : SpaceGuids(building))
        spaceOfGuid.emplace(guid, space);
    std::size_t written = 0;
    std::string owner = "$"; // IFC2X3 wants an owner history on every rooted instance: the file's first
    for (std::size_t i = 0; i < file.Count(); ++i)
        if (file.TypeAt(i) == "IFCOWNERHISTORY") {
            owner = "#" + std::to_string(file.IdAt(i));
            break;
        }
    bool ifc4 = building.schema.rfind("IFC4", 0) == 0;
    std::string eol = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";

    // The new instances' GlobalIds come from the file's content and the TOP: the same export gives the
    // same file, wherever it is written from.
    const std::string fileDigest = GlobalIdOf(text);
    StepId next = file.largestId;
    auto instance = [&](const std::string& body) {
        ++next;
        return "#" + std::to_string(next) + "=" + body + ";" + eol;
    };
    std::string added = UnitsComment + eol;
    for (const UnitResult& unit : units) {
        std::vector<StepId> spaces;
        for (const std::string& guid : unit.spaceGuids)
            if (auto it = spaceOfGuid.find(guid); it != spaceOfGuid.end()) spaces.push_back(it->second);
        if (spaces.empty()) {
            notes->push_back(fileName + ": TOP " + unit.top +
                             ": none of its rooms is a space of the file; no zone");
            continue;
        }
        ++written;
        std::string seed = fileDigest + "\n" + unit.top;
        StepId zone = next + 1;
        added += instance("IFCZONE(" + StepString(GlobalIdOf(seed + "\nzone")) + "," + owner + "," +
                          StepString(unit.top) + ",$," + StepString("Flatcard unit") + (ifc4 ? ",$)" : ")"));
        std::string related;
        for (StepId space : spaces)
            related += (related.empty() ? "#" : ",#") + std::to_string(space);
        added += instance("IFCRELASSIGNSTOGROUP(" + StepString(GlobalIdOf(seed + "\ngroup")) + "," + owner +
                          ",$,$,(" + related + "),$,#" + std::to_string(zone) + ")");
        if (!unit.stamped) continue;
        std::string properties;
        auto property = [&](const std::string& name, double area_m2) {
            double inFileUnits = area_m2 / building.squareMetresPerAreaUnit;
            properties += (properties.empty() ? "#" : ",#") + std::to_string(next + 1);
            added += instance("IFCPROPERTYSINGLEVALUE(" + StepString(name) + ",$,IFCAREAMEASURE(" +
                              StepReal(inFileUnits) + "),$)");
        };
        for (const UnitResult::Line& line : unit.lines)
            property(line.name, line.area_m2);
        if (unit.total_m2) property("Total", *unit.total_m2);
        if (properties.empty()) continue;
        StepId set = next + 1;
        added += instance("IFCPROPERTYSET(" + StepString(GlobalIdOf(seed + "\nset")) + "," + owner + "," +
                          StepString(UnitAreasSet) + ",$,(" + properties + "))");
        added += instance("IFCRELDEFINESBYPROPERTIES(" + StepString(GlobalIdOf(seed + "\nsets")) + "," +
                          owner + ",$,$,(#" + std::to_string(zone) + "),#" + std::to_string(set) + ")");
    }
    *out = Without(text, file.dataEnd, EarlierUnits(file)) + added + text.substr(file.dataEnd);
    if (zonesWritten != nullptr) *zonesWritten = written;
    return true;
}

bool ExportIfcFile(const std::string& source, std::size_t digest, const std::vector<UnitResult>& units,
                   std::string* out, std::vector<std::string>* notes, std::string* error, std::size_t* zonesWritten,
                   Progress::Work* work) {
    std::ifstream in(source, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    if (!in || std::hash<std::string>{}(text) != digest) {
        *error = source + " is gone or changed since it was imported";
        return false;
    }
    return ExportIfcText(text, source, units, out, notes, error, zonesWritten, work);
}

} // namespace Headless::Ifc
