// PagePaths.cpp - texts for the page without the server's paths.
#include "PagePaths.hpp"

#include <cctype>

namespace Headless {

namespace {

// Where a path ends: at a blank, a quote, a bracket, or a colon that starts "file:line" or a message.
bool EndsPath(char c) {
    return c == ' ' || c == '\t' || c == '"' || c == '\'' || c == ')' || c == ']' || c == ',' || c == ':' ||
           c == '\n' || c == '>' || c == '<';
}

} // namespace

std::string WithoutServerPaths(const std::string& text, const std::string& uploadDir) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const bool starts = text[at] == '/' && (at == 0 || EndsPath(text[at - 1]) || text[at - 1] == '(' ||
                                                text[at - 1] == '[' || text[at - 1] == '=');
        if (!starts) {
            out.push_back(text[at++]);
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && !EndsPath(text[end]))
            ++end;
        const std::string path = text.substr(at, end - at);
        const std::size_t slash = path.rfind('/');
        if (slash == 0 || slash == std::string::npos) {
            out += path; // "/" alone, or "/x": not a path to a file of the server
        } else {
            std::string name = path.substr(slash + 1);
            const bool uploaded = !uploadDir.empty() && path.rfind(uploadDir + "/", 0) == 0;
            if (uploaded) {
                const std::size_t dash = name.find('-');
                if (dash != std::string::npos && dash > 0 &&
                    name.find_first_not_of("0123456789") == dash)
                    name = name.substr(dash + 1);
            }
            out += name.empty() ? "(a folder)" : name;
        }
        at = end;
    }
    return out;
}

} // namespace Headless
