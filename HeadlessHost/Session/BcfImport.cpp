// BcfImport.cpp - reading BCF archives and finding their topics' components among the project's elements.
#include "BcfImport.hpp"

#include "BcfRead.hpp"
#include "Host.hpp"
#include "OutputFiles.hpp"
#include "ProjectBuilder.hpp"
#include "Ring.hpp"

#include <fstream>
#include <sstream>
#include <unordered_set>

namespace Headless {

namespace {

// Reads a BCF archive into one process-wide ReadTopics and pairs its topics' components with the
// model's living elements. ReadBcfFile checks the file, loads its bytes and parses them into a
// local, and replaces what Kept() holds only after that, so a refused archive leaves the earlier
// topics in place. It then has PlacedTopicsJson place the topics on the host's model and writes a
// transcript line for each. Places are not stored: PlacedTopicsJson looks the components up again
// at each call, so its answer follows later edits to the model.
ReadTopics& Kept() {
    static ReadTopics topics;
    return topics;
}

// The element a component names: by its GlobalId (a space imported from IFC has its GlobalId's GUID), else
// by the authoring tool's id when that is one of our GUIDs.
const Element* FindComponent(const Model& model, const Bcf::Component& c) {
    // A GlobalId that converts but names no living element does not end the search; the authoring
    // tool's id is still tried.
    if (std::string guid = Ifc::GuidOfGlobalId(c.ifcGuid); !guid.empty())
        if (const Element* e = model.FindAlive(APIGuidFromString(guid.c_str()))) return e;
    if (c.authoringToolId.empty()) return nullptr;
    return model.FindAlive(APIGuidFromString(c.authoringToolId.c_str()));
}

// Where a topic's marker stands for the element, in model metres.
API_Coord MarkerOf(const Element& e) {
    // A zone whose outline has under three points, or for which Centroid gives nothing, falls
    // through to its stored position.
    if (e.type == API_ZoneID && e.polygon.size() >= 3)
        if (auto c = Geometry::Centroid<API_Coord>(e.polygon)) return *c;
    if (e.type == API_ZoneID) return e.pos;
    // The middle of the wall's line: from (0,0) to (4,2) the marker stands at (2,1).
    if (e.type == API_WallID) return {(e.wallBeg.x + e.wallEnd.x) / 2, (e.wallBeg.y + e.wallEnd.y) / 2};
    return e.begC;
}

// Prefers the GlobalId, in the same order as FindComponent. A component with neither id gives an
// empty name, which TopicJson lists once among the missing.
std::string ComponentName(const Bcf::Component& c) {
    return !c.ifcGuid.empty() ? c.ifcGuid : c.authoringToolId;
}

Json TopicJson(const Model& model, const Bcf::Topic& t) {
    Json elements = Json::array(), missing = Json::array();
    // One component may recur in several viewpoints, and two differently named components may lead
    // to one element. Found ones are therefore told apart by the element's GUID and missing ones
    // by name, and both lists keep the order of first appearance.
    std::unordered_set<API_Guid> found;
    std::unordered_set<std::string> named;
    for (const Bcf::Viewpoint& v : t.viewpoints)
        for (const Bcf::Component& c : v.components) {
            if (c.role == Bcf::Component::Role::Hidden)
                continue; // hidden to show the others: not the topic's
            const Element* e = FindComponent(model, c);
            if (e == nullptr) {
                if (named.insert(ComponentName(c)).second) missing.push_back(ComponentName(c));
                continue;
            }
            if (!found.insert(e->guid).second) continue;
            const API_Coord at = MarkerOf(*e);
            elements.push_back({{"ref", ElementRef(*e)}, {"story", e->floor}, {"x", at.x}, {"y", at.y}});
        }
    Json comments = Json::array();
    for (const Bcf::Comment& c : t.comments)
        comments.push_back({{"date", c.date}, {"author", c.author}, {"text", c.text}});
    return {{"guid", t.guid},       {"title", t.title},       {"type", t.type},
            {"status", t.status},   {"labels", t.labels},     {"description", t.description},
            {"author", t.author},   {"date", t.creationDate}, {"comments", comments},
            {"elements", elements}, {"missing", missing}};
}

} // namespace

const ReadTopics& LastReadTopics() {
    return Kept();
}

bool ReadBcfFile(const std::string& path, std::string* problem) {
    std::string bytes;
    if (std::string p = InputFileProblem(path); !p.empty()) return (*problem = "bcf-in: " + p, false);
    {
        // The inner block closes the stream before the archive is parsed.
        std::ifstream in(path, std::ios::binary);
        if (!in) return (*problem = "bcf-in: " + path + ": cannot be read", false);
        Bcf::ReadOptions options;
        in.seekg(0, std::ios::end);
        // tellg gives -1 on failure, so the sign is tested before the cast to an unsigned size.
        // The limit is tested before bytes is resized, so an oversized file costs no memory; a
        // file of exactly the limit is accepted.
        const std::streamoff size = in.tellg();
        if (size < 0 || static_cast<std::size_t>(size) > options.limits.maxArchiveBytes)
            return (*problem = "bcf-in: " + path + ": larger than " +
                               std::to_string(options.limits.maxArchiveBytes) + " bytes",
                    false);
        in.seekg(0);
        bytes.resize(static_cast<std::size_t>(size));
        if (!in.read(bytes.data(), size)) return (*problem = "bcf-in: " + path + ": cannot be read", false);
    }
    ReadTopics read;
    read.file = path;
    std::string why;
    if (!Bcf::ReadArchive(bytes, Bcf::ReadOptions{}, &read.archive, &read.notes, &why))
        return (*problem = "bcf-in: " + path + ": " + why, false);
    // The static object is assigned in place: a reference from LastReadTopics stays valid but now
    // shows the new archive, while pointers to the old topics or notes are dead.
    Kept() = std::move(read);

    Host& host = Host::Get();
    const ReadTopics& kept = Kept();
    for (const std::string& note : kept.notes)
        host.transcript.Emit("info", "bcf-in: " + note, {{"file", path}, {"note", note}});
    const Json placed = PlacedTopicsJson(host.model());
    int onElements = 0;
    for (const Json& t : placed["topics"]) {
        std::string line =
            "topic \"" + t["title"].get<std::string>() + "\" [" + t["status"].get<std::string>() + "]: ";
        std::string found, missing;
        for (const Json& e : t["elements"])
            found += (found.empty() ? "" : ", ") + e["ref"].get<std::string>();
        for (const Json& m : t["missing"])
            missing += (missing.empty() ? "" : ", ") + m.get<std::string>();
        // With elements A and B found and component C not, the line ends "at A, B; not in the
        // project: C".
        line += found.empty() ? "on no element of the project" : "at " + found;
        if (!missing.empty()) line += "; not in the project: " + missing;
        // Counts topics, not elements: a topic on three elements adds one.
        if (!found.empty()) ++onElements;
        host.transcript.Emit("info", line, {{"topic", t}});
    }
    host.transcript.Emit("info",
                         "read BCF " + kept.archive.version + " " + path + ": " +
                             std::to_string(kept.archive.topics.size()) + " topics, " +
                             std::to_string(onElements) + " on the project's elements",
                         {{"file", path},
                          {"version", kept.archive.version},
                          {"topics", kept.archive.topics.size()},
                          {"onElements", onElements}});
    // Topics that were found on no element do not make the reading fail.
    return true;
}

Json PlacedTopicsJson(const Model& model) {
    const ReadTopics& kept = Kept();
    Json topics = Json::array();
    for (const Bcf::Topic& t : kept.archive.topics)
        topics.push_back(TopicJson(model, t));
    // Before the first successful reading the file is empty, and version is then given as empty
    // too.
    return {
        {"file", kept.file}, {"version", kept.file.empty() ? "" : kept.archive.version}, {"topics", topics}};
}

} // namespace Headless
