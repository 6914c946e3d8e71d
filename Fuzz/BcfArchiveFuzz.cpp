// BcfArchiveFuzz.cpp - fuzzes the BCF archive reader: zip, entry names, XML, schemas, topics and viewpoints.
// Any bytes are read or refused with a problem; what is read names no file outside its topic's folder. The
// input is read as an archive and, since mutated archives mostly fail their checksums, also wrapped in one
// as a topic's markup and as its viewpoint, which takes it to the XML readers.
#include "BcfRead.hpp"
#include "FuzzTargets.hpp"

namespace {

std::string CheckArchive(const std::string& bytes) {
    Bcf::Archive archive;
    std::vector<std::string> notes;
    std::string problem;
    Bcf::ReadOptions options;
    options.limits.maxEntryBytes = 1 << 20; // the inputs are small; a claimed size must not be believed
    if (!Bcf::ReadArchive(bytes, options, &archive, &notes, &problem)) {
        if (problem.empty()) return "a refusal without a problem";
        if (!archive.topics.empty()) return "a refused archive with topics: " + problem;
        return {};
    }
    if (archive.version != "2.1" && archive.version != "3.0") return "read as version " + archive.version;
    for (const Bcf::Topic& t : archive.topics)
        for (const Bcf::Viewpoint& v : t.viewpoints)
            for (const std::string* name : {&v.file, &v.snapshot}) {
                std::string why;
                if (!name->empty() && !Bcf::SafeEntryName(*name, &why))
                    return "topic " + t.guid + " names " + *name + ": " + why;
            }
    return {};
}

std::string Wrapped(const std::string& version, const std::string& markup, const std::string& viewpoint) {
    const std::string folder = "0b1c2d3e-4f50-4617-8829-3a4b5c6d7e8f";
    std::string bytes, problem;
    if (!Bcf::WriteZip({{"bcf.version", "<Version VersionId=\"" + version + "\"/>"},
                        {folder + "/markup.bcf", markup},
                        {folder + "/viewpoint.bcfv", viewpoint}},
                       &bytes, &problem))
        return {};
    return bytes;
}

} // namespace

std::string FuzzCheck::BcfArchive(const std::string& input) {
    if (std::string problem = CheckArchive(input); !problem.empty()) return problem;
    const std::string markup =
        "<Markup><Topic Guid=\"0b1c2d3e-4f50-4617-8829-3a4b5c6d7e8f\" TopicType=\"E\" TopicStatus=\"O\"><Title>T"
        "</Title><CreationDate>2026-01-01T00:00:00Z</CreationDate><CreationAuthor>a</CreationAuthor><Viewpoints>"
        "<ViewPoint Guid=\"1b1c2d3e-4f50-4617-8829-3a4b5c6d7e8f\"><Viewpoint>viewpoint.bcfv</Viewpoint>"
        "</ViewPoint></Viewpoints></Topic></Markup>";
    for (const char* version : {"3.0", "2.1"}) {
        if (std::string problem = CheckArchive(Wrapped(version, input, input)); !problem.empty()) return problem;
        if (std::string problem = CheckArchive(Wrapped(version, markup, input)); !problem.empty()) return problem;
    }
    return {};
}

FC_FUZZ_ENTRY(FuzzCheck::BcfArchive)
