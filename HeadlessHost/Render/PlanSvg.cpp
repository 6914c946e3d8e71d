// PlanSvg.cpp - draws a story's rooms, walls, stamps and links as SVG, with the legend that explains them.
#include "PlanSvg.hpp"

#include "AreaSchedule.hpp"
#include "AtomicFile.hpp"
#include "PlanGeometry.hpp"
#include "RenderText.hpp"
#include "RoomFacts.hpp"
#include "StampDrawing.hpp"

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

// Pixels. The plan is drawn at a scale that keeps its larger side near PlanTargetPx.
constexpr double Margin = 40.0;
constexpr double TitleBand = 36.0;
constexpr double PlanTargetPx = 1000.0;
constexpr double MaxPxPerMetre = 60.0;
constexpr double MinPxPerMetre = 30.0; // room numbers and names stay legible in long buildings
constexpr double RoomFontPx = 11.0;
constexpr double LegendFontPx = 12.0;
constexpr double LegendRowPx = 20.0;
constexpr double CharWidthEm = 0.6; // a generous average glyph width for sans-serif, to size boxes
constexpr const char* WrongColour = "#d00000";
constexpr const char* NoTopFill = "#e6e6e6";

std::string Num(double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", v);
    return buffer;
}

struct Box {
    double minX = std::numeric_limits<double>::infinity();
    double minY = std::numeric_limits<double>::infinity();
    double maxX = -std::numeric_limits<double>::infinity();
    double maxY = -std::numeric_limits<double>::infinity();
    void Add(const API_Coord& c) {
        if (!std::isfinite(c.x) || !std::isfinite(c.y)) return;
        minX = std::min(minX, c.x);
        minY = std::min(minY, c.y);
        maxX = std::max(maxX, c.x);
        maxY = std::max(maxY, c.y);
    }
    bool Empty() const { return minX > maxX; }
};

// Model metres (y up) to picture pixels (y down).
struct Frame {
    Box box;
    double scale = 1.0;
    double X(double x) const { return Margin + (x - box.minX) * scale; }
    double Y(double y) const { return TitleBand + Margin + (box.maxY - y) * scale; }
};

// One ring without its closing repeat.
std::vector<API_Coord> OpenRing(std::vector<API_Coord> points) {
    if (points.size() > 1 && points.front().x == points.back().x && points.front().y == points.back().y)
        points.pop_back();
    return points;
}

// The outline first, then its holes; pends index the coordinates as the memo does (entry 0 is 0).
std::vector<std::vector<API_Coord>> Rings(const Element& zone) {
    std::vector<std::vector<API_Coord>> rings;
    if (zone.pends.size() < 2) {
        rings.push_back(OpenRing(zone.polygon));
        return rings;
    }
    for (std::size_t k = 1; k < zone.pends.size(); ++k) {
        const std::size_t begin = static_cast<std::size_t>(std::max(zone.pends[k - 1], 0));
        const std::size_t end =
            std::min(static_cast<std::size_t>(std::max(zone.pends[k], 0)), zone.polygon.size());
        if (end > begin)
            rings.push_back(OpenRing({zone.polygon.begin() + static_cast<std::ptrdiff_t>(begin),
                                      zone.polygon.begin() + static_cast<std::ptrdiff_t>(end)}));
    }
    return rings;
}

// Where a room's number and name go: the outline's centroid, or its position when it has no area.
API_Coord LabelPoint(const Element& zone) {
    const std::vector<std::vector<API_Coord>> rings = Rings(zone);
    if (rings.empty() || rings.front().size() < 3) return zone.pos;
    const std::vector<API_Coord>& pts = rings.front();
    double a = 0, cx = 0, cy = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const API_Coord& p = pts[i];
        const API_Coord& q = pts[(i + 1) % pts.size()];
        const double cross = p.x * q.y - q.x * p.y;
        a += cross;
        cx += (p.x + q.x) * cross;
        cy += (p.y + q.y) * cross;
    }
    if (std::fabs(a) < 1e-12) return zone.pos;
    return {cx / (3 * a), cy / (3 * a)};
}

double TextWidth(const std::string& utf8, double fontPx) {
    return static_cast<double>(DisplayWidth(utf8)) * fontPx * CharWidthEm;
}

std::string Text(double x, double y, const std::string& utf8, const std::string& attrs) {
    return "<text x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" " + attrs + ">" + XmlText(utf8) + "</text>\n";
}

std::string TopLabel(const std::u16string& topId) {
    if (topId.empty()) return "(empty TOP ID)";
    // Offices often spell the unit "TOP 8" already; don't say "TOP TOP 8".
    const std::string text = Utf8(topId);
    return text.rfind("TOP", 0) == 0 ? text : "TOP " + text;
}

struct StampLayout {
    const Element* label = nullptr;
    StampDrawing drawing;
    bool wrong = false;
    double fontPx = 12.0;
    double x = 0, y = 0, width = 0, height = 0; // the box, pixels
};

double LineHeight(double fontPx) {
    return fontPx * 1.35;
}

StampLayout LayOutStamp(const Element& label, const Frame& frame, const PanelState* palette) {
    StampLayout s;
    s.label = &label;
    s.drawing = DrawStamp(label.params);
    s.wrong = IsListedAsWrong(palette, label.floor, s.drawing.topId);
    // The part's text height in metres, kept legible at small scales and modest at large ones.
    const ParamValue* height = FindParam(label.params, "fc_textHeight");
    const double metres = height != nullptr && height->real > 0 ? height->real : 0.25;
    s.fontPx = std::clamp(metres * frame.scale, 9.0, 16.0);
    const double pad = s.fontPx * 0.5;
    double width = TextWidth(Utf8(s.drawing.topId), s.fontPx);
    std::size_t rows = 1 + s.drawing.lines.size();
    auto widen = [&](const StampLine& line) {
        width = std::max(width, TextWidth(Utf8(line.text) + "  " + line.shown, s.fontPx));
    };
    for (const StampLine& line : s.drawing.lines)
        widen(line);
    if (s.drawing.total) {
        widen(*s.drawing.total);
        ++rows;
    }
    s.x = frame.X(label.begC.x);
    s.y = frame.Y(label.begC.y);
    s.width = std::max(width + 2 * pad, 4 * s.fontPx);
    s.height = static_cast<double>(rows) * LineHeight(s.fontPx) + pad;
    return s;
}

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
    out += "<circle cx=\"" + Num(s.x) + "\" cy=\"" + Num(s.y) + "\" r=\"2.5\" fill=\"#202020\"/>\n";
    double baseline = s.y + lh;
    out += Text(s.x + pad, baseline - lh * 0.25, Utf8(s.drawing.topId),
                "class=\"stamp-top\" " + font + " font-weight=\"bold\"");
    const double right = s.x + s.width - pad;
    for (const StampLine& line : s.drawing.lines) {
        baseline += lh;
        out += Text(s.x + pad, baseline - lh * 0.25, Utf8(line.text), "class=\"stamp-text\" " + font);
        out += Text(right, baseline - lh * 0.25, line.shown,
                    "class=\"stamp-area\" text-anchor=\"end\" data-category=\"" + Num(line.category) + "\" " +
                        font);
    }
    if (s.drawing.total) {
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
    std::optional<std::u16string> topId;
    bool consistent = true;
};

// Breaks the legend's note into lines that fit a width given in characters.
std::vector<std::string> Wrap(const std::string& text, std::size_t columns) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(start, end - start);
        if (!line.empty() && DisplayWidth(line) + 1 + DisplayWidth(word) > columns) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        start = end + 1;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

} // namespace

std::string TopColour(const std::u16string& topId) {
    UInt32 hash = 2166136261u; // FNV-1a over the UTF-16 code units
    for (char16_t unit : topId) {
        hash ^= static_cast<UInt32>(unit & 0xFF);
        hash *= 16777619u;
        hash ^= static_cast<UInt32>(unit >> 8);
        hash *= 16777619u;
    }
    const double hue = static_cast<double>(hash % 360);
    // Three lightness steps tell apart TOPs whose hues happen to lie close.
    const double light = 0.66 + 0.07 * static_cast<double>((hash >> 16) % 3);
    const double sat = 0.55;
    const double c = (1 - std::fabs(2 * light - 1)) * sat;
    const double hp = hue / 60.0;
    const double x = c * (1 - std::fabs(std::fmod(hp, 2.0) - 1));
    double r = 0, g = 0, b = 0;
    if (hp < 1) {
        r = c, g = x;
    } else if (hp < 2) {
        r = x, g = c;
    } else if (hp < 3) {
        g = c, b = x;
    } else if (hp < 4) {
        g = x, b = c;
    } else if (hp < 5) {
        r = x, b = c;
    } else {
        r = c, b = x;
    }
    const double m = light - c / 2;
    char buffer[8];
    auto channel = [m](double v) { return static_cast<int>(std::lround((v + m) * 255)); };
    std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", channel(r), channel(g), channel(b));
    return buffer;
}

std::string RenderPlanSvg(const Model& model, short story, const PanelState* palette,
                          const RenderOptions& options) {
    if (std::string problem; !CheckPlanCoordinates(model, story, &problem))
        return UndrawablePlanSvg(story, problem);
    const Int32 stampLib = FindStampLibIndex(model);
    std::vector<RoomInfo> rooms;
    std::vector<const Element*> walls;
    std::vector<const Element*> stamps;
    Box box;
    for (const API_Guid& guid : model.AllElements()) {
        const Element* e = model.FindAlive(guid);
        if (e == nullptr || e->floor != story) continue;
        if (e->type == API_ZoneID) {
            rooms.push_back({e, RoomTopId(*e), PassesAreaCheck(RoomAreasOf(*e))});
            for (const API_Coord& c : e->polygon)
                box.Add(c);
            box.Add(e->pos);
        } else if (e->type == API_WallID) {
            walls.push_back(e);
            box.Add(e->wallBeg);
            box.Add(e->wallEnd);
        } else if (IsStamp(*e, stampLib)) {
            stamps.push_back(e);
            box.Add(e->begC);
        }
    }

    Frame frame;
    if (box.Empty()) box.Add({0, 0}), box.Add({10, 10});
    frame.box = box;
    const double extent = std::max({box.maxX - box.minX, box.maxY - box.minY, 1.0});
    frame.scale = std::clamp(PlanTargetPx / extent, MinPxPerMetre, MaxPxPerMetre);

    std::vector<StampLayout> layouts;
    double right = frame.X(box.maxX) + Margin;
    double bottom = frame.Y(box.minY) + Margin;
    for (const Element* s : stamps) {
        layouts.push_back(LayOutStamp(*s, frame, palette));
        right = std::max(right, layouts.back().x + layouts.back().width + Margin);
        bottom = std::max(bottom, layouts.back().y + layouts.back().height + Margin);
    }

    // The TOPs of this story in the order their first room appears, for the legend.
    std::vector<std::u16string> tops;
    bool anyWithoutTop = false, anyInconsistent = false, anyWrong = false;
    for (const RoomInfo& r : rooms) {
        if (r.topId && std::find(tops.begin(), tops.end(), *r.topId) == tops.end()) tops.push_back(*r.topId);
        anyWithoutTop |= !r.topId;
        anyInconsistent |= !r.consistent;
    }
    for (const StampLayout& s : layouts)
        anyWrong |= s.wrong;

    // Legend entries: a swatch drawn at a row's top, the text, and whether this story shows the mark at all
    // (an entry for a mark that does not occur is greyed, so every plan explains the same marks).
    struct LegendEntry {
        std::function<std::string(double)> swatch;
        std::string text;
        bool occurs;
    };
    auto square = [](const std::string& attrs) {
        return [attrs](double y) {
            return "<rect x=\"" + Num(Margin) + "\" y=\"" + Num(y + 3) + "\" width=\"26\" height=\"14\" " +
                   attrs + "/>\n";
        };
    };
    std::vector<LegendEntry> legend;
    for (const std::u16string& top : tops)
        legend.push_back(
            {square("fill=\"" + TopColour(top) + "\" stroke=\"#404040\""), "room of " + TopLabel(top), true});
    legend.push_back({[square](double y) {
                          return square("fill=\"" + std::string(NoTopFill) + "\" stroke=\"#404040\"")(y) +
                                 square("fill=\"url(#no-top-hatch)\" stroke=\"none\"")(y);
                      },
                      "hatched: room without TOP ID (its zone stamp has no stApartmentId)", anyWithoutTop});
    legend.push_back(
        {square("fill=\"none\" stroke=\"" + std::string(WrongColour) + "\" stroke-width=\"3\""),
         "red outline: room failing the area check (area0 + area4 ≥ area1 ≥ area2 ≥ area3, ±0.0001)",
         anyInconsistent});
    legend.push_back(
        {square("fill=\"#ffffff\" stroke=\"#202020\""),
         "stamp, its dot the placement point: TOP ID, a line per category, Total; from its own parameters",
         !layouts.empty()});
    if (palette != nullptr)
        legend.push_back({square("fill=\"#ffffff\" stroke=\"" + std::string(WrongColour) +
                                 "\" stroke-width=\"2\" stroke-dasharray=\"5 3\""),
                          "dashed red frame: stamp listed as wrong in the check palette", anyWrong});
    if (options.showLinks)
        legend.push_back({[](double y) {
                              return "<line x1=\"" + Num(Margin) + "\" y1=\"" + Num(y + 10) + "\" x2=\"" +
                                     Num(Margin + 26) + "\" y2=\"" + Num(y + 10) +
                                     "\" stroke=\"#1f4fbf\" stroke-width=\"1\" stroke-dasharray=\"4 3\"/>\n";
                          },
                          "dashed blue line: link from a stamp to one of its rooms", true});

    double width = std::max(right, 560.0);
    for (const LegendEntry& e : legend)
        width = std::max(width, Margin + 34 + TextWidth(e.text, LegendFontPx) + Margin);
    const std::vector<std::string> note =
        Wrap(AreaRoundingNote, static_cast<std::size_t>((width - 2 * Margin) / (LegendFontPx * CharWidthEm)));
    const double legendTop = bottom;
    const double height = legendTop + static_cast<double>(1 + legend.size()) * LegendRowPx +
                          static_cast<double>(note.size()) * (LegendFontPx * 1.3) + Margin;

    std::u16string storyName;
    for (const Story& s : model.stories)
        if (s.index == story) storyName = s.name;

    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Num(width) + "\" height=\"" + Num(height) +
           "\" viewBox=\"0 0 " + Num(width) + " " + Num(height) +
           "\" font-family=\"DejaVu Sans, sans-serif\">\n";
    const std::string title =
        "Story " + std::to_string(story) + (storyName.empty() ? "" : ": " + Utf8(storyName));
    svg += "<title>" + XmlText(title) + "</title>\n";
    svg += "<defs>\n<pattern id=\"no-top-hatch\" patternUnits=\"userSpaceOnUse\" width=\"8\" height=\"8\" "
           "patternTransform=\"rotate(45)\"><line x1=\"0\" y1=\"0\" x2=\"0\" y2=\"8\" stroke=\"#606060\" "
           "stroke-width=\"2\"/></pattern>\n</defs>\n";
    svg += "<rect x=\"0\" y=\"0\" width=\"" + Num(width) + "\" height=\"" + Num(height) +
           "\" fill=\"#ffffff\"/>\n";
    svg += Text(Margin, 26, title, "font-size=\"18\" font-weight=\"bold\"");

    svg += "<g id=\"rooms\">\n";
    for (const RoomInfo& r : rooms) {
        const Element& z = *r.zone;
        std::string cls = "room";
        if (!r.topId) cls += " no-top";
        if (!r.consistent) cls += " inconsistent";
        svg += "<g class=\"" + cls + "\" data-id=\"" + XmlText(z.id) + "\"" +
               (r.topId ? " data-top=\"" + XmlText(*r.topId) + "\"" : std::string()) + ">\n";
        // One path for the outline and its holes; even-odd filling leaves the holes empty.
        std::string path;
        for (const std::vector<API_Coord>& ring : Rings(z)) {
            if (ring.size() < 3) continue;
            for (std::size_t i = 0; i < ring.size(); ++i)
                path += (i == 0 ? "M" : " L") + Num(frame.X(ring[i].x)) + "," + Num(frame.Y(ring[i].y));
            path += " Z ";
        }
        if (!path.empty()) {
            const std::string d = "d=\"" + path + "\" fill-rule=\"evenodd\"";
            svg += "<path " + d + " fill=\"" + (r.topId ? TopColour(*r.topId) : NoTopFill) +
                   "\" stroke=\"#404040\" stroke-width=\"1\"/>\n";
            if (!r.topId) svg += "<path " + d + " fill=\"url(#no-top-hatch)\" stroke=\"none\"/>\n";
            if (!r.consistent)
                svg += "<path class=\"check-failed\" " + d + " fill=\"none\" stroke=\"" + WrongColour +
                       "\" stroke-width=\"3\"/>\n";
        }
        const API_Coord at = LabelPoint(z);
        const double x = frame.X(at.x), y = frame.Y(at.y);
        const std::string font = "text-anchor=\"middle\" font-size=\"" + Num(RoomFontPx) + "\"";
        svg += Text(x, y - RoomFontPx * 0.3, Utf8(z.number),
                    "class=\"room-number\" font-weight=\"bold\" " + font);
        svg += Text(x, y + RoomFontPx * 1.0, Utf8(z.name), "class=\"room-name\" " + font);
        svg += Text(x, y + RoomFontPx * 2.2, r.topId ? TopLabel(*r.topId) : "no TOP ID",
                    "class=\"room-top\" fill=\"#404040\" " + font);
        if (!r.consistent)
            svg += Text(x, y + RoomFontPx * 3.4, "fails the area check",
                        "class=\"room-check\" fill=\"" + std::string(WrongColour) + "\" " + font);
        svg += "</g>\n";
    }
    svg += "</g>\n<g id=\"walls\">\n";
    for (const Element* w : walls) {
        svg += "<line x1=\"" + Num(frame.X(w->wallBeg.x)) + "\" y1=\"" + Num(frame.Y(w->wallBeg.y)) +
               "\" x2=\"" + Num(frame.X(w->wallEnd.x)) + "\" y2=\"" + Num(frame.Y(w->wallEnd.y)) +
               "\" stroke=\"#303030\" "
               "stroke-width=\"" +
               Num(std::max(w->thickness * frame.scale, 1.0)) + "\" stroke-linecap=\"square\"/>\n";
    }
    svg += "</g>\n";
    if (options.showLinks) {
        svg += "<g id=\"links\">\n";
        for (const StampLayout& s : layouts)
            for (const Link& link : s.label->links) {
                const Element* to = model.FindAlive(link.to);
                if (to == nullptr || to->type != API_ZoneID || to->floor != story) continue;
                const API_Coord at = LabelPoint(*to);
                svg += "<line class=\"link\" x1=\"" + Num(s.x) + "\" y1=\"" + Num(s.y) + "\" x2=\"" +
                       Num(frame.X(at.x)) + "\" y2=\"" + Num(frame.Y(at.y)) +
                       "\" stroke=\"#1f4fbf\" stroke-width=\"1\" stroke-dasharray=\"4 3\"/>\n";
            }
        svg += "</g>\n";
    }
    svg += "<g id=\"stamps\">\n";
    for (const StampLayout& s : layouts)
        svg += DrawStampSvg(s);
    svg += "</g>\n";

    // Legend: what each mark means, then the rounding note.
    svg += "<g id=\"legend\" font-size=\"" + Num(LegendFontPx) + "\">\n";
    double y = legendTop;
    svg += Text(Margin, y + 14, "Legend", "font-weight=\"bold\"");
    y += LegendRowPx;
    for (const LegendEntry& e : legend) {
        svg += e.swatch(y);
        svg += Text(Margin + 34, y + 14, e.text, e.occurs ? "" : "fill=\"#808080\"");
        y += LegendRowPx;
    }
    for (const std::string& line : note) {
        y += LegendFontPx * 1.3;
        svg += Text(Margin, y, line, "class=\"rounding-note\"");
    }
    svg += "</g>\n</svg>\n";
    return svg;
}

bool WriteTextFile(const std::string& path, const std::string& text, std::string* error) {
    return WriteFileAtomically(path, text, error);
}

bool RenderPlans(const Model& model, const PanelState* palette, const std::string& outDir,
                 const RenderOptions& options, std::vector<std::string>* files, std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    if (ec) {
        if (error != nullptr) *error = "cannot write " + outDir + ": " + ec.message();
        return false;
    }
    for (const Story& story : model.stories) // no plan is written when one cannot be drawn
        if (!CheckPlanCoordinates(model, story.index, error)) return false;
    for (const Story& story : model.stories) {
        const std::string path =
            (std::filesystem::path(outDir) / ("plan-" + std::to_string(story.index) + ".svg")).string();
        if (!WriteTextFile(path, RenderPlanSvg(model, story.index, palette, options), error)) return false;
        if (files != nullptr) files->push_back(path);
    }
    return true;
}

} // namespace Headless
