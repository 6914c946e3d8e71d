// JsonNesting.cpp - the nesting bound of outside JSON: one pass over the bytes, strings skipped.
#include "JsonNesting.hpp"

#include <algorithm>

namespace Headless {

std::size_t JsonNestingPastLimit(std::string_view text, std::size_t limit) {
    std::size_t depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i; // the escaped character cannot end the string
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return i;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth; // unbalanced closers are the parser's to refuse
        }
    }
    return std::string_view::npos;
}

std::string JsonNestingProblem(std::string_view text, std::size_t limit) {
    const std::size_t at = JsonNestingPastLimit(text, limit);
    if (at == std::string_view::npos) return std::string();
    const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n');
    return std::to_string(line) + ": invalid JSON: nested deeper than " + std::to_string(limit) + " levels";
}

} // namespace Headless
