// ParamNames.hpp - parameter names interned once for the whole process, numbered from 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Headless::ParamNames {

// Every element of a kind lists the same dozen names: a store keeps a number, not a string. Names are never
// dropped, so a number stays valid for the life of the process, in every model. Interning is safe from
// several threads; reading a name by a number that was handed out is too.
constexpr std::uint32_t MaxNames = std::uint32_t{1} << 24;
// The number of the name; position is the parameter's place in its list, tried first (elements of a kind
// list their names in the same order). MaxNames when the table is full.
std::uint32_t Intern(std::string_view name, std::size_t position);
const std::string& Name(std::uint32_t id);
// The name as a parameter record's name field holds it: FieldBytes bytes, cut to FieldBytes - 1 and zero
// padded, so a memo record's name is one fixed copy rather than a measure, a copy and a clear.
constexpr std::size_t FieldBytes = 32;
const char* Field(std::uint32_t id);

} // namespace Headless::ParamNames
