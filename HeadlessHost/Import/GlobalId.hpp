// GlobalId.hpp - IFC GlobalIds: 128 bits written as 22 characters of IFC's base-64 alphabet, the first digit
// taking the top 2 bits.
#pragma once

#include <cstdint>
#include <string>

namespace Headless::Ifc {

// The 22 characters of the 128 bits high:low.
std::string GlobalIdOfBits(std::uint64_t high, std::uint64_t low);

// The GlobalId of a GUID written as 32 hexadecimal digits with or without dashes and braces; empty when the
// text is no GUID.
std::string GlobalIdOfGuid(const std::string& guidText);

// The GUID a GlobalId stands for, upper-case with dashes as the project file writes GUIDs; empty when the text
// is no GlobalId (not 22 characters of the alphabet, or more than 128 bits).
std::string GuidOfGlobalId(const std::string& globalId);

// A GlobalId made from a text: the same text gives the same id.
std::string GlobalIdOf(const std::string& seed);

} // namespace Headless::Ifc
