// Uuid.hpp - the UUIDs BCF names topics and viewpoints by, made from texts.
#pragma once

#include <string>

namespace Bcf {

// A lower-case UUID made from a text: the same text always gives the same one (version 4 and variant bits
// set), so a finding exported twice is the same topic.
std::string UuidOf(const std::string& seed);

} // namespace Bcf
