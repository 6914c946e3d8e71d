// PlanPatch.cpp - the groups of a story's picture that changed, for the page that shows it before.
#include "PlanPatch.hpp"

#include <string_view>
#include <vector>

namespace Headless {

namespace {

// Cuts two pictures of a story into element groups, legend, svg line, background and remaining
// frame, and builds a patch of the pieces that differ. Split works line by line, taking a group
// from its opening line until the `<g>` nesting returns to zero, and DiffPlans then compares the
// pieces by position. The pieces are views into the caller's strings, so those must outlive them.
struct Pieces {
    std::vector<std::string_view> frame;  // every line outside the groups; a group stands as one empty line
    std::vector<std::string_view> groups; // each element group's lines, whole
    std::string_view svg, background, legend;
};

int Count(std::string_view line, std::string_view what) {
    int n = 0;
    for (std::size_t at = line.find(what); at != std::string_view::npos; at = line.find(what, at + 1))
        ++n;
    return n;
}

// The depth a line leaves `<g>` nesting at, from the depth before it.
int DepthAfter(std::string_view line, int depth) {
    // A group written on one line opens and closes here, so from 0 it gives 0 + 1 - 1 = 0 and is
    // complete at once.
    return depth + Count(line, "<g ") + Count(line, "<g>") - Count(line, "</g>");
}

bool Split(std::string_view text, Pieces* out) {
    std::size_t start = 0, groupStart = 0;
    int depth = 0;    // inside a group being gathered
    int kind = 0;     // 1 element group, 2 legend
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // The newline stays with its line, so the pieces keep the exact bytes; a last line without
        // one ends at the text's end.
        end = end == std::string_view::npos ? text.size() : end + 1;
        const std::string_view line = text.substr(start, end - start);
        if (kind == 0) {
            const bool element = line.rfind("<g ", 0) == 0 && line.find(" data-id=\"") != std::string_view::npos;
            const bool legend = line.rfind("<g id=\"legend\"", 0) == 0;
            if (element || legend) {
                kind = element ? 1 : 2;
                groupStart = start;
                depth = 0;
            } else {
                if (line.rfind("<svg ", 0) == 0 && out->svg.empty())
                    out->svg = line;
                else if (line.rfind("<rect x=\"0\" y=\"0\" ", 0) == 0 && out->background.empty())
                    out->background = line;
                else
                    out->frame.push_back(line);
            }
        }
        if (kind != 0) {
            depth = DepthAfter(line, depth);
            // More closings than openings: the group's end cannot be told, so the split fails.
            if (depth < 0) return false;
            if (depth == 0) {
                const std::string_view group = text.substr(groupStart, end - groupStart);
                if (kind == 1)
                    out->groups.push_back(group);
                else
                    out->legend = group;
                // The placeholder keeps the group's position in the frame, so a group that moves
                // past other lines makes the frames differ.
                out->frame.push_back(std::string_view());
                kind = 0;
            }
        }
        start = end;
    }
    // A group still open at the end of the text counts as failure.
    return kind == 0;
}

} // namespace

bool DiffPlans(const std::string& before, const std::string& after, Json* patch) {
    Pieces a, b;
    if (!Split(before, &a) || !Split(after, &b)) return false;
    // Groups are matched by index alone, so their number must agree; a legend on one side only
    // shows as a frame of another length.
    if (a.frame != b.frame || a.groups.size() != b.groups.size() || a.svg.empty() || b.svg.empty()) return false;
    Json groups = Json::array();
    // With three groups of which only the second differs, the list holds one entry, with k = 1.
    for (std::size_t k = 0; k < b.groups.size(); ++k)
        if (a.groups[k] != b.groups[k]) groups.push_back({k, std::string(b.groups[k])});
    *patch = Json{{"groups", std::move(groups)}, {"count", b.groups.size()}};
    if (a.svg != b.svg) (*patch)["svg"] = std::string(b.svg);
    if (a.background != b.background) (*patch)["background"] = std::string(b.background);
    if (a.legend != b.legend) (*patch)["legend"] = std::string(b.legend);
    return true;
}

} // namespace Headless
