// TopicFindings.cpp - the check palette's rows as findings: the rooms and stamps they name, in words.
#include "TopicFindings.hpp"

#include "RoomFacts.hpp"
#include "StampDrawing.hpp"
#include "TextFormat.hpp"

#include <cmath>
#include <cstdio>
#include <unordered_set>

namespace Headless {

namespace {

// The check palette's list of inconsistent rooms (number, name, story, TOP ID a row).
constexpr short PaletteRoomsListItem = 4;

// Gives an area with two decimals, so 12.3 becomes "12.30 m²". An infinite or undefined value is
// put in words, because a bare "inf" or "nan" would mean little to the reader of a finding.
std::string Area(double v) {
    if (!std::isfinite(v)) return "not a number";
    char text[40];
    std::snprintf(text, sizeof text, "%.2f m²", v);
    return text;
}

// The form used inside sentences. The number always stands, and the name follows when the model
// has one: story 2 named Attic gives "story 2 (Attic)". A story the model does not list, or one
// without a name, gives just "story 2".
std::string StoryWords(const Model& model, short story) {
    for (const Story& s : model.stories)
        if (s.index == story && !s.name.empty())
            return "story " + std::to_string(story) + " (" + ToUtf8(s.name) + ")";
    return "story " + std::to_string(story);
}

// The form used as a label: the name alone, so that topics of one story share a label. The
// fallback keeps the label from being empty when the story has no name or is not in the model.
std::string StoryName(const Model& model, short story) {
    for (const Story& s : model.stories)
        if (s.index == story && !s.name.empty()) return ToUtf8(s.name);
    return "Story " + std::to_string(story);
}

// Which step of area0 + area4 >= area1 >= area2 >= area3 the areas break, in words.
std::string WhatDoesNotAddUp(const std::array<double, 5>& a) {
    // Differences up to this tolerance count as rounding: area1 50.00005 against a sum of 50 gives
    // -0.00005, which is above -0.0001 and passes. Each test is written as a negated "greater
    // than", so an area that is not a number also counts as a broken step.
    constexpr double tol = 0.0001;
    std::string out;
    // Several steps can be broken at once; they are joined with "; ".
    auto add = [&](const std::string& s) { out += (out.empty() ? "" : "; ") + s; };
    if (!(a[0] + a[4] - a[1] > -tol))
        add("area1 " + Area(a[1]) + " exceeds area0 + area4 = " + Area(a[0] + a[4]));
    if (!(a[1] - a[2] > -tol)) add("area2 " + Area(a[2]) + " exceeds area1 " + Area(a[1]));
    if (!(a[2] - a[3] > -tol)) add("area3 " + Area(a[3]) + " exceeds area2 " + Area(a[2]));
    // The palette's rows may be older than the model's areas, so a listed room can pass here. It
    // still gets its finding, with this sentence as the reason.
    return out.empty() ? "its areas now pass the check; the palette lists it until the next check" : out;
}

// Accepts a missing palette, so callers can ask for an item without testing for one; null then
// means either no palette or no such item.
const ItemState* PaletteItem(const PanelState* palette, short id) {
    if (palette != nullptr)
        for (const ItemState& item : palette->items)
            if (item.id == id) return &item;
    return nullptr;
}

// The palette's own heading of a list ("Inconsistent rooms"), the text item just above it.
std::string ListHeading(const PanelState* palette, short listId, const char* fallback) {
    // Relies on the layout numbering a list's heading one below the list: list 4 has its heading
    // in item 3. If that item is missing, of another kind or empty, the fallback is used.
    const ItemState* heading = PaletteItem(palette, static_cast<short>(listId - 1));
    return heading != nullptr && heading->kind == "lefttext" && !heading->text.empty() ? ToUtf8(heading->text)
                                                                                       : fallback;
}

Finding RoomFinding(const Model& model, const Element& zone, const std::string& heading) {
    const std::u16string top = RoomTopId(zone).value_or(u"");
    // A room with no TOP ID and one with an empty TOP ID are treated alike from here on: the title
    // leaves it out and no label is made for it.
    const std::array<double, 5> a = RoomAreasOf(zone);
    // The space goes in only between two non-empty parts, so a room with just a number or just a
    // name gets no stray blank.
    const std::string room =
        ToUtf8(zone.number) + (zone.number.empty() || zone.name.empty() ? "" : " ") + ToUtf8(zone.name);
    Finding f;
    f.type = "Error";
    f.title = "Inconsistent room " + room + (top.empty() ? "" : " (" + ToUtf8(top) + ")");
    f.description =
        "Room " + room + (top.empty() ? " without a TOP ID" : " of " + ToUtf8(top)) + " on " +
        StoryWords(model, zone.floor) +
        " fails the area check, which expects area0 + area4 ≥ area1 ≥ area2 ≥ area3: " + WhatDoesNotAddUp(a) +
        ". Its areas: area0 " + Area(a[0]) + ", area1 " + Area(a[1]) + ", area2 " + Area(a[2]) + ", area3 " +
        Area(a[3]) + ", area4 " + Area(a[4]) + ".";
    if (!top.empty()) f.labels.push_back(ToUtf8(top));
    f.labels.push_back(StoryName(model, zone.floor));
    f.labels.push_back(heading);
    f.story = zone.floor;
    f.elements.push_back(zone.guid);
    return f;
}

Finding StampFinding(const Model& model, const Element& stamp, const std::u16string& top,
                     const std::string& heading) {
    Finding f;
    f.type = "Warning";
    f.title = "Wrong Flatcard of " + (top.empty() ? std::string("no TOP") : ToUtf8(top)) + " on " +
              StoryWords(model, stamp.floor);
    // The stamp goes in before its rooms, because the view centres on the first element.
    f.elements.push_back(stamp.guid);
    std::string rooms;
    for (const API_Guid& guid : model.ElementsOfType(API_ZoneID)) {
        const Element* zone = model.FindAlive(guid);
        // The fallback is a control character rather than an empty string, so that rooms without a
        // TOP ID do not match a stamp whose own TOP ID is empty.
        if (zone == nullptr || zone->floor != stamp.floor || RoomTopId(*zone).value_or(u"\x1f") != top)
            continue;
        f.elements.push_back(zone->guid);
        rooms += (rooms.empty() ? "" : ", ") + ToUtf8(zone->number);
    }
    f.description =
        "The Flatcard of " + (top.empty() ? std::string("no TOP") : ToUtf8(top)) + " on " +
        StoryWords(model, stamp.floor) +
        " is listed as wrong: what it shows may not be its rooms' categories and areas until it "
        "is updated (Update Listed or Update All). " +
        (rooms.empty() ? "No room on its story has its TOP ID." : "Its rooms there: " + rooms + ".");
    if (!top.empty()) f.labels.push_back(ToUtf8(top));
    f.labels.push_back(StoryName(model, stamp.floor));
    f.labels.push_back(heading);
    f.story = stamp.floor;
    return f;
}

} // namespace

std::vector<Finding> CheckPaletteFindings(const Model& model, const PanelState* palette) {
    std::vector<Finding> out;
    // Elements already given to a row. Two rows that read the same, such as two rooms with equal
    // number, name, story and TOP ID, thus lead to two different elements instead of the same one
    // twice.
    std::unordered_set<API_Guid> taken;
    const Int32 stampLib = FindStampLibIndex(model);
    // Finds the first living element of the type that fits the row and is not yet taken, and marks
    // it at once. Null means that nothing in the model fits the row any more, and the row then
    // gives no finding.
    auto take = [&](API_ElemTypeID type, auto matches) -> const Element* {
        for (const API_Guid& guid : model.ElementsOfType(type)) {
            const Element* e = model.FindAlive(guid);
            if (e != nullptr && taken.count(guid) == 0 && matches(*e)) {
                taken.insert(guid);
                return e;
            }
        }
        return nullptr;
    };
    if (const ItemState* rooms = PaletteItem(palette, PaletteRoomsListItem)) {
        const std::string heading = ListHeading(palette, PaletteRoomsListItem, "Inconsistent rooms");
        for (const auto& row : rooms->rows) {
            // The match below reads cells 0 to 3, so a shorter row cannot be compared.
            if (row.size() < 4) continue;
            const Element* zone = take(API_ZoneID, [&](const Element& e) {
                // Cells are compared as the palette shows them: the story as decimal text, and
                // "N/A" for a room without a TOP ID. A change to how the palette writes these
                // cells must be followed here, or its rows will match nothing.
                return e.number == row[0] && e.name == row[1] &&
                       FromUtf8(std::to_string(e.floor)) == row[2] && RoomTopId(e).value_or(u"N/A") == row[3];
            });
            if (zone != nullptr) out.push_back(RoomFinding(model, *zone, heading));
        }
    }
    if (const ItemState* stamps = PaletteItem(palette, PaletteStampsListItem)) {
        const std::string heading = ListHeading(palette, PaletteStampsListItem, "Wrong Flatcards");
        for (const auto& row : stamps->rows) {
            if (row.size() < 2) continue;
            const Element* stamp = take(API_LabelID, [&](const Element& e) {
                // The TOP ID is taken from the stamp as drawn from its parameters, since that is
                // what the row is compared with. The test for a stamp comes first, so other labels
                // are not drawn.
                return IsStamp(e, stampLib) && FromUtf8(std::to_string(e.floor)) == row[0] &&
                       DrawStamp(e.params).topId == row[1];
            });
            if (stamp != nullptr) out.push_back(StampFinding(model, *stamp, row[1], heading));
        }
    }
    return out;
}

std::vector<Finding> CollectFindings(const Model& model, const PanelState* palette) {
    // Further checks (an IDS's failing requirements) append their findings here.
    return CheckPaletteFindings(model, palette);
}

} // namespace Headless
