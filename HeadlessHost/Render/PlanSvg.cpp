// PlanSvg.cpp - draws a story's rooms, walls, stamps and links as SVG, with the legend that explains them.
#include "PlanSvg.hpp"

#include "AreaSchedule.hpp"
#include "AtomicFile.hpp"
#include "PartVocabulary.hpp"
#include "PlanCoordinates.hpp"
#include "PlanGeometry.hpp"
#include "PlanScale.hpp"
#include "RenderText.hpp"
#include "RoomFacts.hpp"
#include "RoomLabels.hpp"
#include "StampDrawing.hpp"
#include "StampSpacing.hpp"
#include "WorkProgress.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

namespace Headless {

namespace {

// Pixels; the plan itself is drawn at its scale (PlanScale.hpp).
constexpr double Margin = 40.0;
// The plan starts below both this band and the margin: Frame::Y puts the model's highest point at
// 36 + 40 = 76 px, and the drawn title sits on a baseline at 26 px, inside the band.
constexpr double TitleBand = 36.0;
constexpr double ScaleBand = 48.0; // the scale's statement and the scale bar, below the plan
constexpr double LegendFontPx = 12.0;
// Thirteen TOPs sharing one colour take three legend rows of 6, 6 and 1 names; only the first of
// them has a swatch.
constexpr std::size_t TopsPerLegendRow = 6;
constexpr double DefaultTextHeight = 0.25; // metres, the stamp part's default
constexpr double TallestText = 5.0;        // metres: taller text is a typing error, drawn at this height
constexpr double LegendRowPx = 20.0;
// At the legend's 12 px this makes 7.2 px a character. Stamp boxes, the sheet's width and the
// wrapping of the note all rest on this estimate, since no font is measured here.
constexpr double CharWidthEm = 0.6; // a generous average glyph width for sans-serif, to size boxes
constexpr const char* WrongColour = "#d00000";
constexpr const char* NoTopFill = "#e6e6e6";

// Two decimals keep a coordinate to a hundredth of a pixel. Whole numbers get them too, so a
// category of 2 is written as "2.00" in the stamps' data-category.
std::string Num(double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", v);
    return buffer;
}

// A bounding box that starts inside out, with its minimum at +infinity and its maximum at
// -infinity, so the first finite point sets all four sides and no separate "first" flag is needed.
struct Box {
    double minX = std::numeric_limits<double>::infinity();
    double minY = std::numeric_limits<double>::infinity();
    double maxX = -std::numeric_limits<double>::infinity();
    double maxY = -std::numeric_limits<double>::infinity();
    void Add(const API_Coord& c) {
        // A single NaN or infinite coordinate would make the extent useless for the scale and the
        // picture's size, so such a point is left out whole, even when its other coordinate is
        // finite.
        if (!std::isfinite(c.x) || !std::isfinite(c.y)) return;
        minX = std::min(minX, c.x);
        minY = std::min(minY, c.y);
        maxX = std::max(maxX, c.x);
        maxY = std::max(maxY, c.y);
    }
    // A box holding one point has equal minimum and maximum and isn't empty; just the untouched,
    // inverted box is.
    bool Empty() const { return minX > maxX; }
};

// Model metres (y up) to picture pixels (y down).
struct Frame {
    // Its corner (minX, maxY) is the origin of the drawing: that point lands at (40, 76) px
    // whatever the scale.
    Box box;
    double scale = 1.0;
    double X(double x) const { return Margin + (x - box.minX) * scale; }
    // The subtraction from maxY turns the axis over. At 1:100 a metre is 37.8 px, so with maxY =
    // 10 a point at y = 10 lies at 76 px and one at y = 0 at 454 px, further down the picture.
    double Y(double y) const { return TitleBand + Margin + (box.maxY - y) * scale; }
};

std::vector<std::vector<API_Coord>> Rings(const Element& zone) {
    return ZoneRings(zone);
}

// An estimate: a text of display width 5 at 12 px counts as 5 * 12 * 0.6 = 36 px.
double TextWidth(const std::string& utf8, double fontPx) {
    return static_cast<double>(DisplayWidth(utf8)) * fontPx * CharWidthEm;
}

// The text goes through XmlText here, so callers pass it plain; attrs goes in as it stands and
// must be finished markup with its own quotes.
std::string Text(double x, double y, const std::string& utf8, const std::string& attrs) {
    return "<text x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" " + attrs + ">" + XmlText(utf8) + "</text>\n";
}

std::string TopLabel(const std::u16string& topId) {
    if (topId.empty()) return "(empty TOP ID)";
    // Offices often spell the unit "TOP 8" already; don't say "TOP TOP 8".
    const std::string text = Utf8(topId);
    // rfind with position 0 tests the prefix alone: "TOP 8" stays as it is, "8" becomes "TOP 8",
    // and a "TOP" further along the text doesn't count.
    return text.rfind("TOP", 0) == 0 ? text : "TOP " + text;
}

struct StampLayout {
    // Points into the model, so a layout must not outlive the model or a change to its elements.
    const Element* label = nullptr;
    StampDrawing drawing;
    bool wrong = false;
    double fontPx = 12.0;
    double x = 0, y = 0, width = 0, height = 0; // the box, pixels
    double ax = 0, ay = 0;                      // the placement point, pixels: the box's corner unless moved
    bool moved = false;                         // drawn beside, clear of another stamp, on a leader
};

double LineHeight(double fontPx) {
    return fontPx * 1.35;
}

StampLayout LayOutStamp(const Element& label, const Frame& frame, const PanelState* palette) {
    StampLayout s;
    s.label = &label;
    s.drawing = DrawStamp(label.params);
    s.wrong = IsListedAsWrong(palette, label.floor, s.drawing.topId);
    // The part's text height in metres of the model, drawn at the plan's scale.
    const std::optional<ParamValue> height = FindParam(label.params, Vocabulary::TextHeight);
    // A parameter that is absent, not finite, zero or negative falls back to 0.25 m, and one of 7
    // is cut to 5 m, so the font size is positive for any positive scale.
    const double metres = height && std::isfinite(height->real) && height->real > 0
                              ? std::min(height->real, TallestText)
                              : DefaultTextHeight;
    s.fontPx = metres * frame.scale;
    const double pad = s.fontPx * 0.5;
    double width = TextWidth(Utf8(s.drawing.topId), s.fontPx);
    // The 1 stands for the TOP ID's own row, which is drawn even when the stamp has no category
    // lines.
    std::size_t rows = 1 + s.drawing.lines.size();
    auto widen = [&](const StampLine& line) {
        // The two spaces reserve a gap between the text at the left edge and the figure set flush
        // right in the same row.
        width = std::max(width, TextWidth(Utf8(line.text) + "  " + line.shown, s.fontPx));
    };
    for (const StampLine& line : s.drawing.lines)
        widen(line);
    if (s.drawing.total) {
        widen(*s.drawing.total);
        ++rows;
    }
    // The placement point becomes the box's top left corner, so the box reaches right and down
    // from it. LayOutStamps may move x and y later; ax and ay stay, because the dot, the leader
    // and the links start there.
    s.x = s.ax = frame.X(label.begC.x);
    s.y = s.ay = frame.Y(label.begC.y);
    // A stamp with very short text still gets a box four font sizes wide, 37.8 px for a 9.45 px
    // font.
    s.width = std::max(width + 2 * pad, 4 * s.fontPx);
    s.height = static_cast<double>(rows) * LineHeight(s.fontPx) + pad;
    return s;
}

// Draws a stamp from its finished layout. SVG paints in document order, so the nearly opaque box
// comes first and the leader, the dot and the text after it; otherwise the box would dim them.
std::string DrawStampSvg(const StampLayout& s) {
    const double pad = s.fontPx * 0.5;
    const double lh = LineHeight(s.fontPx);
    const std::string font = "font-size=\"" + Num(s.fontPx) + "\"";
    std::string out = "<g class=\"stamp" + std::string(s.wrong ? " listed-wrong" : "") + "\" data-id=\"" +
                      XmlText(s.label->id) + "\" data-top=\"" + XmlText(s.drawing.topId) + "\">\n";
    out += "<rect x=\"" + Num(s.x) + "\" y=\"" + Num(s.y) + "\" width=\"" + Num(s.width) + "\" height=\"" +
           Num(s.height) + "\" fill=\"#ffffff\" fill-opacity=\"0.92\" stroke=\"" +
           (s.wrong ? std::string(WrongColour) + "\" stroke-width=\"2\" stroke-dasharray=\"5 3\""
                    : std::string("#202020\" stroke-width=\"1\"")) +
           "/>\n";
    // The placement point no longer coincides with the box's corner, so a line joins the two.
    if (s.moved) {
        const API_Coord to = NearestOnBox({s.x, s.y, s.x + s.width, s.y + s.height}, {s.ax, s.ay});
        out += "<line class=\"stamp-leader\" x1=\"" + Num(s.ax) + "\" y1=\"" + Num(s.ay) + "\" x2=\"" +
               Num(to.x) + "\" y2=\"" + Num(to.y) + "\" stroke=\"#202020\" stroke-width=\"0.75\"/>\n";
    }
    out += "<circle cx=\"" + Num(s.ax) + "\" cy=\"" + Num(s.ay) + "\" r=\"2.5\" fill=\"#202020\"/>\n";
    // This holds the lower edge of the current row; the text itself is set a quarter of a line
    // above it. For a 12 px font and a box at y = 100, the first row ends at 116.2 and its text
    // stands at 112.15.
    double baseline = s.y + lh;
    out += Text(s.x + pad, baseline - lh * 0.25, Utf8(s.drawing.topId),
                "class=\"stamp-top\" " + font + " font-weight=\"bold\"");
    // Figures are anchored by their end at this x, so they line up on the right whatever their
    // length.
    const double right = s.x + s.width - pad;
    for (const StampLine& line : s.drawing.lines) {
        baseline += lh;
        out += Text(s.x + pad, baseline - lh * 0.25, Utf8(line.text), "class=\"stamp-text\" " + font);
        out += Text(right, baseline - lh * 0.25, line.shown,
                    "class=\"stamp-area\" text-anchor=\"end\" data-category=\"" + Num(line.category) + "\" " +
                        font);
    }
    if (s.drawing.total) {
        // The rule runs 0.15 of a line below the last row, while the total's text stands 0.75 of a
        // line below it, so the rule separates the two without striking through either. It must be
        // computed before baseline moves on.
        const double rule = baseline + lh * 0.15;
        out += "<line x1=\"" + Num(s.x + pad) + "\" y1=\"" + Num(rule) + "\" x2=\"" + Num(right) +
               "\" y2=\"" + Num(rule) + "\" stroke=\"#202020\" stroke-width=\"0.75\"/>\n";
        baseline += lh;
        out += Text(s.x + pad, baseline - lh * 0.25, Utf8(s.drawing.total->text),
                    "class=\"stamp-text\" font-weight=\"bold\" " + font);
        out += Text(right, baseline - lh * 0.25, s.drawing.total->shown,
                    "class=\"stamp-total\" text-anchor=\"end\" font-weight=\"bold\" " + font);
    }
    out += "</g>\n";
    return out;
}

struct RoomInfo {
    const Element* zone = nullptr;
    // Unset and empty are different: an unset TOP is hatched and labelled "no TOP ID", while an
    // empty one is coloured as a unit and labelled "(empty TOP ID)".
    std::optional<std::u16string> topId;
    // The result of PassesAreaCheck. False adds a fourth label line, the red outline and the
    // "inconsistent" class to the room.
    bool consistent = true;
    bool outlineAreas = false; // imported areas taken from the outline, not the file (stAreasFromOutline)
};

// The mark after the number of a room whose imported areas are its outline's.
const char* const OutlineAreasMark = "\u25C7";

// Breaks the legend's note into lines that fit a width given in characters.
std::vector<std::string> Wrap(const std::string& text, std::size_t columns) {
    // Fills each line with as many words as fit. With 9 columns, "aa bbb cccc" gives "aa bbb" (6
    // wide), since adding "cccc" would need 11, and then "cccc". An empty text gives no lines.
    std::vector<std::string> lines;
    std::string line;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(start, end - start);
        // A word wider than the limit is not split: it gets a line that overruns. The test for an
        // empty line keeps a blank line from being pushed in front of it.
        if (!line.empty() && DisplayWidth(line) + 1 + DisplayWidth(word) > columns) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        // Steps over the space. After the last word start is one past the text's size, which ends
        // the loop.
        start = end + 1;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// The larger side of a story's drawing in metres, as RenderPlanSvg frames it.
double StoryExtent(const Model& model, short story, Int32 stampLib) {
    // Collects the same points as GatherStory, apart from the overlay's extent, and has to be kept
    // in step with it. An overlay can therefore enlarge the picture but does not change the fitted
    // scale.
    Box box;
    for (const API_Guid& guid : model.AllElements()) {
        const Element* e = model.FindAlive(guid);
        if (e == nullptr || e->floor != story) continue;
        if (e->type == API_ZoneID) {
            for (const API_Coord& c : e->polygon)
                box.Add(c);
            box.Add(e->pos);
        } else if (e->type == API_WallID) {
            box.Add(e->wallBeg);
            box.Add(e->wallEnd);
        } else if (IsStamp(*e, stampLib)) {
            box.Add(e->begC);
        }
    }
    // At least one metre, so a story that is empty or has a single point still gives FittedScale a
    // positive length.
    return box.Empty() ? 1.0 : std::max({box.maxX - box.minX, box.maxY - box.minY, 1.0});
}

// What a story's plan draws: its rooms, walls and stamps, and the box they take in the model.
struct StoryContents {
    // The order of this list counts: PlanLayout's labels and labelTexts are matched to the rooms
    // by index. All the element pointers here borrow from the model.
    std::vector<RoomInfo> rooms;
    std::vector<const Element*> walls;
    std::vector<const Element*> stamps;
    Box box;
};

// Walks the model once and sorts the story's elements into rooms, walls and stamps while growing
// the box. Elements of other types are neither kept nor counted in the box.
StoryContents GatherStory(const Model& model, short story, Int32 stampLib, const PlanOverlay* overlay) {
    StoryContents contents;
    for (const API_Guid& guid : model.AllElements()) {
        const Element* e = model.FindAlive(guid);
        if (e == nullptr || e->floor != story) continue;
        if (e->type == API_ZoneID) {
            contents.rooms.push_back(
                {e, RoomTopId(*e), PassesAreaCheck(RoomAreasOf(*e)), HasOutlineAreas(*e)});
            for (const API_Coord& c : e->polygon)
                contents.box.Add(c);
            // The zone's position is counted besides its polygon, since labels and link lines may
            // refer to it even where it lies outside the outline.
            contents.box.Add(e->pos);
        } else if (e->type == API_WallID) {
            contents.walls.push_back(e);
            contents.box.Add(e->wallBeg);
            contents.box.Add(e->wallEnd);
        } else if (IsStamp(*e, stampLib)) {
            contents.stamps.push_back(e);
            contents.box.Add(e->begC);
        }
    }
    // The overlay's points come before the test for an empty box, so an overlay on a story with
    // nothing in it sets the frame by itself.
    if (overlay != nullptr)
        for (const API_Coord& c : overlay->extent)
            contents.box.Add(c);
    // Without one finite point the box would stay infinite and so would the picture; a 10 m by 10
    // m square stands in.
    if (contents.box.Empty()) contents.box.Add({0, 0}), contents.box.Add({10, 10});
    return contents;
}

// The N of 1:N for one story: the one the options state, else the project's, unless this story needs less.
int StoryScale(const Model& model, short story, const RenderOptions& options, Int32 stampLib) {
    // PlanScaleOf measures just the stories listed in model.stories, so the max lets a larger one
    // outside that list shrink its own plan: with 100 from the project and 200 from this story,
    // the plan is drawn at 1:200. A stated scale within the range is used unchanged, even if the
    // picture becomes very large.
    return options.scaleDenominator >= LeastScaleDenominator &&
                   options.scaleDenominator <= GreatestScaleDenominator
               ? options.scaleDenominator
               : std::max(PlanScaleOf(model, options), FittedScale(StoryExtent(model, story, stampLib)));
}

// Where everything of a story's plan goes in the picture, and how far the picture reaches.
struct PlanLayout {
    // Everything below is in pixels of this frame, so its box and scale must be set before a stamp
    // or a label is laid out.
    Frame frame;
    int scale = 0;
    std::vector<StampLayout> stamps;
    std::vector<RoomLabelPlace> labels;               // one per room, in the rooms' order
    std::vector<std::vector<std::string>> labelTexts; // the lines of each room's label
    double right = 0, bottom = 0;                     // pixels, margins included
};

// Lays out the stamps; the boxes they take, for the room labels to keep clear of.
std::vector<Rect> LayOutStamps(const StoryContents& contents, const PanelState* palette, PlanLayout* layout) {
    // Has the same order as layout->stamps, which the second loop relies on when it reads both by
    // one index.
    std::vector<Rect> stampBoxes;
    for (const Element* s : contents.stamps) {
        layout->stamps.push_back(LayOutStamp(*s, layout->frame, palette));
        const StampLayout& l = layout->stamps.back();
        stampBoxes.push_back({l.x, l.y, l.x + l.width, l.y + l.height});
    }
    // Stamps of a dense storey would cover each other: their boxes are drawn apart, their points stay.
    const Rect bounds{Margin / 2, TitleBand + Margin / 2, std::numeric_limits<double>::max(),
                      std::numeric_limits<double>::max()};
    // The bounds hold the boxes right of x = 20 and below y = 56, clear of the title, but leave
    // the right and the bottom open, because the picture grows that way to take what is moved.
    stampBoxes = SeparateStampBoxes(stampBoxes, bounds, 4.0);
    for (std::size_t i = 0; i < layout->stamps.size(); ++i) {
        StampLayout& l = layout->stamps[i];
        // Has to be worked out before the next lines overwrite x and y. The comparison is exact:
        // any change at all, however small, counts as moved and gives the stamp a leader.
        l.moved = stampBoxes[i].minX != l.x || stampBoxes[i].minY != l.y;
        l.x = stampBoxes[i].minX;
        l.y = stampBoxes[i].minY;
        // Grows the picture to take in a box that reaches beyond the model's extent; the size set
        // by LayOutPlan is never reduced.
        layout->right = std::max(layout->right, l.x + l.width + Margin);
        layout->bottom = std::max(layout->bottom, l.y + l.height + Margin);
    }
    return stampBoxes;
}

// Walls are drawn with square ends: as bands longer by half their thickness at each end.
std::vector<Band> WallBands(const std::vector<const Element*>& walls, const Frame& frame) {
    // Must follow WallsSvg, which strokes with the same least width of 1 px and square line caps;
    // if one changes alone, labels keep clear of walls that are not where they are drawn.
    std::vector<Band> wallBands;
    for (const Element* w : walls) {
        const double half = std::max(w->thickness * frame.scale, 1.0) / 2;
        API_Coord a{frame.X(w->wallBeg.x), frame.Y(w->wallBeg.y)},
            b{frame.X(w->wallEnd.x), frame.Y(w->wallEnd.y)};
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        // A wall with an end or a thickness that isn't finite gives no band, so no NaN reaches the
        // label placer.
        if (!std::isfinite(length) || !std::isfinite(half)) continue;
        // A wall whose ends coincide has no direction, and dividing by its length would give NaN;
        // it stays a band about one point.
        if (length > 0) {
            // The wall's direction scaled to half its width. A wall 0.3 m thick at 1:100 has half
            // = 5.67 px, so one from x = 100 to x = 200 becomes a band from 94.33 to 205.67.
            const double ux = (b.x - a.x) / length * half, uy = (b.y - a.y) / length * half;
            a = {a.x - ux, a.y - uy};
            b = {b.x + ux, b.y + uy};
        }
        wallBands.push_back({a, b, half});
    }
    return wallBands;
}

std::vector<std::string> RoomLabelLines(const RoomInfo& r) {
    std::vector<std::string> lines = {Utf8(r.zone->number), Utf8(r.zone->name),
                                      r.topId ? TopLabel(*r.topId) : "no TOP ID"};
    if (!r.consistent) lines.push_back("fails the area check");
    return lines;
}

// A room's outline and holes in picture pixels, without the rings too short to enclose anything.
std::vector<Ring> PixelRings(const Element& zone, const Frame& frame) {
    // Drops the same rings as RoomOutlineSvg, so labels are placed in the shape that is drawn. The
    // result is empty for a room without a ring of three points.
    std::vector<Ring> px;
    for (const Ring& ring : Rings(zone)) {
        if (ring.size() < 3) continue;
        px.emplace_back();
        for (const API_Coord& c : ring)
            px.back().push_back({frame.X(c.x), frame.Y(c.y)});
    }
    return px;
}

// Room labels: each in what the stamps leave of its room, or beside it with a leader line.
void PlaceRoomLabels(const StoryContents& contents, const std::vector<Rect>& stampBoxes, PlanLayout* layout) {
    // Works in two passes: every room is first tried from the inside, and just the rooms that
    // found no place there are then given one beside them. Merging the loops would let an outside
    // label be placed before the inside labels of later rooms are known.
    const Frame& frame = layout->frame;
    RoomLabelPlacer placer(stampBoxes, WallBands(contents.walls, frame),
                           {Margin / 2, TitleBand + Margin / 2, std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::max()});
    // Holds one entry per room, unset where no place was found, so that the second pass can find a
    // room's result by its index.
    std::vector<std::optional<RoomLabelPlace>> inside;
    std::vector<std::vector<Ring>> pixelRings;
    for (const RoomInfo& r : contents.rooms) {
        std::vector<std::string> lines = RoomLabelLines(r);
        std::vector<Ring> px = PixelRings(*r.zone, frame);
        const API_Coord position{frame.X(r.zone->pos.x), frame.Y(r.zone->pos.y)};
        inside.push_back(placer.PlaceInside(px, lines, position));
        // The lines and rings are moved away here, after PlaceInside has used them; the second
        // pass reads them from their new places.
        layout->labelTexts.push_back(std::move(lines));
        pixelRings.push_back(std::move(px));
    }
    for (std::size_t i = 0; i < contents.rooms.size(); ++i) {
        const Element& zone = *contents.rooms[i].zone;
        const API_Coord position{frame.X(zone.pos.x), frame.Y(zone.pos.y)};
        layout->labels.push_back(
            inside[i] ? *inside[i] : placer.PlaceBeside(pixelRings[i], layout->labelTexts[i], position));
        layout->right = std::max(layout->right, layout->labels.back().block.maxX + Margin);
        layout->bottom = std::max(layout->bottom, layout->labels.back().block.maxY + Margin);
    }
}

PlanLayout LayOutPlan(const Model& model, short story, const PanelState* palette,
                      const RenderOptions& options, const StoryContents& contents, Int32 stampLib) {
    // The order is fixed: the frame first, as all pixel positions come from it, then the size of
    // the bare plan, then the stamps, and the labels last, since they are placed in what the
    // stamps leave free.
    PlanLayout layout;
    layout.frame.box = contents.box;
    layout.scale = StoryScale(model, story, options, stampLib);
    layout.frame.scale = PxPerMetre(layout.scale);
    layout.right = layout.frame.X(contents.box.maxX) + Margin;
    // The lowest model y is the lowest line of the picture because the y axis is turned over.
    // Frame::Y already counts the title band and the top margin, so the bottom margin is all that
    // is added.
    layout.bottom = layout.frame.Y(contents.box.minY) + Margin;
    const std::vector<Rect> stampBoxes = LayOutStamps(contents, palette, &layout);
    PlaceRoomLabels(contents, stampBoxes, &layout);
    return layout;
}

// Legend entries: a swatch drawn at a row's top, the text, and whether this story shows the mark at all
// (an entry for a mark that does not occur is greyed, so every plan explains the same marks).
using Swatch = std::function<std::string(double)>;

struct LegendEntry {
    // Called with the row's top y when LegendSvg draws, after BuildLegend has returned, so a
    // swatch must own what it captures.
    Swatch swatch;
    std::string text;
    bool occurs;
};

Swatch Square(const std::string& attrs) {
    // attrs is captured by copy because the swatch outlives this call. The box is 14 px high and
    // starts 3 px down, which centres it in a 20 px row.
    return [attrs](double y) {
        return "<rect x=\"" + Num(Margin) + "\" y=\"" + Num(y + 3) + "\" width=\"26\" height=\"14\" " +
               attrs + "/>\n";
    };
}

// Returns an empty string instead of leaving the function unset, so LegendSvg can call every
// swatch without a test.
Swatch NoSwatch() {
    return [](double) { return std::string(); };
}

// A short horizontal line as a swatch, in the given stroke.
Swatch LineSwatch(const std::string& stroke) {
    // The line runs 10 px down, in the middle of the 20 px row, and is as wide as the squares.
    return [stroke](double y) {
        return "<line x1=\"" + Num(Margin) + "\" y1=\"" + Num(y + 10) + "\" x2=\"" + Num(Margin + 26) +
               "\" y2=\"" + Num(y + 10) + "\" " + stroke + "/>\n";
    };
}

// The TOPs of this story in the order their first room appears, gathered by colour.
std::vector<std::pair<std::string, std::vector<std::u16string>>>
TopsByColour(const std::vector<RoomInfo>& rooms, const UnitColouring& colours) {
    // Kept in a vector and searched in turn, so the order of first appearance survives. Rooms with
    // TOPs 3, 1, 3, 2, where 3 and 2 share a colour, give that colour with 3 and 2, then the other
    // with 1.
    std::vector<std::u16string> tops;
    for (const RoomInfo& r : rooms)
        if (r.topId && std::find(tops.begin(), tops.end(), *r.topId) == tops.end()) tops.push_back(*r.topId);
    std::vector<std::pair<std::string, std::vector<std::u16string>>> byColour;
    for (const std::u16string& top : tops) {
        const std::string& fill = colours.Of(top);
        auto it =
            std::find_if(byColour.begin(), byColour.end(), [&](const auto& c) { return c.first == fill; });
        // insert returns the new entry's position, so the line after it works the same for a new
        // colour and a known one.
        if (it == byColour.end()) it = byColour.insert(byColour.end(), {fill, {}});
        it->second.push_back(top);
    }
    return byColour;
}

// An entry per colour: a colour several TOPs share is one entry naming them all; long lists go on over
// several rows. Then the note on shared colours, where there is one.
void AddUnitEntries(const std::vector<RoomInfo>& rooms, const UnitColouring& colours,
                    std::vector<LegendEntry>* legend) {
    // Set by any colour with more than one TOP, so the closing note appears once however many
    // colours are shared.
    bool anyShared = false;
    for (const auto& [fill, units] : TopsByColour(rooms, colours)) {
        anyShared |= units.size() > 1;
        for (std::size_t first = 0; first < units.size(); first += TopsPerLegendRow) {
            // Eight TOPs of one colour give "rooms of TOP 1, ... TOP 6" and then "… and TOP 7 and
            // TOP 8". The " and " goes before the last TOP of the whole list, not of each row, so
            // a first row that continues ends without it.
            std::string text = first == 0 ? (units.size() > 1 ? "rooms of " : "room of ") : "… and ";
            for (std::size_t k = first; k < std::min(units.size(), first + TopsPerLegendRow); ++k)
                text += (k == first ? "" : k + 1 == units.size() ? " and " : ", ") + TopLabel(units[k]);
            legend->push_back(
                {first == 0 ? Square("fill=\"" + fill + "\" stroke=\"#404040\"") : NoSwatch(), text, true});
        }
    }
    if (anyShared)
        legend->push_back(
            {NoSwatch(), "a colour several TOPs share: the TOP ID in each room tells them apart", true});
}

std::vector<LegendEntry> BuildLegend(const StoryContents& contents, const PlanLayout& layout,
                                     const PanelState* palette, const RenderOptions& options,
                                     const UnitColouring& colours) {
    // These flags come from the finished layout as well as from the rooms, because whether a label
    // needed a leader or a stamp was moved is known only after placement. The entries are then
    // added in the order in which they are shown.
    bool anyWithoutTop = false, anyInconsistent = false, anyWrong = false, anyLeader = false;
    bool anyOutlineAreas = false;
    for (const RoomInfo& r : contents.rooms) {
        anyOutlineAreas |= r.outlineAreas;
        anyWithoutTop |= !r.topId;
        anyInconsistent |= !r.consistent;
    }
    bool anyStampMoved = false;
    for (const RoomLabelPlace& l : layout.labels)
        anyLeader |= l.leader;
    for (const StampLayout& s : layout.stamps)
        anyWrong |= s.wrong, anyStampMoved |= s.moved;

    std::vector<LegendEntry> legend;
    AddUnitEntries(contents.rooms, colours, &legend);
    // Goes through the TOPs in the same order as the colour entries, so the figures follow that
    // list. A figure for a TOP with no room on this story is not shown.
    for (const auto& [fill, units] : TopsByColour(contents.rooms, colours))
        for (const std::u16string& top : units)
            if (auto it = options.unitFigures.find(top); it != options.unitFigures.end())
                legend.push_back({NoSwatch(), TopLabel(top) + ": " + it->second, true});
    legend.push_back({[](double y) {
                          // Two squares on top of each other, the grey fill and then the hatch, in
                          // the order in which RoomOutlineSvg paints such a room.
                          return Square("fill=\"" + std::string(NoTopFill) + "\" stroke=\"#404040\"")(y) +
                                 Square("fill=\"url(#no-top-hatch)\" stroke=\"none\"")(y);
                      },
                      "hatched: room without TOP ID (its zone stamp has no stApartmentId)", anyWithoutTop});
    legend.push_back(
        {Square("fill=\"none\" stroke=\"" + std::string(WrongColour) + "\" stroke-width=\"3\""),
         "red outline: room failing the area check (area0 + area4 ≥ area1 ≥ area2 ≥ area3, ±0.0001)",
         anyInconsistent});
    // Only imported rooms can have it, so only a plan that shows it explains it.
    if (anyOutlineAreas)
        legend.push_back({[](double y) {
                              return Text(Margin + 13, y + 15, OutlineAreasMark,
                                          "text-anchor=\"middle\" font-size=\"14\" fill=\"#202020\"");
                          },
                          "after a room's number: its areas are its outline's, not from the imported file",
                          true});
    legend.push_back(
        {Square("fill=\"#ffffff\" stroke=\"#202020\""),
         "stamp, its dot the placement point: TOP ID, a line per category, Total; from its own parameters",
         !layout.stamps.empty()});
    legend.push_back({LineSwatch("stroke=\"#404040\" stroke-width=\"0.75\""),
                      "thin line: a room's label beside it, where stamps cover the whole room", anyLeader});
    if (anyStampMoved)
        legend.push_back({LineSwatch("stroke=\"#202020\" stroke-width=\"0.75\""),
                          "line from a dot: a stamp drawn beside its placement point, clear of another stamp",
                          true});
    // Without a palette no list of wrong stamps was given, so the entry is left out instead of
    // greyed.
    if (palette != nullptr)
        legend.push_back({Square("fill=\"#ffffff\" stroke=\"" + std::string(WrongColour) +
                                 "\" stroke-width=\"2\" stroke-dasharray=\"5 3\""),
                          "dashed red frame: stamp listed as wrong in the check palette", anyWrong});
    if (options.showLinks)
        legend.push_back({LineSwatch("stroke=\"#1f4fbf\" stroke-width=\"1\" stroke-dasharray=\"4 3\""),
                          "dashed blue line: link from a stamp to one of its rooms", true});
    // The overlay's swatches also take an x, so each is wrapped to start at the margin. The
    // wrapper holds its own copy of the function.
    if (options.overlay != nullptr)
        for (const PlanOverlay::LegendEntry& e : options.overlay->legend)
            legend.push_back({[swatch = e.swatch](double y) { return swatch(Margin, y); }, e.text, e.occurs});
    return legend;
}

// The picture's size, and where the bands below the plan begin.
struct Sheet {
    double width = 0, height = 0;
    double scaleTop = 0, legendTop = 0;
    // Depends on the final width, and its number of lines goes into the height.
    std::vector<std::string> note; // the rounding note, wrapped to the width
};

Sheet MeasureSheet(const PlanLayout& layout, const std::vector<LegendEntry>& legend) {
    Sheet sheet;
    // A small plan still gets a sheet 560 px wide, so the title, scale line and legend have room.
    sheet.width = std::max(layout.right, 560.0);
    for (const LegendEntry& e : legend)
        sheet.width = std::max(sheet.width, Margin + 34 + TextWidth(e.text, LegendFontPx) + Margin);
    // Comes after the width is settled, since the columns follow from it: at 560 px, (560 - 80) /
    // 7.2 = 66.7 is cut to 66 characters.
    sheet.note = Wrap(AreaRoundingNote,
                      static_cast<std::size_t>((sheet.width - 2 * Margin) / (LegendFontPx * CharWidthEm)));
    sheet.scaleTop = layout.bottom;
    sheet.legendTop = sheet.scaleTop + ScaleBand;
    // Must match the steps LegendSvg takes: one row for the heading, one per entry, then 15.6 px
    // per line of the note. Ten entries and two lines need 220 + 31.2 + 40 = 291.2 px below
    // legendTop.
    sheet.height = sheet.legendTop + static_cast<double>(1 + legend.size()) * LegendRowPx +
                   static_cast<double>(sheet.note.size()) * (LegendFontPx * 1.3) + Margin;
    return sheet;
}

// A story that isn't listed, or has no name, is titled by its number alone, as "Story 2".
std::string StoryTitle(const Model& model, short story) {
    std::u16string storyName;
    for (const Story& s : model.stories)
        if (s.index == story) storyName = s.name;
    return "Story " + std::to_string(story) + (storyName.empty() ? "" : ": " + Utf8(storyName));
}

// The document's opening: its size, title, the hatch pattern, the white sheet and the title drawn.
std::string SvgHead(const Sheet& sheet, const std::string& title) {
    // Width and height in millimetres: printed at its own size, the plan is at its scale.
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // The viewBox keeps pixels as the drawing's units while the outer size is in millimetres; 560
    // px are stated as 148.17 mm. Changing one without the other would break the printed scale.
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Num(sheet.width / PxPerMm) +
           "mm\" height=\"" + Num(sheet.height / PxPerMm) + "mm\" viewBox=\"0 0 " + Num(sheet.width) + " " +
           Num(sheet.height) + "\" font-family=\"DejaVu Sans, sans-serif\">\n";
    svg += "<title>" + XmlText(title) + "</title>\n";
    // The pattern's id is used by RoomOutlineSvg and by the legend's hatched swatch. With
    // userSpaceOnUse its stripes keep the same spacing in a large room and a small one.
    svg += "<defs>\n<pattern id=\"no-top-hatch\" patternUnits=\"userSpaceOnUse\" width=\"8\" height=\"8\" "
           "patternTransform=\"rotate(45)\"><line x1=\"0\" y1=\"0\" x2=\"0\" y2=\"8\" stroke=\"#606060\" "
           "stroke-width=\"2\"/></pattern>\n</defs>\n";
    // Painted before anything else, so the sheet is white even where a viewer shows a transparent
    // background.
    svg += "<rect x=\"0\" y=\"0\" width=\"" + Num(sheet.width) + "\" height=\"" + Num(sheet.height) +
           "\" fill=\"#ffffff\"/>\n";
    svg += Text(Margin, 26, title, "font-size=\"18\" font-weight=\"bold\"");
    return svg;
}

// A room's outline filled in its unit's colour, hatched without a TOP, outlined red when it fails the check.
std::string RoomOutlineSvg(const RoomInfo& r, const Frame& frame, const UnitColouring& colours) {
    // One path for the outline and its holes; even-odd filling leaves the holes empty.
    std::string path;
    // Each ring becomes a closed subpath of its own; rings of fewer than three points enclose
    // nothing and are skipped.
    for (const std::vector<API_Coord>& ring : Rings(*r.zone)) {
        if (ring.size() < 3) continue;
        for (std::size_t k = 0; k < ring.size(); ++k)
            path += (k == 0 ? "M" : " L") + Num(frame.X(ring[k].x)) + "," + Num(frame.Y(ring[k].y));
        path += " Z ";
    }
    // A room without a usable ring draws no outline, but RoomsSvg still writes its group and its
    // label.
    if (path.empty()) return {};
    const std::string d = "d=\"" + path + "\" fill-rule=\"evenodd\"";
    std::string svg = "<path " + d + " fill=\"" + (r.topId ? colours.Of(*r.topId) : std::string(NoTopFill)) +
                      "\" stroke=\"#404040\" stroke-width=\"1\"/>\n";
    if (!r.topId) svg += "<path " + d + " fill=\"url(#no-top-hatch)\" stroke=\"none\"/>\n";
    // Painted last, so the 3 px red line lies over the thin grey outline and the hatch. It has no
    // fill, which leaves the room's colour visible.
    if (!r.consistent)
        svg += "<path class=\"check-failed\" " + d + " fill=\"none\" stroke=\"" + WrongColour +
               "\" stroke-width=\"3\"/>\n";
    return svg;
}

// A room's label: its lines where they were placed, with the leader line and backing when beside the room.
std::string RoomLabelSvg(const RoomInfo& r, const RoomLabelPlace& at, const std::vector<std::string>& lines) {
    // Needs one position in lineAt for each line, and at least one line, since the mark below
    // reads the first without a test.
    std::string svg;
    if (at.leader) {
        svg += "<line class=\"room-leader\" x1=\"" + Num(at.leaderFrom.x) + "\" y1=\"" +
               Num(at.leaderFrom.y) + "\" x2=\"" + Num(at.leaderTo.x) + "\" y2=\"" + Num(at.leaderTo.y) +
               "\" stroke=\"#404040\" stroke-width=\"0.75\"/>\n";
        // Follows the leader, so it covers the part of the line that runs under the text. It
        // reaches 2 px beyond the block at the sides and 1 px above and below, hence the + 4 and +
        // 2.
        svg += "<rect class=\"room-label-back\" x=\"" + Num(at.block.minX - 2) + "\" y=\"" +
               Num(at.block.minY - 1) + "\" width=\"" + Num(at.block.maxX - at.block.minX + 4) +
               "\" height=\"" + Num(at.block.maxY - at.block.minY + 2) +
               "\" fill=\"#ffffff\" fill-opacity=\"0.85\" stroke=\"none\"/>\n";
    }
    const std::string font = "text-anchor=\"middle\" font-size=\"" + Num(at.fontPx) + "\"";
    static const char* const classes[] = {"class=\"room-number\" font-weight=\"bold\" ",
                                          "class=\"room-name\" ", "class=\"room-top\" fill=\"#404040\" "};
    // The first three lines take their class from the table by index; any line after them is the
    // failed check and is drawn in red.
    for (std::size_t k = 0; k < lines.size(); ++k)
        svg += Text(at.lineAt[k].x, at.lineAt[k].y, lines[k],
                    k < 3 ? classes[k] + font
                          : "class=\"room-check\" fill=\"" + std::string(WrongColour) + "\" " + font);
    // The number is centred on its x, so half its estimated width leads to its end, and 0.6 of the
    // font size beyond that is the mark's centre. For "12" at 10 px that is 6 + 6 = 12 px to the
    // right.
    if (r.outlineAreas) // after the number: the room's areas are its outline's
        svg += Text(at.lineAt[0].x + TextWidth(lines[0], at.fontPx) / 2 + at.fontPx * 0.6, at.lineAt[0].y,
                    OutlineAreasMark, "class=\"room-outline-areas\" " + font);
    return svg;
}

std::string RoomsSvg(const StoryContents& contents, const PlanLayout& layout, const UnitColouring& colours) {
    std::string svg = "<g id=\"rooms\">\n";
    for (std::size_t i = 0; i < contents.rooms.size(); ++i) {
        // The same index picks the room, its label's place and its lines, so the three lists must
        // keep one order.
        const RoomInfo& r = contents.rooms[i];
        std::string cls = "room";
        if (!r.topId) cls += " no-top";
        if (!r.consistent) cls += " inconsistent";
        svg += "<g class=\"" + cls + "\" data-id=\"" + XmlText(r.zone->id) + "\"" +
               (r.topId ? " data-top=\"" + XmlText(*r.topId) + "\"" : std::string()) + ">\n";
        svg += RoomOutlineSvg(r, layout.frame, colours);
        svg += RoomLabelSvg(r, layout.labels[i], layout.labelTexts[i]);
        svg += "</g>\n";
    }
    svg += "</g>\n";
    return svg;
}

std::string WallsSvg(const std::vector<const Element*>& walls, const Frame& frame) {
    std::string svg = "<g id=\"walls\">\n";
    for (const Element* w : walls) {
        // The least width of 1 px keeps thin walls visible: 0.1 m at 1:1000 would be 0.38 px.
        // Square caps lengthen the line by half its width at each end, which WallBands allows for.
        svg += "<line x1=\"" + Num(frame.X(w->wallBeg.x)) + "\" y1=\"" + Num(frame.Y(w->wallBeg.y)) +
               "\" x2=\"" + Num(frame.X(w->wallEnd.x)) + "\" y2=\"" + Num(frame.Y(w->wallEnd.y)) +
               "\" stroke=\"#303030\" "
               "stroke-width=\"" +
               Num(std::max(w->thickness * frame.scale, 1.0)) + "\" stroke-linecap=\"square\"/>\n";
    }
    svg += "</g>\n";
    return svg;
}

// A line from each stamp to each room of this story it is linked to.
std::string LinksSvg(const Model& model, short story, const StoryContents& contents,
                     const PlanLayout& layout) {
    // The lines start from the stamp's placement point, not its box, so a stamp that was moved
    // keeps its links where its dot is.
    std::string svg = "<g id=\"links\">\n";
    for (const StampLayout& s : layout.stamps)
        for (const Link& link : s.label->links) {
            // A link may lead to an element that is gone, to something other than a room, or to a
            // room on another story; none of these has a place on this plan.
            const Element* to = model.FindAlive(link.to);
            if (to == nullptr || to->type != API_ZoneID || to->floor != story) continue;
            // To the room's label, where the reader looks for the room.
            API_Coord at{layout.frame.X(to->pos.x), layout.frame.Y(to->pos.y)};
            // The room's own position is just the starting value. Once the room is found by its
            // pointer, the line goes to where its label was placed, inside or beside the room.
            for (std::size_t i = 0; i < contents.rooms.size(); ++i)
                if (contents.rooms[i].zone == to)
                    at = layout.labels[i].leader ? layout.labels[i].leaderTo : layout.labels[i].Anchor();
            svg += "<line class=\"link\" x1=\"" + Num(s.ax) + "\" y1=\"" + Num(s.ay) + "\" x2=\"" +
                   Num(at.x) + "\" y2=\"" + Num(at.y) +
                   "\" stroke=\"#1f4fbf\" stroke-width=\"1\" stroke-dasharray=\"4 3\"/>\n";
        }
    svg += "</g>\n";
    return svg;
}

std::string StampsSvg(const std::vector<StampLayout>& stamps) {
    std::string svg = "<g id=\"stamps\">\n";
    for (const StampLayout& s : stamps)
        svg += DrawStampSvg(s);
    svg += "</g>\n";
    return svg;
}

// The scale, stated and as a bar, and north (the model's y axis) at the top right.
std::string ScaleAndNorthSvg(const Sheet& sheet, int scale) {
    const std::string scaleText = "1:" + std::to_string(scale);
    // The sheet named is the one for the whole picture, legend and margins included, not for the
    // plan alone.
    std::string svg =
        Text(Margin, sheet.scaleTop + 14,
             "Scale " + scaleText + " at " + SheetFor(sheet.width / PxPerMm, sheet.height / PxPerMm) +
                 " (the picture at its own size)",
             "class=\"plan-scale\" font-size=\"12\"");
    // The statement 14 px down and the bar 22 px down both belong in the 48 px ScaleBand, below
    // which the legend begins.
    svg += ScaleBarSvg(Margin, sheet.scaleTop + 22, scale);
    svg += NorthArrowSvg(sheet.width - Margin, TitleBand + 4);
    return svg;
}

// Legend: what each mark means, then the rounding note.
std::string LegendSvg(const Sheet& sheet, const std::vector<LegendEntry>& legend) {
    // Advances y by the same steps MeasureSheet counted for the height; an extra row here needs
    // the same addition there, or the last lines run off the sheet.
    std::string svg = "<g id=\"legend\" font-size=\"" + Num(LegendFontPx) + "\">\n";
    double y = sheet.legendTop;
    svg += Text(Margin, y + 14, "Legend", "font-weight=\"bold\"");
    y += LegendRowPx;
    for (const LegendEntry& e : legend) {
        svg += e.swatch(y);
        svg += Text(Margin + 34, y + 14, e.text, e.occurs ? "" : "fill=\"#808080\"");
        y += LegendRowPx;
    }
    for (const std::string& line : sheet.note) {
        // y is moved before the text is drawn because here it is the baseline; in the rows above
        // it is the row's top.
        y += LegendFontPx * 1.3;
        svg += Text(Margin, y, line, "class=\"rounding-note\"");
    }
    svg += "</g>\n";
    return svg;
}

} // namespace

int PlanScaleOf(const Model& model, const RenderOptions& options) {
    // A stated scale from 1 to 100000 wins; 0 or 200000 counts as not stated and leads to a fitted
    // one.
    if (options.scaleDenominator >= LeastScaleDenominator &&
        options.scaleDenominator <= GreatestScaleDenominator)
        return options.scaleDenominator;
    const Int32 stampLib = FindStampLibIndex(model);
    // Takes the largest extent of all listed stories, so that their plans share one scale and can
    // be compared or laid over each other. Starting at 1 covers a model without stories.
    double extent = 1.0;
    for (const Story& story : model.stories)
        extent = std::max(extent, StoryExtent(model, story.index, stampLib));
    return FittedScale(extent);
}

std::string RenderPlanSvg(const Model& model, short story, const PanelState* palette,
                          const RenderOptions& options) {
    // The colours are worked out from the whole model, not from this story, so a caller drawing
    // several plans can pass one colouring to the other overload.
    return RenderPlanSvg(model, story, palette, options, ColourUnits(model));
}

std::string RenderPlanSvg(const Model& model, short story, const PanelState* palette,
                          const RenderOptions& options, const UnitColouring& colours) {
    // Comes before anything is measured: coordinates the check refuses give a picture stating the
    // problem instead of a plan, and the caller still receives an SVG.
    if (std::string problem; !CheckPlanCoordinates(model, story, &problem))
        return UndrawablePlanSvg(story, problem);
    const Int32 stampLib = FindStampLibIndex(model);
    const StoryContents contents = GatherStory(model, story, stampLib, options.overlay);
    // Each step needs the one before: the layout the contents, the legend the marks that occur in
    // the layout, and the sheet the lengths and number of the legend's entries. Drawing starts
    // once the size is known, since the opening tag states it.
    const PlanLayout layout = LayOutPlan(model, story, palette, options, contents, stampLib);
    const std::vector<LegendEntry> legend = BuildLegend(contents, layout, palette, options, colours);
    const Sheet sheet = MeasureSheet(layout, legend);

    const bool titled = options.overlay != nullptr && !options.overlay->title.empty();
    // From here the order of the calls is the order of painting: rooms, walls, links, stamps,
    // overlay. Links lie under the stamps, and the overlay over all of the plan.
    std::string svg = SvgHead(sheet, titled ? options.overlay->title : StoryTitle(model, story));
    svg += RoomsSvg(contents, layout, colours);
    svg += WallsSvg(contents.walls, layout.frame);
    if (options.showLinks) svg += LinksSvg(model, story, contents, layout);
    svg += StampsSvg(layout.stamps);
    if (options.overlay != nullptr && options.overlay->draw) {
        const Frame& f = layout.frame;
        // Gives the overlay one point in both systems, the box's top left corner at (40, 76) px
        // and in model metres, together with the scale, so it can place its own marks as Frame
        // does.
        svg += options.overlay->draw(
            PlanTransform{f.X(f.box.minX), f.Y(f.box.maxY), f.box.minX, f.box.maxY, f.scale});
    }
    svg += ScaleAndNorthSvg(sheet, layout.scale);
    svg += LegendSvg(sheet, legend);
    svg += "</svg>\n";
    return svg;
}

bool WriteTextFile(const std::string& path, const std::string& text, std::string* error) {
    return WriteFileAtomically(path, text, error);
}

bool RenderPlans(const Model& model, const PanelState* palette, const std::string& outDir,
                 const RenderOptions& options, std::vector<std::string>* files, std::string* error) {
    std::error_code ec;
    // The error_code form does not throw, and a directory that already exists is not an error.
    std::filesystem::create_directories(outDir, ec);
    if (ec) {
        if (error != nullptr) *error = "cannot write " + outDir + ": " + ec.message();
        return false;
    }
    for (const Story& story : model.stories) // no plan is written when one cannot be drawn
        if (!CheckPlanCoordinates(model, story.index, error)) return false;
    // Worked out once for all plans, so a TOP keeps its colour from story to story.
    const UnitColouring colours = ColourUnits(model);
    RenderOptions atScale = options;
    // With the common scale stated in the copy, StoryScale takes a denominator within the range as
    // it is instead of measuring the model again for each story.
    atScale.scaleDenominator = PlanScaleOf(model, options);
    // Every plan is drawn before the first is written: a render stopped half way writes none, and only the
    // disk can stop the writing; each file is written whole, and a failure says which were written before it.
    Progress::Work work("render");
    work.Stage("plans", model.stories.size(), "stories");
    std::vector<std::pair<std::string, std::string>> plans;
    for (const Story& story : model.stories) {
        // Reports the number of plans finished so far and returns false when the work is to stop.
        // Nothing has been written by then, so there is nothing to undo.
        if (!work.Step(plans.size())) {
            if (error != nullptr) *error = "render: stopped; no plan was written";
            return false;
        }
        // The story's index makes the file's name, plan-0.svg for story 0 and plan--1.svg for
        // story -1.
        plans.emplace_back(
            (std::filesystem::path(outDir) / ("plan-" + std::to_string(story.index) + ".svg")).string(),
            RenderPlanSvg(model, story.index, palette, atScale, colours));
    }
    std::vector<std::string> written;
    for (const auto& [path, svg] : plans) {
        // The first failure ends the writing. Files already written stay on disk, and their names
        // are appended to the message WriteTextFile left in *error.
        if (!WriteTextFile(path, svg, error)) {
            if (error != nullptr) *error += WrittenBefore(written);
            return false;
        }
        written.push_back(path);
    }
    // Reached when every file was written. The paths are added after whatever the caller's list
    // already holds; on any failure the list is left unchanged.
    if (files != nullptr) files->insert(files->end(), written.begin(), written.end());
    return true;
}

// Returns the tail of an error message, which is why it begins with a semicolon. After two files
// it reads "; written before it, each whole: a.svg b.svg".
std::string WrittenBefore(const std::vector<std::string>& written) {
    if (written.empty()) return "; no other file of this render was written";
    std::string text = "; written before it, each whole:";
    for (const std::string& path : written)
        text += " " + path;
    return text;
}

} // namespace Headless
