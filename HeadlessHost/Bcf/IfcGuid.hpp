// IfcGuid.hpp - GUIDs in IFC's 22-character form, the form BCF names components by.
#pragma once

#include <string>

namespace Bcf {

// The 22 characters (IFC's base-64 alphabet, the first digit taking the top 2 bits) of a GUID written as
// 32 hexadecimal digits with or without dashes and braces; empty when the text is no GUID.
std::string IfcGuidOf(const std::string& guidText);

// A lower-case UUID made from a text: the same text always gives the same one (version 4 and variant bits
// set), so a finding exported twice is the same topic.
std::string UuidOf(const std::string& seed);

} // namespace Bcf
