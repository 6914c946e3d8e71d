// BcfRead.hpp - a BCF 2.1 or 3.0 archive read into topics, each file it uses checked first.
#pragma once

#include "BcfTopic.hpp"
#include "ZipArchive.hpp"

#include <string>
#include <vector>

namespace Bcf {

struct ReadOptions {
    std::string schemaFolder; // the BCF 3.0 schemas; empty: DefaultSchemaFolder()
    ZipLimits limits;
};

// The archive's topics, in the order their markup files stand in it. Refused (false, *problem "ENTRY: what is
// wrong") when the bytes are no zip archive or break its limits, an entry's name or a file a topic names
// would leave the folder the archive is read into, bcf.version is missing or states a version other than
// 2.1 or 3.0, or a file read (bcf.version, markup.bcf, the viewpoints) is not well-formed XML or, in a 3.0
// archive, does not follow its schema. What is read but cannot be used (a viewpoint file that is missing, an
// extensions.xml outside its schema) goes to *notes.
[[nodiscard]] bool ReadArchive(const std::string& bytes, const ReadOptions& options, Archive* archive,
                               std::vector<std::string>* notes, std::string* problem);

} // namespace Bcf
