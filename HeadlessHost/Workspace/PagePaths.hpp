// PagePaths.hpp - texts for the page without the server's paths: the page knows files by their names.
#pragma once

#include <string>

namespace Headless {

// text with every absolute path (a word starting with '/' that has a second '/') cut to its file name,
// and an uploaded file's kept name ("/upload/dir/3-flat.json") to the name it was uploaded as.
std::string WithoutServerPaths(const std::string& text, const std::string& uploadDir);

} // namespace Headless
