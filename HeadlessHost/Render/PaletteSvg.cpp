// PaletteSvg.cpp - draws a panel's items, lists and buttons at their rectangles as SVG.
#include "PaletteSvg.hpp"

#include "RenderText.hpp"

#include <algorithm>
#include <cstdio>

namespace Headless {

namespace {

// Builds an SVG picture of a panel as one string: a frame with a title bar, then the palette's
// items in stored order, so a later item covers an earlier one. RenderPaletteSvg picks a drawing
// by the item's kind and passes list boxes to DrawList, which nests its rows and cells in clip
// paths. The small helpers return markup that the callers append. Nothing is kept between calls,
// and the palette is only read.
constexpr double TitleBar = 22.0;
constexpr double FontPx = 11.0;
constexpr double HeaderPx = 18.0;
constexpr double RowPx = 16.0;

// Keeps one decimal, so 12.34 is written as 12.3.
std::string Num(double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.1f", v);
    return buffer;
}

// Negative sizes become 0, because SVG does not allow a negative width or height. The attrs go in
// unescaped and must be ready-made markup.
std::string Rect(double x, double y, double w, double h, const std::string& attrs) {
    return "<rect x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" width=\"" + Num(std::max(w, 0.0)) +
           "\" height=\"" + Num(std::max(h, 0.0)) + "\" " + attrs + "/>\n";
}

// Here y is the text's baseline, not its top. The text is escaped, the attrs are not.
std::string Text(double x, double y, const std::string& utf8, const std::string& attrs) {
    return "<text x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" " + attrs + ">" + XmlText(utf8) + "</text>\n";
}

// The id is what a later url(#id) refers to, so it must be unique within the picture.
std::string ClipPath(const std::string& id, double x, double y, double w, double h) {
    return "<clipPath id=\"" + id + "\">" + Rect(x, y, w, h, "") + "</clipPath>\n";
}

// Clip names are built from the item's id, so list boxes in one palette need different ids to keep
// their own clips.
std::string DrawList(const ItemState& item, double x, double y, const std::string& ink) {
    const std::string clip = "list-" + std::to_string(item.id);
    std::string out = "<g class=\"listbox\" data-item=\"" + std::to_string(item.id) + "\">\n";
    out += ClipPath(clip, x, y, item.width, item.height);
    out += Rect(x, y, item.width, item.height, "fill=\"#ffffff\" stroke=\"#8a8a8a\"");
    out += "<g clip-path=\"url(#" + clip + ")\">\n";
    // One non-empty header text is enough to give the list a header row and move its rows down by
    // HeaderPx.
    const bool hasHeader =
        std::any_of(item.tabs.begin(), item.tabs.end(), [](const TabField& t) { return !t.header.empty(); });
    double top = y;
    if (hasHeader) {
        out += Rect(x, y, item.width, HeaderPx, "fill=\"#e8e8e8\" stroke=\"#8a8a8a\"");
        for (const TabField& tab : item.tabs) {
            out += Text(x + tab.begin + 4, y + HeaderPx - 5, Utf8(tab.header),
                        "class=\"list-header\" font-weight=\"bold\" fill=\"" + ink + "\"");
            if (tab.begin > 0)
                out += "<line x1=\"" + Num(x + tab.begin) + "\" y1=\"" + Num(y) + "\" x2=\"" +
                       Num(x + tab.begin) + "\" y2=\"" + Num(y + HeaderPx) + "\" stroke=\"#8a8a8a\"/>\n";
        }
        top += HeaderPx;
    }
    for (std::size_t r = 0; r < item.rows.size(); ++r) {
        // With the list at y = 100 and a header, row r = 2 starts at 100 + 18 + 2 * 16 = 150. Rows
        // past the bottom are still written, and the list's clip hides them.
        const double rowTop = top + static_cast<double>(r) * RowPx;
        // The selection counts from 1 while r counts from 0: a selected value of 3 marks r = 2.
        const bool selected = item.selected == static_cast<short>(r + 1);
        if (selected) out += Rect(x, rowTop, item.width, RowPx, "fill=\"#2f6fd6\"");
        out += "<g class=\"list-row\">\n";
        const auto& cells = item.rows[r];
        for (std::size_t c = 0; c < cells.size(); ++c) {
            // A row without tab fields shows its first cell across the whole list.
            if (c >= item.tabs.size() && c > 0) break;
            const double begin = c < item.tabs.size() ? item.tabs[c].begin : 0.0;
            const double end = c < item.tabs.size() ? item.tabs[c].end : item.width;
            const std::string cellClip = clip + "-" + std::to_string(r) + "-" + std::to_string(c);
            // A clip of its own keeps a long text out of the next column. A tab field from 0 to 80
            // in a list at x = 10 is clipped to 10..90, and its text starts at 14.
            out += ClipPath(cellClip, x + begin, rowTop, end - begin, RowPx);
            out += Text(x + begin + 4, rowTop + RowPx - 4, Utf8(cells[c]),
                        "clip-path=\"url(#" + cellClip + ")\" fill=\"" +
                            (selected ? std::string("#ffffff") : ink) + "\"");
        }
        out += "</g>\n";
    }
    out += "</g>\n</g>\n";
    return out;
}

} // namespace

std::string RenderPaletteSvg(const PanelState& palette) {
    // The minimum sizes leave room for a title on a tiny or empty panel: 100 by 30 becomes 120 by
    // 40 + 22 = 62.
    const double width = std::max<double>(palette.width, 120);
    const double height = std::max<double>(palette.height, 40) + TitleBar;
    std::string title = Utf8(palette.title);
    if (!palette.visible) title += " (hidden)";

    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Num(width) + "\" height=\"" + Num(height) +
           "\" viewBox=\"0 0 " + Num(width) + " " + Num(height) +
           "\" font-family=\"DejaVu Sans, sans-serif\" " + "font-size=\"" + Num(FontPx) + "\">\n";
    svg += "<title>" + XmlText(title) + "</title>\n";
    svg += "<g class=\"panel\"" + std::string(palette.visible ? "" : " opacity=\"0.55\"") + ">\n";
    // The half-pixel inset puts the one-pixel stroke exactly on the outermost pixels; at 0 half of
    // it would fall outside the picture.
    svg += Rect(0.5, 0.5, width - 1, height - 1,
                "fill=\"#f2f2f2\" stroke=\"#6a6a6a\"" +
                    std::string(palette.visible ? "" : " stroke-dasharray=\"4 3\""));
    svg += Rect(0.5, 0.5, width - 1, TitleBar, "fill=\"#d4d4d4\" stroke=\"#6a6a6a\"");
    svg += "<circle cx=\"12\" cy=\"11.5\" r=\"5\" fill=\"#ee5f57\" stroke=\"#c4463f\"/>\n";
    svg += Text(width / 2, 15.5, title, "class=\"panel-title\" text-anchor=\"middle\" font-weight=\"bold\"");

    for (const ItemState& item : palette.items) {
        // The panel's own switch greys all its items, whatever their separate states.
        const bool enabled = item.enabled && palette.itemsEnabled;
        const std::string ink = enabled ? "#1a1a1a" : "#9a9a9a";
        // Item positions are measured from below the title bar, so each is moved down by its
        // height.
        const double x = item.x, y = item.y + TitleBar;
        if (item.kind == "separator") {
            // A rectangle of height 0 would not be painted, hence at least 1.
            svg += Rect(x, y, item.width, std::max<double>(item.height, 1),
                        "class=\"separator\" fill=\"#b0b0b0\"");
        } else if (item.kind == "lefttext") {
            // The baseline lies 14 below the item's top, or at its bottom edge when the item is
            // lower than that.
            svg += Text(x, y + std::min<double>(item.height, FontPx + 3), Utf8(item.text),
                        "class=\"lefttext\" fill=\"" + ink + "\"");
        } else if (item.kind == "listbox") {
            svg += DrawList(item, x, y, ink);
        } else if (item.kind == "button") {
            svg += "<g class=\"button\" data-item=\"" + std::to_string(item.id) + "\">\n";
            svg += "<rect x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" width=\"" + Num(item.width) +
                   "\" height=\"" + Num(item.height) + "\" rx=\"4\" fill=\"#ffffff\" stroke=\"" +
                   (enabled ? "#6a6a6a" : "#b8b8b8") + "\"/>\n";
            // SVG places text by its baseline, so about a third of the font size is added to
            // centre it: a button at y = 100 of height 20 gets 100 + 10 + 3.85 = 113.85.
            svg += Text(x + item.width / 2.0, y + item.height / 2.0 + FontPx * 0.35, Utf8(item.text),
                        "text-anchor=\"middle\" fill=\"" + ink + "\"");
            svg += "</g>\n";
        } else {
            // Icons and kinds this picture does not know keep their place as a frame.
            svg += Rect(x, y, item.width, item.height,
                        "fill=\"none\" stroke=\"#b0b0b0\" stroke-dasharray=\"2 2\"");
        }
    }
    svg += "</g>\n</svg>\n";
    return svg;
}

} // namespace Headless
