// ProjectChunks.cpp - finds the frame and the element items of a project file's text without parsing it.
//
// Only the structure is followed here (strings, brackets, separators); each piece is parsed and checked by
// the JSON parser afterwards, so a malformed text is never taken for a sound one.
#include "ProjectChunks.hpp"

#include <algorithm>
#include <string_view>

namespace Headless {

namespace {

class Scanner {
public:
    explicit Scanner(const std::string& text) : text(text) {}

    void SkipSpace() {
        while (pos < text.size() &&
               (text[pos] == ' ' || text[pos] == '\n' || text[pos] == '\r' || text[pos] == '\t'))
            ++pos;
    }
    bool At(char c) const { return pos < text.size() && text[pos] == c; }

    // A string from its opening quote; escapes reports whether it has any.
    bool String(bool* escapes) {
        if (!At('"')) return false;
        *escapes = false;
        for (++pos; pos < text.size(); ++pos) {
            const char c = text[pos];
            if (c == '"') {
                ++pos;
                return true;
            }
            if (c == '\\') {
                *escapes = true;
                ++pos;
            }
        }
        return false;
    }

    // Any value: a string, an object or array to its closing bracket, or a bare word (number, literal).
    // base: the brackets open around it, for the deepest nesting seen.
    bool Value(std::size_t base) {
        bool escapes = false;
        if (At('"')) return String(&escapes);
        if (At('{') || At('[')) {
            std::size_t depth = 0;
            while (pos < text.size()) {
                const char c = text[pos];
                if (c == '"') {
                    if (!String(&escapes)) return false;
                    continue;
                }
                if ((c == '{' || c == '[') && base + ++depth > deepest) deepest = base + depth;
                if (c == '}' || c == ']') {
                    if (depth == 0) return false;
                    if (--depth == 0) {
                        ++pos;
                        return true;
                    }
                }
                ++pos;
            }
            return false;
        }
        const std::size_t start = pos;
        while (pos < text.size() && std::string_view(",}] \n\r\t").find(text[pos]) == std::string_view::npos)
            ++pos;
        return pos > start;
    }

    // The items of a list from its opening bracket.
    bool Items(std::vector<ProjectChunks::Span>* items) {
        ++pos; // [
        SkipSpace();
        if (At(']')) {
            ++pos;
            return true;
        }
        for (;;) {
            const std::size_t begin = pos;
            if (!Value(2)) return false; // in the list, in the project's object
            items->emplace_back(begin, pos);
            SkipSpace();
            if (At(']')) {
                ++pos;
                return true;
            }
            if (!At(',')) return false;
            ++pos;
            SkipSpace();
        }
    }

    const std::string& text;
    std::size_t pos = 0;
    std::size_t deepest = 0;
};

bool IsElementList(std::string_view name) {
    return name == "zones" || name == "labels" || name == "walls";
}

} // namespace

bool CutProject(const std::string& text, ProjectChunks* chunks) {
    Scanner s(text);
    s.SkipSpace();
    if (!s.At('{')) return false;
    ++s.pos;
    s.deepest = 1;
    std::size_t copied = 0; // the frame holds text[0, copied) less the items cut so far
    for (bool first = true;; first = false) {
        s.SkipSpace();
        if (s.At('}') && first) {
            ++s.pos;
            break;
        }
        const std::size_t nameBegin = s.pos;
        bool escapes = false;
        if (!s.String(&escapes) || escapes) return false;
        const std::string name = text.substr(nameBegin + 1, s.pos - nameBegin - 2);
        s.SkipSpace();
        if (!s.At(':')) return false;
        ++s.pos;
        s.SkipSpace();
        if (IsElementList(name) && s.At('[')) {
            const std::size_t listBegin = s.pos;
            std::vector<ProjectChunks::Span> items;
            if (!s.Items(&items)) return false;
            chunks->frame.append(text, copied, listBegin - copied);
            chunks->frame.append("[]");
            copied = s.pos;
            chunks->allItems.insert(chunks->allItems.end(), items.begin(), items.end());
            chunks->lists[name] = std::move(items);
        } else {
            if (!s.Value(1)) return false;
            if (IsElementList(name)) chunks->lists.erase(name); // a later member of the name is the one read
        }
        s.SkipSpace();
        if (s.At(',')) {
            ++s.pos;
            continue;
        }
        if (!s.At('}')) return false;
        ++s.pos;
        break;
    }
    s.SkipSpace();
    if (s.pos != text.size()) return false;
    chunks->frame.append(text, copied, std::string::npos);
    chunks->depth = std::max<std::size_t>(s.deepest, 2); // a list's own bracket, even when empty
    return true;
}

} // namespace Headless
