// BcfWrite.cpp - the XML of a BCF 3.0 archive's files, in the schemas' order, and the archive itself.
#include "BcfWrite.hpp"

#include "BcfXml.hpp"
#include "ZipArchive.hpp"

#include <charconv>
#include <set>

namespace Bcf {

namespace {

// std::to_chars without a precision gives the shortest text that reads back as the same double,
// with a point as decimal sign whatever the locale: 0.1 becomes "0.1", 1.0 becomes "1". That is at
// most 24 characters, so the buffer has room.
std::string Number(double v) {
    char text[32];
    auto [end, error] = std::to_chars(text, text + sizeof text, v);
    return error == std::errc() ? std::string(text, end) : "0";
}

// The text is escaped here, so callers pass it raw; escaping it beforehand would double it. The
// name goes in as it stands and must be a valid element name. Element("Title", "A & B") gives
// <Title>A &amp; B</Title>.
std::string Element(const std::string& name, const std::string& text) {
    return "<" + name + ">" + XmlEscape(text) + "</" + name + ">";
}

std::string VectorXml(const char* name, const Vector3& v) {
    return std::string("<") + name + ">" + Element("X", Number(v.x)) + Element("Y", Number(v.y)) +
           Element("Z", Number(v.z)) + "</" + name + ">\n";
}

// The role is not written: VisualizationXml expresses it by the list it puts the component in.
// Empty ids are left out altogether, and OriginatingSystem has to come before AuthoringToolId, as
// the schema fixes the sequence.
std::string ComponentXml(const Component& c) {
    std::string out = "<Component";
    if (!c.ifcGuid.empty()) out += " IfcGuid=\"" + XmlEscape(c.ifcGuid) + "\"";
    out += ">";
    if (!c.originatingSystem.empty()) out += Element("OriginatingSystem", c.originatingSystem);
    if (!c.authoringToolId.empty()) out += Element("AuthoringToolId", c.authoringToolId);
    return out + "</Component>\n";
}

// The orthogonal flag picks both the element's name and the one size value that goes with it; the
// other value is ignored. The order of the elements is the schema's.
std::string CameraXml(const Camera& c) {
    const std::string name = c.orthogonal ? "OrthogonalCamera" : "PerspectiveCamera";
    std::string out = "<" + name + ">\n" + VectorXml("CameraViewPoint", c.viewPoint) +
                      VectorXml("CameraDirection", c.direction) + VectorXml("CameraUpVector", c.upVector);
    out += c.orthogonal ? Element("ViewToWorldScale", Number(c.viewToWorldScale))
                        : Element("FieldOfView", Number(c.fieldOfView));
    out += "\n" + Element("AspectRatio", Number(c.aspectRatio)) + "\n</" + name + ">\n";
    return out;
}

// The set has already sorted the values and dropped duplicates. An empty set yields no outer
// element at all.
std::string ListXml(const char* outer, const char* inner, const std::set<std::string>& values) {
    if (values.empty()) return {};
    std::string out = std::string("<") + outer + ">\n";
    for (const std::string& v : values)
        out += Element(inner, v) + "\n";
    return out + "</" + outer + ">\n";
}

const char* const Head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// A text the schemas' NonEmptyOrBlankString refuses: nothing left once white space is collapsed.
bool Blank(const std::string& text) {
    // An empty text counts as blank too, since the search then finds nothing either.
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

} // namespace

// Puts the topic into markup.bcf in the order the schema demands, so blocks must not be swapped.
// Nothing is checked here; WriteArchive refuses topics lacking required values before it calls
// this.
std::string MarkupXml(const Topic& t) {
    std::string out = Head;
    out += "<Markup>\n";
    if (!t.ifcFile.empty())
        out += "<Header><Files><File IsExternal=\"true\">" + Element("Filename", t.ifcFile) +
               "</File></Files></Header>\n";
    out += "<Topic Guid=\"" + XmlEscape(t.guid) + "\" TopicType=\"" + XmlEscape(t.type) +
           "\" TopicStatus=\"" + XmlEscape(t.status) + "\">\n";
    out += Element("Title", t.title) + "\n";
    if (!t.labels.empty()) {
        out += "<Labels>";
        // ExtensionsXml skips blank labels by the same test, so the labels used here and those
        // listed there agree.
        for (const std::string& label : t.labels)
            if (!Blank(label)) out += Element("Label", label);
        out += "</Labels>\n";
    }
    out += Element("CreationDate", t.creationDate) + "\n" + Element("CreationAuthor", t.author) + "\n";
    if (!t.description.empty()) out += Element("Description", t.description) + "\n";
    if (!t.comments.empty()) {
        out += "<Comments>\n";
        for (const Comment& c : t.comments) {
            out += "<Comment Guid=\"" + XmlEscape(c.guid) + "\">" + Element("Date", c.date) +
                   Element("Author", c.author) + Element("Comment", c.text);
            if (!c.viewpointGuid.empty()) out += "<Viewpoint Guid=\"" + XmlEscape(c.viewpointGuid) + "\"/>";
            out += "</Comment>\n";
        }
        out += "</Comments>\n";
    }
    if (!t.viewpoints.empty()) {
        out += "<Viewpoints>\n";
        // The position in the vector becomes the Index, so the first viewpoint gets 0 and
        // reordering the vector reorders the viewpoints for a reader.
        for (std::size_t k = 0; k < t.viewpoints.size(); ++k) {
            const Viewpoint& v = t.viewpoints[k];
            // The file and snapshot names are relative to the topic's folder; WriteArchive stores
            // the entries under the same names, and the two must stay in step.
            out += "<ViewPoint Guid=\"" + XmlEscape(v.guid) + "\">" + Element("Viewpoint", v.file);
            if (!v.snapshot.empty()) out += Element("Snapshot", v.snapshot);
            out += Element("Index", std::to_string(k)) + "</ViewPoint>\n";
        }
        out += "</Viewpoints>\n";
    }
    return out + "</Topic>\n</Markup>\n";
}

// The components are walked twice, once for the selection and once for the visibility exceptions,
// because the schema keeps the two lists in separate elements.
std::string VisualizationXml(const Viewpoint& v) {
    std::string out = Head;
    out += "<VisualizationInfo Guid=\"" + XmlEscape(v.guid) + "\">\n<Components>\n<Selection>\n";
    for (const Component& c : v.components)
        if (c.role == Component::Role::Selected) out += ComponentXml(c);
    out += "</Selection>\n<Visibility DefaultVisibility=\"" +
           std::string(v.defaultVisibility ? "true" : "false") + "\">\n<ViewSetupHints SpacesVisible=\"" +
           (v.spacesVisible ? "true" : "false") +
           "\" SpaceBoundariesVisible=\"false\" OpeningsVisible=\"false\"/>\n";
    std::string exceptions;
    // An exception is what departs from the default. With defaultVisibility true the Hidden
    // components are listed; with false, the Shown ones. A Shown component in a view that shows
    // everything needs no entry.
    for (const Component& c : v.components)
        if (c.role == (v.defaultVisibility ? Component::Role::Hidden : Component::Role::Shown))
            exceptions += ComponentXml(c);
    if (!exceptions.empty()) out += "<Exceptions>\n" + exceptions + "</Exceptions>\n";
    out += "</Visibility>\n</Components>\n";
    // WriteArchive insists on a camera, but this function can also be called by itself, so the
    // optional is tested before it is read.
    if (v.camera) out += CameraXml(*v.camera);
    return out + "</VisualizationInfo>\n";
}

// Gathers the values from the topics themselves, so each type, status, label and author a topic
// uses is declared. Two topics of one type give a single TopicType.
std::string ExtensionsXml(const Archive& archive) {
    std::set<std::string> types, statuses, labels, users;
    for (const Topic& t : archive.topics) {
        types.insert(t.type);
        statuses.insert(t.status);
        for (const std::string& label : t.labels)
            if (!Blank(label)) labels.insert(label);
        users.insert(t.author);
    }
    return std::string(Head) + "<Extensions>\n" + ListXml("TopicTypes", "TopicType", types) +
           ListXml("TopicStatuses", "TopicStatus", statuses) + ListXml("TopicLabels", "TopicLabel", labels) +
           ListXml("Users", "User", users) + "</Extensions>\n";
}

// Collects the entries in memory and hands them to WriteZip at the end. A refusal inside the loop
// returns before that, so *bytes is then left as it was. The version written is 3.0, whatever
// archive.version says.
bool WriteArchive(const Archive& archive, std::string* bytes, std::string* problem) {
    std::vector<ZipEntry> entries;
    entries.push_back({"bcf.version", std::string(Head) + "<Version VersionId=\"3.0\"/>\n"});
    entries.push_back({"extensions.xml", ExtensionsXml(archive)});
    std::set<std::string> folders;
    for (const Topic& t : archive.topics) {
        std::string why;
        // The guid becomes a folder name, so it must pass as an entry name and be unique: insert
        // reports false for a guid already seen, which would put two topics into one folder.
        if (!SafeEntryName(t.guid, &why) || !folders.insert(t.guid).second)
            return (*problem = "topic \"" + t.title + "\": its guid \"" + t.guid + "\" cannot name a folder",
                    false);
        // The test is for blank, not just empty, because the schema refuses a title of spaces as
        // well. Pointers spare copying the five strings.
        for (const std::string* required : {&t.title, &t.type, &t.status, &t.author, &t.creationDate})
            if (Blank(*required))
                return (*problem = "topic " + t.guid + ": a title, type, status, author and date are needed",
                        false);
        // The trailing slash and the empty content make this the entry of the folder itself, put
        // ahead of the files in it.
        entries.push_back({t.guid + "/", ""});
        entries.push_back({t.guid + "/markup.bcf", MarkupXml(t)});
        for (const Viewpoint& v : t.viewpoints) {
            if (!v.camera)
                return (*problem = "topic \"" + t.title + "\": a viewpoint without a camera", false);
            entries.push_back({t.guid + "/" + v.file, VisualizationXml(v)});
            if (!v.snapshot.empty()) entries.push_back({t.guid + "/" + v.snapshot, v.snapshotPng});
        }
    }
    return WriteZip(entries, bytes, problem);
}

} // namespace Bcf
