// BcfTopic.hpp - a BCF archive's topics as plain values: what the writer writes and the reader reads.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Bcf {

struct Vector3 {
    double x = 0, y = 0, z = 0;
};

// An orthogonal camera (or, read from another tool, a perspective one): where it stands, where it looks,
// which way is up, and how much it sees (the view's height in metres, or the vertical field of view).
struct Camera {
    bool orthogonal = true;
    Vector3 viewPoint;
    Vector3 direction{0, 0, -1};
    Vector3 upVector{0, 1, 0};
    double viewToWorldScale = 1; // orthogonal: the view's visible height in metres
    double fieldOfView = 60;     // perspective: degrees
    double aspectRatio = 1;      // width / height
};

// One component of a viewpoint: the IFC GlobalId (22 characters) and/or the authoring tool's own id.
struct Component {
    std::string ifcGuid;
    std::string authoringToolId;
    std::string originatingSystem;
    // How the viewpoint names it: selected, shown (an exception to hidden), hidden (an exception to shown),
    // or coloured.
    enum class Role { Selected, Shown, Hidden, Coloured } role = Role::Selected;
};

struct Viewpoint {
    std::string guid;        // lower case UUID
    std::string file;        // the .bcfv's name in the topic's folder
    std::string snapshot;    // the PNG's name in the topic's folder, or empty
    std::string snapshotPng; // the PNG's bytes, for the writer; the reader leaves it empty
    std::optional<Camera> camera;
    bool defaultVisibility = true;
    bool spacesVisible = true;
    std::vector<Component> components;
};

struct Comment {
    std::string guid;
    std::string date;
    std::string author;
    std::string text;
    std::string viewpointGuid;
};

struct Topic {
    std::string guid; // lower case UUID, also the topic's folder
    std::string type;
    std::string status;
    std::string title;
    std::string description;
    std::vector<std::string> labels;
    std::string creationDate; // xs:dateTime
    std::string author;
    std::string ifcFile; // the model file the topic is about (markup header), or empty
    std::vector<Comment> comments;
    std::vector<Viewpoint> viewpoints;
};

struct Archive {
    std::string version = "3.0"; // as the archive's bcf.version states it
    std::string projectName;     // project.bcfp, when there is one
    std::vector<Topic> topics;
};

} // namespace Bcf
