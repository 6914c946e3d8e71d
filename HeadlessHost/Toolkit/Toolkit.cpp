// Toolkit.cpp - the headless dialog toolkit: builds panels from resources, plays the user's actions on
// them, calls the add-on's observers, and shows palettes in the transcript.
#include "Toolkit.hpp"

#include "DG.hpp"
#include "TextFormat.hpp"

#include <algorithm>

namespace Headless {

namespace {

// Compares addresses only and does not use the observer itself. The notify functions rely on this
// to ask about an observer that an earlier handler may have detached.
bool Contains(const std::vector<DG::PanelObserver*>& list, DG::PanelObserver* observer) {
    return std::find(list.begin(), list.end(), observer) != list.end();
}

bool Contains(const std::vector<DG::CompoundItemObserver*>& list, DG::CompoundItemObserver* observer) {
    return std::find(list.begin(), list.end(), observer) != list.end();
}

// Returns false so that a failing action can report and leave in one statement. The error pointer
// may be null when the caller does not want the words.
bool Fail(std::string* error, const std::string& problem) {
    if (error != nullptr) *error = problem;
    return false;
}

// Names the panel by its resource id, which stays the same from run to run of a script, and not by
// the id given when it was built.
std::string Name(const PanelState& panel) {
    return std::string(panel.palette ? "palette " : "dialog ") + std::to_string(panel.resId);
}

// The list box's header texts joined, as a reader sees the columns.
std::string Headers(const ItemState& list) {
    std::string text;
    for (std::size_t k = 0; k < list.tabs.size(); ++k)
        text += (k == 0 ? "" : " | ") + ToUtf8(list.tabs[k].header);
    return text;
}

std::string Row(const std::vector<std::u16string>& cells) {
    std::string text;
    for (std::size_t k = 0; k < cells.size(); ++k)
        text += (k == 0 ? "" : " | ") + ToUtf8(cells[k]);
    return text;
}

// The lists with their rows: what a "palette" event shows of the panel.
std::string Summary(const PanelState& panel) {
    // The first line gives the panel, its title and whether it is shown; each list box then adds
    // its headers, row count and rows. Other items are left out, as a palette event is about what
    // the lists show.
    std::string text =
        Name(panel) + " \"" + ToUtf8(panel.title) + "\" " + (panel.visible ? "shown" : "hidden");
    if (!panel.itemsEnabled) text += ", items disabled";
    for (const ItemState& item : panel.items) {
        if (item.kind != "listbox") continue;
        text += "\n  list " + std::to_string(item.id) + " [" + Headers(item) +
                "]: " + std::to_string(item.rows.size()) + (item.rows.size() == 1 ? " row" : " rows");
        // Rows are numbered from 1 as in the toolkit's own selection, so a selected value of 1
        // puts the star at the first row.
        for (std::size_t r = 0; r < item.rows.size(); ++r)
            text += "\n    " + std::string(item.selected == static_cast<short>(r + 1) ? "*" : " ") +
                    std::to_string(r + 1) + ": " + Row(item.rows[r]);
    }
    return text;
}

} // namespace

// The pointer leads into the panel's item vector and holds only while no items are added or
// removed. An unknown id gives null.
ItemState* PanelState::Item(short itemId) {
    for (ItemState& item : items)
        if (item.id == itemId) return &item;
    return nullptr;
}

// Null for an id that was never given or whose panel has been destroyed. Code that calls observers
// uses this to learn whether the panel outlived the call.
PanelState* Toolkit::Find(short panelId) {
    auto it = panels.find(panelId);
    return it == panels.end() ? nullptr : it->second.get();
}

// Modal dialogs are passed over even if their GUID is the same.
PanelState* Toolkit::FindPalette(const API_Guid& guid) {
    for (auto& [id, panel] : panels)
        if (panel->palette && panel->guid == guid) return panel.get();
    return nullptr;
}

void Toolkit::Emit(const std::string& kind, const std::string& text, const Json& data) const {
    // Events are dropped when no receiver is set, so the toolkit also works without a transcript.
    if (emit) emit(kind, text, data);
}

// The pointers are borrowed; the map still owns the panels, and a pointer is dead once its panel
// is destroyed.
std::vector<PanelState*> Toolkit::Panels() {
    std::vector<PanelState*> result;
    for (auto& [id, panel] : panels)
        result.push_back(panel.get());
    return result;
}

short Toolkit::Build(DG::Panel* owner, GSResModule module, short resId, bool modal, const API_Guid& guid) {
    // Stands in while no resource file is set: every lookup then misses and is reported like any
    // unknown id.
    static const ResourceFile none;
    const auto& dialogs = (resources != nullptr ? *resources : none).dialogs;
    auto it = dialogs.find(resId);
    std::string kind = modal ? "dialog" : "palette";
    if (module != OwnResModule || it == dialogs.end()) {
        // A missing resource is told in the transcript, and the caller gets 0 for "no panel".
        Emit("info", kind + " " + std::to_string(resId) + " is not in the add-on's resources",
             {{"id", resId}, {"kind", kind}});
        return 0;
    }
    const DialogResource& res = it->second;
    // A palette resource makes no modal dialog and a dialog resource no palette: the toolkit treats the two
    // differently and so must the add-on.
    if (res.palette == modal) {
        // Reached when both flags are equal: a palette resource asked for as modal has true on
        // both sides, a dialog resource asked for as a palette has false on both.
        Emit("info",
             "resource " + std::to_string(resId) + " is a " + (res.palette ? "palette" : "dialog") +
                 ", not a " + kind,
             {{"id", resId}, {"kind", kind}});
        return 0;
    }
    // Ids are shorts and are not given out again after a panel is destroyed, so an old id cannot
    // lead to a newer panel. The last one given is 32766; after that no panel is built, which
    // keeps the counter from overflowing.
    if (nextId == 0x7FFF) return 0;
    auto panel = std::make_unique<PanelState>();
    panel->id = nextId++;
    panel->resId = resId;
    panel->palette = res.palette;
    panel->modal = modal;
    panel->title = res.title;
    panel->width = res.width;
    panel->height = res.height;
    panel->guid = guid;
    panel->owner = owner;
    // Only the layout and the text come from the resource. Columns, rows and selection are not
    // part of it and are left at their defaults.
    for (const DialogItemResource& r : res.items) {
        ItemState item;
        item.id = r.id;
        item.kind = r.kind;
        item.x = r.x;
        item.y = r.y;
        item.width = r.width;
        item.height = r.height;
        item.text = r.text;
        panel->items.push_back(std::move(item));
    }
    // Read before the move, which leaves the local pointer empty.
    short id = panel->id;
    panels[id] = std::move(panel);
    return id;
}

void Toolkit::Destroy(short panelId) {
    auto it = panels.find(panelId);
    if (it == panels.end()) return;
    PanelState& panel = *it->second;
    // A palette that was on screen gets a last event showing it hidden, so the transcript does not
    // end with it still open. This must come before the erasing below, since it describes the
    // panel.
    if (panel.palette && panel.visible) {
        panel.visible = false;
        EmitPalette(panel);
    }
    ForgetAttachments(panel);
    // Erased after the event above, because emitting it stores the panel's rows here again.
    shownRows.erase(panelId);
    panels.erase(it);
}

void Toolkit::DestroyAll() {
    // Clears everything without a closing event for palettes still shown, unlike Destroy.
    // Attachments are undone first, while the panels still exist.
    for (auto& [id, panel] : panels)
        ForgetAttachments(*panel);
    panels.clear();
    shownRows.clear();
}

// One entry for each list box, in the order of the items, so two pictures of the same panel can be
// compared directly.
Toolkit::ListRows Toolkit::RowsOf(const PanelState& panel) {
    ListRows rows;
    for (const ItemState& item : panel.items)
        if (item.kind == "listbox") rows.push_back(item.rows);
    return rows;
}

// Sends the event and remembers the rows it showed. Every palette event should go through here, or
// Flush would compare with an outdated picture and repeat or miss a change.
void Toolkit::EmitPalette(PanelState& panel) {
    panel.rowsChanged = false;
    shownRows[panel.id] = RowsOf(panel);
    Emit("palette", Summary(panel), Describe(panel));
}

void Toolkit::Flush() {
    for (auto& [id, panel] : panels) {
        // Cheap first test: panels whose rows nobody touched are not compared at all.
        if (!panel->rowsChanged) continue;
        panel->rowsChanged = false;
        // A modal dialog's rows are shown with the dialog. A refill that ends where the last event left the
        // rows (or, before any event, with empty lists) changed nothing a user could see.
        if (!panel->palette) continue;
        ListRows rows = RowsOf(*panel);
        auto shown = shownRows.find(id);
        // A list cleared and refilled with the same rows equals the remembered picture and sends
        // nothing. With no earlier event, a palette counts as unchanged only while all its lists
        // are empty.
        bool same = shown == shownRows.end()
                        ? std::all_of(rows.begin(), rows.end(), [](const auto& list) { return list.empty(); })
                        : shown->second == rows;
        if (!same) EmitPalette(*panel);
    }
}

// Observers are called from copies of the lists, and each is asked only while it is still attached: an
// observer may detach itself, or others, from inside its handler.
void Toolkit::NotifyOpened(PanelState& panel) {
    // The id is copied because a handler may destroy the panel, after which the reference must not
    // be used; the loop looks the panel up again each round.
    short id = panel.id;
    // Set before the observers run, so that a handler already finds the panel marked as open.
    panel.opened = true;
    std::vector<DG::PanelObserver*> observers = panel.panelObservers;
    for (DG::PanelObserver* observer : observers) {
        PanelState* now = Find(id);
        if (now == nullptr) return;
        if (Contains(now->panelObservers, observer)) observer->PanelOpened(DG::PanelOpenEvent(now->owner));
    }
}

// Only passes on the amounts by which the size changed; Resize has stored the new size before
// calling this, so handlers can already read it.
void Toolkit::NotifyResized(PanelState& panel, short dh, short dv) {
    short id = panel.id;
    std::vector<DG::PanelObserver*> observers = panel.panelObservers;
    for (DG::PanelObserver* observer : observers) {
        PanelState* now = Find(id);
        if (now == nullptr) return;
        if (Contains(now->panelObservers, observer))
            observer->PanelResized(DG::PanelResizeEvent(now->owner, dh, dv));
    }
}

bool Toolkit::NotifyCloseRequested(PanelState& panel, bool accepted) {
    short id = panel.id;
    // Stays true when no observer objects, or none is attached. All observers write to the same
    // flag, so the last one to set it decides.
    bool accept = true;
    std::vector<DG::PanelObserver*> observers = panel.panelObservers;
    for (DG::PanelObserver* observer : observers) {
        PanelState* now = Find(id);
        // The panel went away during a handler, so there is nothing left to refuse. CloseBox looks
        // it up again and then finds nothing to hide.
        if (now == nullptr) return true;
        if (Contains(now->panelObservers, observer))
            observer->PanelCloseRequested(DG::PanelCloseRequestEvent(now->owner, accepted), &accept);
    }
    return accept;
}

// Looks the panel up by id each time, so the answer is simply false once the panel is gone.
bool Toolkit::IsAttached(short panelId, DG::CompoundItemObserver* observer) {
    PanelState* panel = Find(panelId);
    return panel != nullptr && Contains(panel->itemObservers, observer);
}

// An observer may close the panel or detach others while it handles the event: each is called only while
// it is still attached to a panel that still exists.
template <class Call>
void Toolkit::ForEachAttachedObserver(short panelId, Call call) {
    PanelState* panel = Find(panelId);
    if (panel == nullptr) return;
    // A copy, because a handler that attaches or detaches would otherwise change the list during
    // the loop. Observers attached meanwhile are not called for this event.
    const std::vector<DG::CompoundItemObserver*> observers = panel->itemObservers;
    for (DG::CompoundItemObserver* observer : observers) {
        if (Find(panelId) == nullptr) return;
        if (IsAttached(panelId, observer)) call(observer);
    }
}

void Toolkit::NotifyButtonClicked(PanelState& panel, short itemId) {
    ItemState* item = panel.Item(itemId);
    if (item == nullptr) return;
    // The event names the add-on's own item object; an item the add-on made no object for gets one for the
    // length of the event.
    std::unique_ptr<DG::Button> stand_in;
    // The first object the add-on made for the item is named as the source.
    DG::Item* source = item->objects.empty() ? nullptr : item->objects.front();
    if (source == nullptr) {
        stand_in = std::make_unique<DG::Button>(*panel.owner, itemId);
        source = stand_in.get();
    }
    ForEachAttachedObserver(panel.id, [&](DG::CompoundItemObserver* observer) {
        // All kinds of item observers share one list, so those that do not handle buttons are
        // passed over here.
        if (auto* buttons = dynamic_cast<DG::ButtonItemObserver*>(observer))
            buttons->ButtonClicked(DG::ButtonClickEvent(source));
    });
}

void Toolkit::NotifyListClicked(PanelState& panel, short itemId, bool selectionChanged) {
    ItemState* item = panel.Item(itemId);
    if (item == nullptr) return;
    std::unique_ptr<DG::ListBox> stand_in;
    DG::ListBox* source = nullptr;
    // The event needs a list box object, so the item's objects are searched for one. If none fits,
    // source ends as null and the temporary object below is used.
    for (DG::Item* object : item->objects)
        if ((source = dynamic_cast<DG::ListBox*>(object)) != nullptr) break;
    if (source == nullptr) {
        stand_in = std::make_unique<DG::ListBox>(*panel.owner, itemId);
        source = stand_in.get();
    }
    ForEachAttachedObserver(panel.id, [&](DG::CompoundItemObserver* observer) {
        // A click on the row already selected sends ListBoxClicked alone; when the selection
        // moved, ListBoxSelectionChanged follows it to the same observer.
        if (auto* lists = dynamic_cast<DG::ListBoxObserver*>(observer)) {
            lists->ListBoxClicked(DG::ListBoxSelectionEvent(source));
            if (selectionChanged && IsAttached(panel.id, observer))
                lists->ListBoxSelectionChanged(DG::ListBoxSelectionEvent(source));
        }
    });
}

// ---- The user's actions on palettes ---------------------------------------------------------------------

namespace {

// The checks every user action on a palette shares: a user can only reach a palette that is on screen and
// takes events.
PanelState* Reachable(Toolkit& toolkit, short panelId, std::string* error) {
    PanelState* panel = toolkit.Find(panelId);
    if (panel == nullptr) {
        Fail(error, "no panel " + std::to_string(panelId));
        return nullptr;
    }
    // Each failed test fills in the error and returns null, so callers only have to pass the
    // failure on.
    if (!panel->visible) {
        Fail(error, Name(*panel) + " is not shown");
        return nullptr;
    }
    // Applies to palettes only; a modal dialog does not need to have begun event processing.
    if (panel->palette && !panel->eventProcessing) {
        Fail(error, Name(*panel) + " takes no events (its event processing has not begun)");
        return nullptr;
    }
    return panel;
}

} // namespace

bool Toolkit::ClickButton(short panelId, short itemId, std::string* error) {
    PanelState* panel = Reachable(*this, panelId, error);
    if (panel == nullptr) return false;
    ItemState* item = panel->Item(itemId);
    // An item with this id but of another kind is refused too, so a script cannot click a text or
    // a list.
    if (item == nullptr || item->kind != "button")
        return Fail(error, Name(*panel) + " has no button " + std::to_string(itemId));
    // Either switch blocks the click: the one for all the panel's items or the item's own.
    if (!panel->itemsEnabled || !item->enabled)
        return Fail(error, "button " + std::to_string(itemId) + " of " + Name(*panel) + " is disabled");
    NotifyButtonClicked(*panel, itemId);
    // Comes after the handlers, so that however often they refill a list, the transcript gets one
    // event with the final rows.
    Flush();
    return true;
}

bool Toolkit::Resize(short panelId, short dh, short dv, std::string* error) {
    PanelState* panel = Reachable(*this, panelId, error);
    if (panel == nullptr) return false;
    // Calculated as int so that the sum cannot overflow a short: 30000 + 5000 gives 35000, which
    // is above 32767 and is refused. Past the test both values fit the casts below.
    int width = panel->width + dh;
    int height = panel->height + dv;
    if (width < 0 || height < 0 || width > 0x7FFF || height > 0x7FFF)
        return Fail(error,
                    Name(*panel) + " cannot be " + std::to_string(width) + " x " + std::to_string(height));
    panel->width = static_cast<short>(width);
    panel->height = static_cast<short>(height);
    NotifyResized(*panel, dh, dv);
    Flush();
    return true;
}

bool Toolkit::CloseBox(short panelId, std::string* error) {
    PanelState* panel = Reachable(*this, panelId, error);
    if (panel == nullptr) return false;
    // Kept because a handler may destroy the panel, which would leave the pointer dangling.
    short id = panel->id;
    // The close box is no acceptance: the request arrives as a cancelling one.
    bool accept = NotifyCloseRequested(*panel, false);
    panel = Find(id);
    // Hidden only if the panel still exists, the observers agreed and no handler has hidden it
    // already; the last test avoids a second event. A refusal still returns true, since the click
    // itself was carried out.
    if (panel != nullptr && accept && panel->visible) {
        panel->visible = false;
        EmitPalette(*panel);
    }
    Flush();
    return true;
}

bool Toolkit::SelectRow(short panelId, short itemId, short row, std::string* error) {
    PanelState* panel = Reachable(*this, panelId, error);
    if (panel == nullptr) return false;
    ItemState* item = panel->Item(itemId);
    if (item == nullptr || item->kind != "listbox")
        return Fail(error, Name(*panel) + " has no list " + std::to_string(itemId));
    if (!panel->itemsEnabled || !item->enabled)
        return Fail(error, "list " + std::to_string(itemId) + " of " + Name(*panel) + " is disabled");
    // Rows count from 1. The test for less than 1 comes first, so a negative row is never
    // converted to a huge unsigned number.
    if (row < 1 || static_cast<std::size_t>(row) > item->rows.size())
        return Fail(error, "list " + std::to_string(itemId) + " of " + Name(*panel) + " has no row " +
                               std::to_string(row) + " (it has " + std::to_string(item->rows.size()) + ")");
    // Compared before the new row is stored, as afterwards the two would always be equal. Storing
    // it before the notification lets handlers read the new selection.
    bool changed = item->selected != row;
    item->selected = row;
    NotifyListClicked(*panel, itemId, changed);
    Flush();
    return true;
}

// ---- Pictures of a panel --------------------------------------------------------------------------------

Json ListRowsJson(const std::vector<std::vector<std::u16string>>& rows) {
    // An array of rows, each an array of cell texts. Empty cells are kept, so a cell's place still
    // tells its column.
    Json out = Json::array();
    for (const auto& row : rows) {
        Json cells = Json::array();
        for (const std::u16string& cell : row)
            cells.push_back(ToUtf8(cell));
        out.push_back(std::move(cells));
    }
    return out;
}

Json Toolkit::Describe(const PanelState& panel) const {
    Json items = Json::array();
    for (const ItemState& item : panel.items) {
        Json j = {{"id", item.id},
                            {"kind", item.kind},
                            {"x", item.x},
                            {"y", item.y},
                            {"width", item.width},
                            {"height", item.height},
                            {"text", ToUtf8(item.text)},
                            {"enabled", item.enabled}};
        // Only list boxes have these three keys, so a reader must look at "kind" before using
        // them.
        if (item.kind == "listbox") {
            Json tabs = Json::array();
            for (const TabField& t : item.tabs)
                tabs.push_back({{"begin", t.begin},
                                {"end", t.end},
                                {"justification", t.justification},
                                {"truncation", t.truncation},
                                {"separator", t.separator},
                                {"status", t.status},
                                {"header", ToUtf8(t.header)},
                                {"headerSize", t.headerSize}});
            j["tabs"] = std::move(tabs);
            j["rows"] = ListRowsJson(item.rows);
            j["selected"] = item.selected;
        }
        items.push_back(std::move(j));
    }
    // "id" is the resource id, while "panel" is the id given when the panel was built, the one
    // user actions such as ClickButton take.
    return {{"id", panel.resId},
            {"panel", panel.id},
            {"kind", panel.palette ? "palette" : "dialog"},
            {"title", ToUtf8(panel.title)},
            {"visible", panel.visible},
            {"width", panel.width},
            {"height", panel.height},
            {"itemsEnabled", panel.itemsEnabled},
            {"guid", ToUtf8(APIGuidToString(panel.guid).ToStd())},
            {"items", std::move(items)}};
}

// The full picture for a person: unlike Summary it shows every item with its place, size and text,
// and for lists the columns as well as the rows.
std::string Toolkit::Render(const PanelState& panel) const {
    std::string text = Name(panel) + " \"" + ToUtf8(panel.title) + "\" " + std::to_string(panel.width) +
                       " x " + std::to_string(panel.height) + (panel.visible ? ", shown" : ", hidden");
    if (!panel.itemsEnabled) text += ", items disabled";
    for (const ItemState& item : panel.items) {
        text += "\n  " + item.kind + " " + std::to_string(item.id) + " at " + std::to_string(item.x) + "," +
                std::to_string(item.y) + " " + std::to_string(item.width) + " x " +
                std::to_string(item.height);
        if (!item.text.empty()) text += " \"" + ToUtf8(item.text) + "\"";
        if (!item.enabled) text += " (disabled)";
        // What follows, the columns and rows, exists for lists only.
        if (item.kind != "listbox") continue;
        for (std::size_t k = 0; k < item.tabs.size(); ++k) {
            const TabField& t = item.tabs[k];
            // Columns are numbered from 1 like the rows; the two numbers after the header are
            // where the column begins and ends.
            text += "\n    column " + std::to_string(k + 1) + " \"" + ToUtf8(t.header) + "\" " +
                    std::to_string(t.begin) + "-" + std::to_string(t.end);
        }
        for (std::size_t r = 0; r < item.rows.size(); ++r)
            text += "\n    " + std::string(item.selected == static_cast<short>(r + 1) ? "*" : " ") +
                    std::to_string(r + 1) + ": " + Row(item.rows[r]);
    }
    return text;
}

} // namespace Headless
