// JsonNesting.hpp - the bound on how deeply JSON from outside may nest, checked before any parser sees it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Headless {

// No file the host reads or writes nests more than a few levels; this leaves room for any hand-written file
// and keeps every recursive walk over a parsed document (the JSON library's dump and copy among them) far
// from the end of the stack.
constexpr std::size_t JsonNestingLimit = 256;

// The offset of the first '[' or '{' that opens a level past limit, outside strings; npos when none does.
// A linear scan without recursion, so any depth of text is safe to give it.
std::size_t JsonNestingPastLimit(std::string_view text, std::size_t limit = JsonNestingLimit);

// Empty when the text nests within the limit; else "LINE: invalid JSON: nested deeper than 256 levels", LINE
// the 1-based line of the bracket past the limit, for the caller to put after the file's name and a colon.
std::string JsonNestingProblem(std::string_view text, std::size_t limit = JsonNestingLimit);

} // namespace Headless
