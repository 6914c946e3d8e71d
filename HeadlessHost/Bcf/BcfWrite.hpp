// BcfWrite.hpp - a BCF 3.0 archive made from topics: bcf.version, extensions.xml, and per topic its folder
// with markup.bcf, its viewpoints and their snapshots.
#pragma once

#include "BcfTopic.hpp"

#include <string>

namespace Bcf {

// The archive's bytes; false with *problem when it cannot be made. Topics need a guid, type, status, title,
// creation date and author (the schema's required values); a viewpoint needs a guid and a camera.
[[nodiscard]] bool WriteArchive(const Archive& archive, std::string* bytes, std::string* problem);

// The XML of single files, as the archive holds them.
std::string MarkupXml(const Topic& topic);
std::string VisualizationXml(const Viewpoint& viewpoint);
std::string ExtensionsXml(const Archive& archive);

} // namespace Bcf
