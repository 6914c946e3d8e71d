// IdsReaderFuzz.cpp - fuzzes the IDS reader and the check: any file is read or refused with its name and
// line, and what is read checks a small model to a report without a failure of its own.
#include "FuzzTargets.hpp"
#include "IdsCheck.hpp"
#include "IdsReader.hpp"

std::string FuzzCheck::IdsReader(const std::string& input) {
    Headless::Ids::IdsDocument ids;
    std::string error;
    if (!Headless::Ids::ParseIds(input, "fuzz.ids", &ids, &error)) {
        if (error.rfind("fuzz.ids:", 0) != 0) return "a refusal without the file's name and line: " + error;
        if (!ids.specifications.empty()) return "a refused IDS that kept its specifications";
        return {};
    }
    // Every facet's checks run on a model with spaces, properties, a type and a whole.
    static const std::string model =
        "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\nFILE_NAME('','',(''),(''),'','','');\n"
        "FILE_SCHEMA(('IFC4'));\nENDSEC;\nDATA;\n"
        "#1=IFCPROJECT('0YvctVUKr0kugbFTf53O9L',$,'P',$,$,$,$,$,#2);\n#2=IFCUNITASSIGNMENT((#3));\n"
        "#3=IFCSIUNIT(*,.AREAUNIT.,.MILLI.,.SQUARE_METRE.);\n"
        "#4=IFCSPACE('1GCZDorxHDT8NI01kdXi8P',$,'0.01',$,$,$,$,'Living',.ELEMENT.,.SPACE.,$);\n"
        "#5=IFCPROPERTYSET('1HCZDorxHDT8NI01kdXi8P',$,'Pset_SpaceCommon',$,(#6,#7));\n"
        "#6=IFCPROPERTYSINGLEVALUE('Reference',$,IFCIDENTIFIER('Unit 1'),$);\n"
        "#7=IFCPROPERTYSINGLEVALUE('GrossPlannedArea',$,IFCAREAMEASURE(24.5),$);\n"
        "#8=IFCRELDEFINESBYPROPERTIES('2HCZDorxHDT8NI01kdXi8P',$,$,$,(#4),#5);\n"
        "#9=IFCBUILDINGSTOREY('3FCZDorxHDT8NI01kdXi8P',$,'Ground',$,$,$,$,$,.ELEMENT.,0.);\n"
        "#10=IFCRELAGGREGATES('0HCZDorxHDT8NI01kdXi8P',$,$,$,#9,(#4));\n"
        "#11=IFCSPACETYPE('3HCZDorxHDT8NI01kdXi8P',$,'T',$,$,$,$,$,$,.SPACE.,$);\n"
        "#12=IFCRELDEFINESBYTYPE('0ICZDorxHDT8NI01kdXi8P',$,$,$,(#4),#11);\n"
        "#13=IFCMATERIAL('Concrete',$,'concrete');\n"
        "#14=IFCRELASSOCIATESMATERIAL('1ICZDorxHDT8NI01kdXi8P',$,$,$,(#4),#13);\nENDSEC;\nEND-ISO-10303-21;\n";
    Headless::Ifc::StepFile file;
    if (!Headless::Ifc::ParseStep(model, "fuzz.ifc", &file, &error)) return "the fuzz model does not read: " + error;
    Headless::Ids::ModelIndex index;
    if (!index.Build(file, &error)) return "the fuzz model does not index: " + error;
    const Headless::Ids::IdsReport report = Headless::Ids::CheckModel(ids, index);
    if (report.specifications.size() != ids.specifications.size()) return "a specification went unreported";
    return {};
}

FC_FUZZ_ENTRY(FuzzCheck::IdsReader)
