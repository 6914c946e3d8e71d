// ProjectChunks.hpp - a project file cut into its frame and the items of its element lists, so that the
// reader parses one element at a time: a parsed document needs several times the memory of its text, and
// the lists of a whole building are almost all of it.
#pragma once

#include "APIdefs.hpp"

#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Headless {

struct ProjectChunks {
    using Span = std::pair<std::size_t, std::size_t>; // [begin, end) in the text
    // The text with the items of "zones", "labels" and "walls" taken out (each list left as []).
    std::string frame;
    // The items of each list as the reader takes it (the last of that name, as for any member).
    std::unordered_map<std::string, std::vector<Span>> lists;
    // Every item of every such list, in the order of the text.
    std::vector<Span> allItems;
    // The deepest nesting of objects and arrays in the whole text, as JsonNestingPastLimit counts it: a
    // text cut is then not walked a second time for its nesting bound.
    std::size_t depth = 0;
    // The GUIDs the items give ("guid", then "group", in the order of the text), found while each item is
    // checked: the reader reserves them before it makes any, without parsing every item once more.
    std::vector<API_Guid> itemGuids;
};

// Cuts the text. False when its shape is not plain enough to cut with certainty (a malformed text, a member
// name with escapes): the whole text is then read at once, as it stands.
bool CutProject(const std::string& text, ProjectChunks* chunks);

} // namespace Headless
