// AreaReport.cpp - draws the report's pages with cairo, its text with Pango and the plans with librsvg.
#include "AreaReport.hpp"

#include "AtomicFile.hpp"

#include <cairo-pdf.h>
#include <cairo.h>
#include <librsvg/rsvg.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace Headless {

namespace {

constexpr double PageWidth = 595.0, PageHeight = 842.0, Margin = 42.0; // A4 in points
// 595 - 2 × 42 leaves 511 points between the margins.
constexpr double ContentWidth = PageWidth - 2 * Margin;

// snprintf cuts a text longer than 47 characters instead of writing past the buffer.
std::string Decimal(double v, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

// Cairo's write callback. The PDF arrives in pieces, in order, so each is appended to the string
// behind closure.
cairo_status_t Collect(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// One page's pen: text set by Pango, from the top down.
class Pen {
public:
    // One layout serves the texts of a page and is released with the pen. The cairo context is
    // only borrowed and must outlive the pen.
    explicit Pen(cairo_t* cr) : cr(cr), layout(pango_cairo_create_layout(cr), g_object_unref) {}

    // Draws text at (x, y) in the width, returns its height.
    double Text(double x, double y, double width, const std::string& text, double size = 9, bool bold = false,
                bool right = false) {
        PangoFontDescription* font = pango_font_description_new();
        pango_font_description_set_family(font, "DejaVu Sans");
        // An absolute size is in units of the drawing surface, here points, so no font map
        // resolution scales it.
        pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
        if (bold) pango_font_description_set_weight(font, PANGO_WEIGHT_BOLD);
        pango_layout_set_font_description(layout.get(), font);
        // The layout keeps its own copy of the description, so this one can be freed at once.
        pango_font_description_free(font);
        pango_layout_set_width(layout.get(), static_cast<int>(width * PANGO_SCALE));
        // Breaks inside a word when the word alone is wider than the column; otherwise a long name
        // would run into the next cell.
        pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
        pango_layout_set_alignment(layout.get(), right ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT);
        pango_layout_set_text(layout.get(), text.c_str(), -1);
        cairo_move_to(cr, x, y);
        pango_cairo_show_layout(cr, layout.get());
        int w = 0, h = 0;
        // Measured after wrapping, in Pango units. Callers add the returned height to y, which is
        // how a text of several lines pushes down what follows.
        pango_layout_get_size(layout.get(), &w, &h);
        return static_cast<double>(h) / PANGO_SCALE;
    }

private:
    cairo_t* cr;
    std::unique_ptr<PangoLayout, decltype(&g_object_unref)> layout;
};

// Ends with the colour set back to black, because the pen draws text in whatever colour the
// context has at the time.
void Rule(cairo_t* cr, double y) {
    cairo_set_source_rgb(cr, 0.6, 0.6, 0.6);
    cairo_set_line_width(cr, 0.5);
    cairo_move_to(cr, Margin, y);
    cairo_line_to(cr, PageWidth - Margin, y);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
}

// The unit mix of the building as bars, one group by room count and one by area band.
double MixChart(cairo_t* cr, Pen& pen, double y, const UnitMix& mix) {
    // Draws one titled group from top down and returns the height it took, so the second group can
    // start below the first. Counts are read by the index of the label, so there must be one for
    // each label.
    const auto draw = [&](double top, const std::string& title, const std::vector<std::string>& labels,
                          const std::vector<int>& counts) {
        double h = pen.Text(Margin, top, ContentWidth, title, 10, true) + 4;
        // At least 1, so a building without units draws bars of no width instead of dividing by
        // zero. The same holds for the divisor of the percentages below.
        const int most = std::max(1, *std::max_element(counts.begin(), counts.end()));
        const int all = std::max(1, mix.units.count(BuildingStory) ? mix.units.at(BuildingStory) : 0);
        for (std::size_t i = 0; i < labels.size(); ++i) {
            const double row = top + h + static_cast<double>(i) * 16;
            pen.Text(Margin, row, 130, labels[i], 8.5);
            // The longest bar gets 511 - 230 = 281 points and the others their share of it: a
            // count of 3 where the most is 6 gets 140.5. With 140 before the figures and 90 for
            // them, the longest row fills the 511 exactly.
            const double bar = (ContentWidth - 230) * counts[i] / most;
            cairo_set_source_rgb(cr, 0.36, 0.55, 0.75);
            cairo_rectangle(cr, Margin + 135, row + 1, bar, 11);
            cairo_fill(cr);
            cairo_set_source_rgb(cr, 0, 0, 0);
            pen.Text(Margin + 140 + bar, row, 90,
                     std::to_string(counts[i]) + " (" + Decimal(100.0 * counts[i] / all, 0) + " %)", 8.5);
        }
        return h + static_cast<double>(labels.size()) * 16 + 10;
    };
    // Stands in for the counts when the mix has no entry for the whole building.
    const std::vector<int> none(6, 0);
    const auto rooms = mix.byRooms.count(BuildingStory) ? mix.byRooms.at(BuildingStory) : none;
    const auto areas = mix.byArea.count(BuildingStory) ? mix.byArea.at(BuildingStory) : none;
    y += draw(y, "Units by number of rooms", mix.roomCounts, rooms);
    return y + draw(y, "Units by area", mix.areaBands, areas);
}

void Cover(cairo_t* cr, const AreaBook& book, const std::vector<AreaUnit>& units) {
    Pen pen(cr);
    double y = Margin;
    y += pen.Text(Margin, y, ContentWidth, "Areas of " + book.project, 18, true) + 6;
    y += pen.Text(Margin, y, ContentWidth,
                  std::to_string(units.size()) + " units, " + std::to_string(book.rooms.size()) + " rooms", 10) + 10;
    Rule(cr, y);
    y += 8;
    // Every room of the book, whether or not it belongs to a unit; the building's sums are taken
    // over these.
    std::vector<const AreaRoom*> all;
    for (const AreaRoom& r : book.rooms)
        all.push_back(&r);
    for (const AreaProfile& p : book.profiles) {
        // Adds up the units' own totals, each computed as on its page, rather than summing all
        // their rooms in one go.
        double unitsTotal = 0;
        for (const AreaUnit& u : units)
            unitsTotal += SumRooms(p, u.rooms).total_m2;
        const AreaSums building = SumRooms(p, all);
        y += pen.Text(Margin, y, ContentWidth, p.title, 11, true) + 2;
        y += pen.Text(Margin, y, ContentWidth, p.edition + "; rounding: " + p.RoundingText(), 8) + 3;
        std::string line = p.totalTitle + " of all units: " + Decimal(RoundArea(unitsTotal, p.decimals, p.mode), p.decimals) +
                           " m²";
        for (const AreaFigureKind& f : p.figures)
            if (f.listing == Listing::Apart) line += "; " + f.title + ": " + Decimal(building.byFigure.at(f.key), p.decimals) + " m²";
        y += pen.Text(Margin, y, ContentWidth, line, 9.5) + 2;
        if (p.figures.size() > 2) {
            std::string groups;
            // Each figure of the profile needs an entry in byFigure, even a zero one: at() throws
            // for a missing key.
            for (const AreaFigureKind& f : p.figures)
                groups += (groups.empty() ? "" : "; ") + f.key + " " + Decimal(building.byFigure.at(f.key), p.decimals);
            y += pen.Text(Margin, y, ContentWidth, "Building, all rooms (m²): " + groups + "; total " +
                          Decimal(building.total_m2, p.decimals), 8.5) + 2;
        }
        y += 8;
    }
    Rule(cr, y);
    y += 10;
    // The mix is reckoned by the first profile alone, so the order of the profiles decides which
    // areas the bands use.
    if (!book.profiles.empty()) {
        y += pen.Text(Margin, y, ContentWidth, "Unit mix (rooms: living rooms and bedrooms; areas by " +
                      book.profiles[0].title + ")", 8.5) + 6;
        MixChart(cr, pen, y, MixOf(book.profiles[0], units));
    }
}

// An empty or unreadable SVG draws nothing and is no error of the report. The caller moves down by
// the full plan height in either case, so the space then stays blank.
void Plan(cairo_t* cr, const std::string& svg, double y, double height) {
    if (svg.empty()) return;
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
    if (handle == nullptr) {
        g_clear_error(&error);
        return;
    }
    // librsvg scales the drawing to fit this rectangle and keeps its proportions.
    const RsvgRectangle viewport = {Margin, y, ContentWidth, height};
    if (!rsvg_handle_render_document(handle, cr, &viewport, &error)) g_clear_error(&error);
    g_object_unref(handle);
}

double RoomTable(cairo_t* cr, Pen& pen, double y, const AreaBook& book, const AreaUnit& unit) {
    const double numW = 52, nameW = 120, areaW = 52, heightW = 40;
    // The fixed columns take 264 of the 511 points and the profiles share the other 247: two of
    // them get 123.5 each. Counting at least one profile avoids a division by zero when none is
    // chosen.
    const double profW = (ContentWidth - numW - nameW - areaW - heightW) / std::max<std::size_t>(1, book.profiles.size());
    double x = Margin;
    // Sets one heading and moves x to the next column; the text is 4 points narrower than its
    // column, which keeps neighbours apart. y must stay put until the last heading is drawn.
    auto header = [&](double w, const std::string& t, bool right = false) {
        const double h = pen.Text(x, y, w - 4, t, 7.5, true, right);
        x += w;
        return h;
    };
    double h = 0;
    h = std::max(h, header(numW, "Number"));
    h = std::max(h, header(nameW, "Name, category"));
    h = std::max(h, header(areaW, "area1 m²", true));
    h = std::max(h, header(heightW, "height m", true));
    for (const AreaProfile& p : book.profiles)
        h = std::max(h, header(profW, p.title + " m²", true));
    y += h + 2;
    Rule(cr, y);
    y += 2;
    std::size_t shown = 0;
    for (const AreaRoom* r : unit.rooms) {
        x = Margin;
        // The row is as high as its tallest cell plus 1.5, and at least 11 points. It is known
        // only once the last cell is set, so y moves after the cells.
        double rowHeight = 11;
        auto cell = [&](double w, const std::string& t, bool right = false) {
            rowHeight = std::max(rowHeight, pen.Text(x, y, w - 4, t, 7.5, false, right) + 1.5);
            x += w;
        };
        cell(numW, r->number);
        cell(nameW, r->name + (r->categoryCode.empty() ? "" : " (" + r->categoryCode + ")"));
        cell(areaW, Decimal(r->areas[1], 2), true);
        // A room without a height is counted as of full height, hence the word in place of a
        // number.
        cell(heightW, r->height_m ? Decimal(*r->height_m, 2) : "full", true);
        for (const AreaProfile& p : book.profiles) {
            // A room listed apart with 7 m² at weight 0.5 reads "apart 3.50 (×0.50)" at two
            // decimals; a weight of 1 is not written.
            const RoomFigure f = FigureOfRoom(p, *r);
            const std::string what = f.Listed() == Listing::NotCounted ? "not counted"
                                     : (f.Listed() == Listing::Apart ? "apart " : "") +
                                           Decimal(f.weighted_m2, p.decimals) + (f.weight != 1 ? " (×" + Decimal(f.weight, 2) + ")" : "");
            cell(profW, what, true);
        }
        y += rowHeight;
        // Tested after a row is drawn: below 842 - 250 = 592 points the table stops if rooms
        // remain. With 40 rooms and the limit passed after the 30th, the note says 10 more. The
        // counter must stay the first operand so that it rises on every row.
        if (++shown < unit.rooms.size() && y > PageHeight - 250) {
            // A unit of very many rooms: the page keeps room for its figures; the workbook lists them all.
            pen.Text(Margin, y, ContentWidth,
                     "… and " + std::to_string(unit.rooms.size() - shown) + " rooms more: see the workbook", 7.5);
            return y + 11;
        }
    }
    return y;
}

void UnitPage(cairo_t* cr, const AreaBook& book, const AreaUnit& unit, const UnitPlan& planOf) {
    Pen pen(cr);
    double y = Margin;
    std::string storeys;
    for (short s : unit.stories)
        storeys += (storeys.empty() ? "" : ", ") + std::to_string(s);
    // Taken from the rooms that stand on the main storey; it stays empty, and its brackets are
    // left out, when they carry no name.
    std::string storyName;
    for (const AreaRoom* r : unit.rooms)
        if (r->story == unit.mainStory) storyName = r->storyName;
    y += pen.Text(Margin, y, ContentWidth, unit.top, 16, true) + 2;
    y += pen.Text(Margin, y, ContentWidth,
                  "Storey " + std::to_string(unit.mainStory) + (storyName.empty() ? "" : " (" + storyName + ")") +
                      (unit.stories.size() > 1 ? "; rooms on storeys " + storeys : "") + "; " +
                      std::to_string(unit.rooms.size()) + " rooms",
                  9) + 6;
    // The plan gives way to the table of a unit of many rooms.
    const double planHeight = std::max(170.0, 300.0 - 12.0 * std::max(0.0, double(unit.rooms.size()) - 12));
    // Up to 12 rooms the plan is 300 points high, then 12 less per room: 204 for 20 rooms, and the
    // floor of 170 from 23 on. Without a plan function an empty text is passed, which draws
    // nothing.
    Plan(cr, planOf ? planOf(unit) : std::string(), y, planHeight);
    y += planHeight + 8;
    y = RoomTable(cr, pen, y, book, unit) + 6;
    Rule(cr, y);
    y += 6;
    for (const AreaProfile& p : book.profiles) {
        const AreaSums sums = SumRooms(p, unit.rooms);
        std::string line = p.title + ": " + p.totalTitle + " " + Decimal(sums.total_m2, p.decimals) + " m²";
        // A figure listed apart is named only when the unit has some of it.
        for (const AreaFigureKind& f : p.figures)
            if (f.listing == Listing::Apart && sums.byFigure.at(f.key) != 0)
                line += "; " + f.title + " " + Decimal(sums.byFigure.at(f.key), p.decimals) + " m²";
        y += pen.Text(Margin, y, ContentWidth, line, 9.5, true) + 1;
        std::string rules;
        // Classes are told apart by address, so a rule shared by many rooms is printed once, in
        // the order the rooms first use it. A room without a class adds none.
        std::vector<const AreaClass*> seen;
        for (const AreaRoom* r : unit.rooms) {
            const AreaClass* c = FigureOfRoom(p, *r).areaClass;
            if (c == nullptr || std::find(seen.begin(), seen.end(), c) != seen.end()) continue;
            seen.push_back(c);
            rules += (rules.empty() ? "" : " ") + c->title + ": " + c->rule + ".";
        }
        y += pen.Text(Margin, y, ContentWidth, p.edition + ". Rounding: " + p.RoundingText() + ". " + rules, 7) + 6;
        // Tested after a profile's lines are set: once y is past 800, the profiles that follow are
        // left off this page.
        if (y > PageHeight - Margin) break;
    }
}

} // namespace

// Draws the whole PDF into memory first and goes on to the file only when drawing succeeded, so a
// failed drawing leaves the path untouched. problem must not be null, as a failure writes to it.
bool WriteAreaReport(const std::string& path, const AreaBook& book, const UnitPlan& planOf, std::string* problem) {
    std::string bytes;
    // The surface writes into bytes until it is finished, so bytes has to outlive it.
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(Collect, &bytes, PageWidth, PageHeight);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, ("Areas of " + book.project).c_str());
    cairo_t* cr = cairo_create(surface);
    const std::vector<AreaUnit> units = UnitsOf(book.rooms);
    Cover(cr, book, units);
    // Closes the cover; every unit's page is closed the same way after it is drawn, so none shares
    // a sheet with the next.
    cairo_show_page(cr);
    for (const AreaUnit& unit : units) {
        UnitPage(cr, book, unit, planOf);
        cairo_show_page(cr);
    }
    // The order matters: the context's status is read before the context goes, and finishing the
    // surface writes the end of the PDF. Only then are bytes complete and the surface's own status
    // final, and that is read before the surface goes too.
    const cairo_status_t drawn = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    const cairo_status_t finished = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    // Pango keeps its fonts for the life of the process; a report is drawn now and then, so they are let go
    // once it is done (and found again for the next one).
    pango_cairo_font_map_set_default(nullptr);
    // The context's error is named first, as it arose before the one from finishing.
    if (drawn != CAIRO_STATUS_SUCCESS || finished != CAIRO_STATUS_SUCCESS) {
        *problem = "cannot write " + path + ": " +
                   cairo_status_to_string(drawn != CAIRO_STATUS_SUCCESS ? drawn : finished);
        return false;
    }
    return WriteFileAtomically(path, bytes, problem);
}

} // namespace Headless

// Fontconfig's configuration, made once a process first sets text, is never freed (its own FcFini asserts
// while cairo still holds fonts); the leak checker of a sanitizer build is told it is the library's, not
// ours. The BCF snapshots say the same: both are weak, so a program with both links one of them.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions();
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() {
    // One suppression: leaks whose call stack passes through a module matching this name are not
    // reported.
    return "leak:libfontconfig.so\n";
}
