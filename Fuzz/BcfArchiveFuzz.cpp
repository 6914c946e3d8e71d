// BcfArchiveFuzz.cpp - fuzzes the BCF archive reader: zip, entry names, XML, schemas, topics and viewpoints.
// Any bytes are read or refused with a problem; what is read names no file outside its topic's folder.
#include "BcfRead.hpp"
#include "FuzzTargets.hpp"

std::string FuzzCheck::BcfArchive(const std::string& input) {
    Bcf::Archive archive;
    std::vector<std::string> notes;
    std::string problem;
    Bcf::ReadOptions options;
    options.limits.maxEntryBytes = 1 << 20; // the inputs are small; a claimed size must not be believed
    if (!Bcf::ReadArchive(input, options, &archive, &notes, &problem)) {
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

FC_FUZZ_ENTRY(FuzzCheck::BcfArchive)
