// BcfImport.hpp - a BCF archive read onto the project: its topics, each found at its components among the
// project's elements, or listed as not in the project.
#pragma once

#include "BcfTopic.hpp"
#include "Model.hpp"
#include "ProjectFile.hpp"

#include <string>
#include <vector>

namespace Headless {

// The archive read last (bcf-in, the workspace's upload), kept with the host until the next one is read.
struct ReadTopics {
    std::string file;
    Bcf::Archive archive;
    std::vector<std::string> notes;
};
const ReadTopics& LastReadTopics();

// Reads the archive at path and keeps its topics; the transcript says of each where it was found. false with
// *problem ("bcf-in: FILE: ENTRY: what is wrong") when the archive is refused; the topics kept before stay.
[[nodiscard]] bool ReadBcfFile(const std::string& path, std::string* problem);

// The topics kept, placed on the model as it is now: {file, version, topics: [{guid, title, type, status,
// labels, description, comments, elements: [{ref, story, x, y}], missing: [component]}]}. A topic's markers
// are its elements' places (a room's centroid, a label's point) in model metres.
Json PlacedTopicsJson(const Model& model);

} // namespace Headless
