// BcfRead.cpp - reading BCF archives: the version, each topic's markup, its comments and viewpoints.
#include "BcfRead.hpp"

#include "BcfXml.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>

namespace Bcf {

namespace {

// The state the readers of one archive share. It holds references and borrowed pointers, so the
// entries, map and schemas in ReadArchive must outlive it. v3 steers both schema checking and
// where elements are looked for, so ReadVersion has to settle it before any topic is read. A
// refusal goes to problem and ends the reading; notes collects what is passed over while reading
// goes on.
struct Context {
    const std::map<std::string, const ZipEntry*>& files;
    SchemaSet& schemas;
    bool v3 = true;
    std::vector<std::string>* notes;
    std::string* problem;
};

// The file, parsed and (3.0) checked against its schema; false with *problem.
bool Load(Context& c, const std::string& name, const char* schema, XmlDocPtr* doc) {
    auto it = c.files.find(name);
    if (it == c.files.end()) return (*c.problem = name + ": missing", false);
    if (!ParseXml(it->second->bytes, name, doc, c.problem)) return false;
    // With v3 false the schema argument is never touched, which is why ReadVersion can pass a null
    // one.
    return !c.v3 || c.schemas.Validate(doc->get(), schema, name, c.problem);
}

double NumberOf(const xmlNode* node, const char* name) {
    // Text that does not start with a number, empty text included, reads as 0 rather than failing;
    // for 3.0 files the schema check in Load has run before this.
    return std::strtod(ChildText(node, name).c_str(), nullptr);
}

Vector3 VectorOf(const xmlNode* node) {
    return {NumberOf(node, "X"), NumberOf(node, "Y"), NumberOf(node, "Z")};
}

std::optional<Camera> CameraOf(const xmlNode* root) {
    // If both kinds of camera are present the orthogonal one wins; with neither the viewpoint
    // simply has no camera.
    const xmlNode* node = Child(root, "OrthogonalCamera");
    const bool orthogonal = node != nullptr;
    if (node == nullptr) node = Child(root, "PerspectiveCamera");
    if (node == nullptr) return std::nullopt;
    Camera camera;
    camera.orthogonal = orthogonal;
    camera.viewPoint = VectorOf(Child(node, "CameraViewPoint"));
    camera.direction = VectorOf(Child(node, "CameraDirection"));
    camera.upVector = VectorOf(Child(node, "CameraUpVector"));
    // Only the field that fits the camera's kind is filled in; the other keeps its default, so
    // check orthogonal before using either.
    if (orthogonal)
        camera.viewToWorldScale = NumberOf(node, "ViewToWorldScale");
    else
        camera.fieldOfView = NumberOf(node, "FieldOfView");
    // Before 3.0 there was no aspect ratio: 1 is to be assumed.
    const std::string ratio = ChildText(node, "AspectRatio");
    camera.aspectRatio = ratio.empty() ? 1.0 : std::strtod(ratio.c_str(), nullptr);
    return camera;
}

void AddComponents(const std::vector<xmlNode*>& nodes, Component::Role role, Viewpoint* v) {
    for (const xmlNode* n : nodes) {
        Component c;
        c.ifcGuid = Attribute(n, "IfcGuid");
        c.authoringToolId = ChildText(n, "AuthoringToolId");
        c.originatingSystem = ChildText(n, "OriginatingSystem");
        c.role = role;
        // A component with neither an IFC guid nor an authoring tool id cannot be matched to
        // anything, so it is dropped without a note.
        if (!c.ifcGuid.empty() || !c.authoringToolId.empty()) v->components.push_back(std::move(c));
    }
}

// A visualization file's camera and components (3.0 and 2.1 place the view set-up hints differently).
void ReadVisualization(const xmlNode* root, Viewpoint* v) {
    v->camera = CameraOf(root);
    const xmlNode* components = Child(root, "Components");
    const xmlNode* visibility = Child(components, "Visibility");
    // Three cases follow: no Visibility element gives true, a Visibility without the attribute
    // gives false, and a stated value is true for "true" or "1", the two XML spellings of a true
    // boolean.
    const std::string byDefault = Attribute(visibility, "DefaultVisibility");
    // 3.0 says false when absent; 2.1 archives leave it out to mean everything is shown.
    v->defaultVisibility =
        byDefault.empty() ? visibility == nullptr : byDefault == "true" || byDefault == "1";
    const xmlNode* hints = Child(visibility, "ViewSetupHints");
    if (hints == nullptr) hints = Child(components, "ViewSetupHints");
    const std::string spaces = Attribute(hints, "SpacesVisible");
    v->spacesVisible = spaces == "true" || spaces == "1";
    // The lists are appended one after another without merging, so a component that is both
    // selected and coloured stands twice in v->components, once for each role.
    AddComponents(Descendants(Child(components, "Selection"), "Component"), Component::Role::Selected, v);
    // Exceptions are the opposite of the default: listed components are hidden when everything
    // else is shown, and shown when everything else is hidden. defaultVisibility must therefore be
    // set before this call.
    AddComponents(Descendants(Child(visibility, "Exceptions"), "Component"),
                  v->defaultVisibility ? Component::Role::Hidden : Component::Role::Shown, v);
    AddComponents(Descendants(Child(components, "Coloring"), "Component"), Component::Role::Coloured, v);
}

// The file a topic names, in its folder; false with *problem when the name would leave the folder.
bool TopicFile(Context& c, const std::string& folder, const std::string& name, const std::string& from,
               std::string* path) {
    // The name comes from inside the archive's own markup, so it is checked before it is joined to
    // the folder and used as a lookup key.
    std::string why;
    if (!SafeEntryName(name, &why))
        return (*c.problem = from + ": the file \"" + name + "\" it names is refused: " + why, false);
    *path = folder + "/" + name;
    return true;
}

bool ReadViewpoints(Context& c, const std::string& folder, const xmlNode* markup, const xmlNode* topic,
                    Topic* t) {
    const std::string from = folder + "/markup.bcf";
    // In 3.0 one Viewpoints element inside the topic wraps the ViewPoint entries; in 2.1 each
    // Viewpoints element directly under Markup is itself one entry.
    std::vector<xmlNode*> refs =
        c.v3 ? Children(Child(topic, "Viewpoints"), "ViewPoint") : Children(markup, "Viewpoints");
    for (const xmlNode* ref : refs) {
        Viewpoint v;
        v.guid = Attribute(ref, "Guid");
        v.file = ChildText(ref, "Viewpoint");
        v.snapshot = ChildText(ref, "Snapshot");
        std::string path;
        // For a snapshot only the name is checked; path is overwritten below, and whether the
        // archive holds the picture is not looked at here.
        if (!v.snapshot.empty() && !TopicFile(c, folder, v.snapshot, from, &path)) return false;
        if (!v.file.empty()) {
            if (!TopicFile(c, folder, v.file, from, &path)) return false;
            // A missing file costs only a note, and the viewpoint is still kept with its guid but
            // no camera or components. A file that is present but fails to parse or validate
            // refuses the whole archive.
            if (c.files.count(path) == 0) {
                c.notes->push_back(from + ": viewpoint " + v.guid + " names " + v.file +
                                   ", which the archive does not hold");
            } else {
                XmlDocPtr doc;
                if (!Load(c, path, "visinfo.xsd", &doc)) return false;
                ReadVisualization(xmlDocGetRootElement(doc.get()), &v);
            }
        }
        t->viewpoints.push_back(std::move(v));
    }
    return true;
}

void ReadComments(const Context& c, const xmlNode* markup, const xmlNode* topic, Topic* t) {
    // The same split as for viewpoints: 3.0 wraps the comments inside the topic, 2.1 lists them
    // directly under Markup.
    std::vector<xmlNode*> nodes =
        c.v3 ? Children(Child(topic, "Comments"), "Comment") : Children(markup, "Comment");
    for (const xmlNode* n : nodes) {
        Comment comment;
        comment.guid = Attribute(n, "Guid");
        comment.date = ChildText(n, "Date");
        comment.author = ChildText(n, "Author");
        comment.text = ChildText(n, "Comment");
        // Only the guid is stored; it is not checked against the topic's viewpoints, so it may
        // name one that does not exist.
        comment.viewpointGuid = Attribute(Child(n, "Viewpoint"), "Guid");
        t->comments.push_back(std::move(comment));
    }
}

bool ReadTopic(Context& c, const std::string& folder, Topic* t) {
    XmlDocPtr doc;
    const std::string name = folder + "/markup.bcf";
    if (!Load(c, name, "markup.xsd", &doc)) return false;
    const xmlNode* markup = xmlDocGetRootElement(doc.get());
    const xmlNode* topic = Child(markup, "Topic");
    // 2.1 markup is not checked against a schema, so this is what guarantees a topic node for the
    // reads below.
    if (xmlStrcmp(markup->name, BAD_CAST "Markup") != 0 || topic == nullptr)
        return (*c.problem = name + ": no Markup with a Topic", false);
    t->guid = Attribute(topic, "Guid");
    t->type = Attribute(topic, "TopicType");
    t->status = Attribute(topic, "TopicStatus");
    t->title = ChildText(topic, "Title");
    t->description = ChildText(topic, "Description");
    for (const xmlNode* label : Children(Child(topic, "Labels"), "Label"))
        t->labels.push_back(Text(label));
    // A Labels element with a Label child is the 3.0 form, already read by the loop above;
    // skipping it keeps its labels from being added twice.
    for (const xmlNode* label : Children(topic, "Labels")) // 2.1: one Labels element a label
        if (Child(label, "Label") == nullptr && !Text(label).empty()) t->labels.push_back(Text(label));
    t->creationDate = ChildText(topic, "CreationDate");
    t->author = ChildText(topic, "CreationAuthor");
    t->ifcFile = ChildText(Child(Child(Child(markup, "Header"), "Files"), "File"), "Filename");
    // The folder stands in for a missing guid, so t->guid is filled in before the comparison
    // below.
    if (t->guid.empty()) t->guid = folder;
    std::string lower = t->guid;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char ch) { return std::tolower(ch); });
    // Lower-casing the guid lets "AB-1" in folder "ab-1" pass without a note. A mismatch is
    // harmless to reading, since paths are built from the folder and not from the guid.
    if (lower != folder)
        c.notes->push_back(name + ": the topic's guid " + t->guid +
                           " is not its folder's name; its files are read "
                           "from the folder");
    ReadComments(c, markup, topic, t);
    return ReadViewpoints(c, folder, markup, topic, t);
}

bool ReadVersion(Context& c, Archive* archive) {
    XmlDocPtr doc;
    c.v3 = false; // the version decides whether the schemas apply
    if (!Load(c, "bcf.version", nullptr, &doc)) return false;
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    archive->version = Attribute(root, "VersionId");
    if (archive->version != "3.0" && archive->version != "2.1")
        return (*c.problem =
                    "bcf.version: states version \"" + archive->version + "\"; BCF 2.1 and 3.0 are read",
                false);
    c.v3 = archive->version == "3.0";
    // Validation has to wait until the version is known, so it runs here on the document already
    // parsed instead of inside Load.
    return !c.v3 || c.schemas.Validate(doc.get(), "version.xsd", "bcf.version", c.problem);
}

// Files the topics do not need: checked all the same, and a failure noted rather than refused, for some
// tools write them outside the schema (an extensions.xml with its lists out of order).
void NoteSideFiles(Context& c, Archive* archive) {
    const std::pair<const char*, const char*> side[] = {{"extensions.xml", "extensions.xsd"},
                                                        {"project.bcfp", "project.xsd"},
                                                        {"documents.xml", "documents.xsd"}};
    for (const auto& [name, schema] : side) {
        auto it = c.files.find(name);
        if (it == c.files.end()) continue;
        XmlDocPtr doc;
        std::string why;
        // ParseXml and Validate are called directly rather than through Load, so a failure lands
        // in why and becomes a note instead of setting the archive's problem.
        if (!ParseXml(it->second->bytes, name, &doc, &why) ||
            (c.v3 && !c.schemas.Validate(doc.get(), schema, name, &why))) {
            c.notes->push_back(why + "; not used");
            continue;
        }
        if (std::string(name) == "project.bcfp")
            archive->projectName = ChildText(Child(xmlDocGetRootElement(doc.get()), "Project"), "Name");
    }
}

} // namespace

// On false, *archive may already hold the version and the topics read before the failure, so
// callers should use it only on true. An archive without any topic folder succeeds with no topics.
bool ReadArchive(const std::string& bytes, const ReadOptions& options, Archive* archive,
                 std::vector<std::string>* notes, std::string* problem) {
    *archive = Archive{};
    // The map below points into this vector, so it must not grow or be destroyed while the Context
    // is in use.
    std::vector<ZipEntry> entries;
    if (!ReadZip(bytes, options.limits, &entries, problem)) return false;
    std::map<std::string, const ZipEntry*> files;
    std::vector<std::string> folders;
    for (const ZipEntry& e : entries) {
        // Files are looked up by name, so a second entry of the same name would make it ambiguous
        // which one is meant.
        if (!files.emplace(e.name, &e).second)
            return (*problem = e.name + ": stands twice in the archive", false);
        // Only a markup.bcf exactly one folder deep makes a topic: "abc/markup.bcf" gives folder
        // "abc", while "a/b/markup.bcf" is compared from its first slash and does not match.
        const std::size_t slash = e.name.find('/');
        if (slash != std::string::npos && e.name.compare(slash, std::string::npos, "/markup.bcf") == 0)
            folders.push_back(e.name.substr(0, slash));
    }
    SchemaSet schemas(options.schemaFolder.empty() ? DefaultSchemaFolder() : options.schemaFolder);
    Context c{files, schemas, true, notes, problem};
    // This must come first: Context starts with v3 true, and the side files and topics both depend
    // on the real value.
    if (!ReadVersion(c, archive)) return false;
    NoteSideFiles(c, archive);
    for (const std::string& folder : folders) {
        Topic t;
        // One refused topic ends the whole reading; there is no skipping to the next.
        if (!ReadTopic(c, folder, &t)) return false;
        archive->topics.push_back(std::move(t));
    }
    return true;
}

} // namespace Bcf
