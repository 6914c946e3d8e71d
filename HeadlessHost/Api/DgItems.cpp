// DgItems.cpp - DG items bound to resource items by id: geometry, texts, and list boxes with tab fields.
#include "DG.hpp"
#include "Host.hpp"

#include <algorithm>

namespace {

// The state is looked up by id on each call and not kept in the item. The panel pointer is
// followed, however, so the Panel object must still exist when a method of the item is called. Id
// 0 is a panel that was not built.
Headless::PanelState* PanelOf(const DG::Item& item) {
    DG::Panel* panel = item.GetPanel();
    if (panel == nullptr || panel->GetId() == 0) return nullptr;
    return Headless::Host::Get().toolkit.Find(panel->GetId());
}

// Null stands for a missing panel, a missing state and an unknown item id alike. The methods below
// then do nothing or return 0, an empty text or false, so callers get no error from them.
Headless::ItemState* StateOf(const DG::Item& item) {
    Headless::PanelState* panel = PanelOf(item);
    return panel == nullptr ? nullptr : panel->Item(item.GetId());
}

// Sums of two shorts are worked out as int and brought back into range here, so they stop at the
// limit instead of wrapping round: 32760 moved by 10 gives 32767.
short Clamp(int value) {
    return static_cast<short>(std::clamp(value, -0x8000, 0x7FFF));
}

// Row -1 is the last row; a row that is not there resolves to 0.
std::size_t Row(const Headless::ItemState& list, short listItem) {
    // Rows are counted from 1, which leaves 0 free for "no such row". In a list of three, -1 gives
    // 3, 3 gives 3 and 4 gives 0; in an empty list -1 gives 0 as well, so callers need just the
    // one test.
    std::size_t count = list.rows.size();
    if (listItem == -1) return count;
    if (listItem < 1 || static_cast<std::size_t>(listItem) > count) return 0;
    return static_cast<std::size_t>(listItem);
}

// A list without tab fields still shows one text per row.
std::size_t CellCount(const Headless::ItemState& list) {
    return std::max<std::size_t>(1, list.tabs.size());
}

// Marks the panel and writes no record itself, so an add-on can fill many cells in a row without a
// transcript line for each.
void RowsChanged(const DG::Item& item) {
    if (Headless::PanelState* panel = PanelOf(item)) panel->rowsChanged = true;
}

// Tab fields are counted from 1. The pointer leads into the tabs vector, so it must not be held
// across SetTabFieldCount, which may move or remove the elements.
Headless::TabField* Tab(const DG::Item& item, short tabIndex) {
    Headless::ItemState* state = StateOf(item);
    if (state == nullptr || tabIndex < 1 || static_cast<std::size_t>(tabIndex) > state->tabs.size())
        return nullptr;
    return &state->tabs[static_cast<std::size_t>(tabIndex) - 1];
}

} // namespace

namespace DG {

// Enters this object in the item's list of bound objects, as a plain pointer that the destructor
// takes out again. Several objects may be bound to one resource item.
Item::Item(const Panel& panel, short itemId) : panel(const_cast<Panel*>(&panel)), itemId(itemId) {
    if (panel.GetId() == 0) return;
    Headless::Host& host = Headless::Host::Get();
    Headless::PanelState* state = host.toolkit.Find(panel.GetId());
    if (state == nullptr) return;
    if (Headless::ItemState* item = state->Item(itemId)) {
        item->objects.push_back(this);
        return;
    }
    // The add-on and its resource file disagree: worth seeing, though the item simply does nothing.
    std::string where = std::string(state->palette ? "palette " : "dialog ") + std::to_string(state->resId);
    host.transcript.Emit("error", where + " has no item " + std::to_string(itemId),
                         {{"id", state->resId}, {"item", itemId}});
}

// Found by search rather than through the panel, which may already be gone.
Item::~Item() {
    for (Headless::PanelState* state : Headless::Host::Get().toolkit.Panels())
        for (Headless::ItemState& item : state->items) {
            auto it = std::find(item.objects.begin(), item.objects.end(), this);
            if (it != item.objects.end()) {
                item.objects.erase(it);
                // The constructor enters an object once at most, so the search can end here; going
                // on would also use the list after the erase had made the iterator invalid.
                return;
            }
        }
}

void Item::Move(short dh, short dv) {
    if (Headless::ItemState* s = StateOf(*this)) {
        s->x = Clamp(s->x + dh);
        s->y = Clamp(s->y + dv);
    }
}

void Item::Resize(short dh, short dv) {
    if (Headless::ItemState* s = StateOf(*this)) {
        s->width = Clamp(s->width + dh);
        s->height = Clamp(s->height + dv);
    }
}

void Item::MoveAndResize(short dx, short dy, short dw, short dh) {
    Move(dx, dy);
    Resize(dw, dh);
}

void Item::SetWidth(short width) {
    if (Headless::ItemState* s = StateOf(*this)) s->width = width;
}

void Item::SetHeight(short height) {
    if (Headless::ItemState* s = StateOf(*this)) s->height = height;
}

short Item::GetWidth() const {
    Headless::ItemState* s = StateOf(*this);
    return s == nullptr ? 0 : s->width;
}

short Item::GetHeight() const {
    Headless::ItemState* s = StateOf(*this);
    return s == nullptr ? 0 : s->height;
}

Point Item::GetPosition() const {
    Headless::ItemState* s = StateOf(*this);
    return s == nullptr ? Point{0, 0} : Point{s->x, s->y};
}

void Item::SetPosition(const Point& position) {
    if (Headless::ItemState* s = StateOf(*this)) {
        s->x = position.x;
        s->y = position.y;
    }
}

void Item::Enable() {
    if (Headless::ItemState* s = StateOf(*this)) s->enabled = true;
}

void Item::Disable() {
    if (Headless::ItemState* s = StateOf(*this)) s->enabled = false;
}

// Disabling the panel's items disables each of them, whatever its own state.
bool Item::IsEnabled() const {
    // The panel is fetched first because its own switch is needed too. Enable on an item does not
    // show through here while the panel's items are disabled, but it is remembered and counts once
    // they are enabled again.
    Headless::PanelState* panel = PanelOf(*this);
    Headless::ItemState* s = panel == nullptr ? nullptr : panel->Item(itemId);
    return s != nullptr && s->enabled && panel->itemsEnabled;
}

void Item::SetText(const GS::UniString& text) {
    if (Headless::ItemState* s = StateOf(*this)) s->text = text.ToStd();
}

GS::UniString Item::GetText() const {
    Headless::ItemState* s = StateOf(*this);
    return s == nullptr ? GS::UniString() : GS::UniString(s->text);
}

// ---- ListBox --------------------------------------------------------------------------------------------

void ListBox::SetTabFieldCount(short count) {
    Headless::ItemState* s = StateOf(*this);
    if (s == nullptr) return;
    // The tabs must change before the rows, since CellCount reads their new number. Going from 3
    // to 2 drops the third cell of each row for good, and going back to 3 adds an empty one. A
    // count of 0 or less leaves one cell per row.
    s->tabs.resize(static_cast<std::size_t>(std::max<short>(0, count)));
    for (auto& row : s->rows)
        row.resize(CellCount(*s));
    RowsChanged(*this);
}

short ListBox::GetTabFieldCount() const {
    Headless::ItemState* s = StateOf(*this);
    return s == nullptr ? 0 : static_cast<short>(s->tabs.size());
}

void ListBox::SetHeaderItemText(short headerItem, const GS::UniString& text) {
    if (Headless::TabField* tab = Tab(*this, headerItem)) tab->header = text.ToStd();
}

GS::UniString ListBox::GetHeaderItemText(short headerItem) const {
    Headless::TabField* tab = Tab(*this, headerItem);
    return tab == nullptr ? GS::UniString() : GS::UniString(tab->header);
}

void ListBox::SetHeaderItemSize(short headerItem, short size) {
    if (Headless::TabField* tab = Tab(*this, headerItem)) tab->headerSize = size;
}

short ListBox::GetHeaderItemSize(short headerItem) const {
    Headless::TabField* tab = Tab(*this, headerItem);
    return tab == nullptr ? 0 : tab->headerSize;
}

// The positions are stored as they come, without being checked against the item's width or the
// other tab fields. Only the layout changes, so the rows are not marked as changed.
void ListBox::SetTabFieldProperties(short tabIndex, short begPos, short endPos, Justification just,
                                    Truncation trunc, bool hasSeparator, bool status) {
    Headless::TabField* tab = Tab(*this, tabIndex);
    if (tab == nullptr) return;
    tab->begin = begPos;
    tab->end = endPos;
    tab->justification = just;
    tab->truncation = trunc;
    tab->separator = hasSeparator;
    tab->status = status;
}

short ListBox::GetTabFieldBeginPosition(short tabIndex) const {
    Headless::TabField* tab = Tab(*this, tabIndex);
    return tab == nullptr ? 0 : tab->begin;
}

short ListBox::GetTabFieldEndPosition(short tabIndex) const {
    Headless::TabField* tab = Tab(*this, tabIndex);
    return tab == nullptr ? 0 : tab->end;
}

// The whole width of the item: the headless list has no scroll bar to take off.
short ListBox::GetItemWidth() const {
    return GetWidth();
}

void ListBox::DeleteItem(short listItem) {
    Headless::ItemState* s = StateOf(*this);
    if (s == nullptr) return;
    // 0 means the whole list and has to be handled before Row, which also gives 0 for a row that
    // does not exist.
    if (listItem == 0) {
        s->rows.clear();
        s->selected = 0;
        RowsChanged(*this);
        return;
    }
    std::size_t row = Row(*s, listItem);
    if (row == 0) return;
    s->rows.erase(s->rows.begin() + static_cast<std::ptrdiff_t>(row - 1));
    // The selection stays on the same row content. With row 4 selected, deleting row 2 makes it 3,
    // deleting row 4 clears it, and deleting row 5 leaves it at 4. No observer is told.
    if (static_cast<std::size_t>(s->selected) == row)
        s->selected = 0;
    else if (static_cast<std::size_t>(s->selected) > row)
        --s->selected;
    RowsChanged(*this);
}

void ListBox::AppendItem() {
    Headless::ItemState* s = StateOf(*this);
    // Row numbers and GetItemCount are shorts, so a row past 0x7FFF could not be addressed. A full
    // list ignores the call.
    if (s == nullptr || s->rows.size() >= 0x7FFF) return;
    // The new row has its empty cells from the start and is the last one, so a following
    // SetTabItemText with row -1 fills it.
    s->rows.emplace_back(CellCount(*s));
    RowsChanged(*this);
}

short ListBox::GetItemCount() const {
    Headless::ItemState* s = StateOf(*this);
    return s == nullptr ? 0 : static_cast<short>(s->rows.size());
}

void ListBox::SetTabItemText(short listItem, short tabIndex, const GS::UniString& text) {
    Headless::ItemState* s = StateOf(*this);
    if (s == nullptr) return;
    std::size_t row = Row(*s, listItem);
    if (row == 0 || tabIndex < 1 || static_cast<std::size_t>(tabIndex) > CellCount(*s)) return;
    auto& cells = s->rows[row - 1];
    // Makes the index below valid even when the row holds fewer cells than the list has tab
    // fields.
    cells.resize(CellCount(*s));
    cells[static_cast<std::size_t>(tabIndex) - 1] = text.ToStd();
    RowsChanged(*this);
}

GS::UniString ListBox::GetTabItemText(short listItem, short tabIndex) const {
    Headless::ItemState* s = StateOf(*this);
    if (s == nullptr) return GS::UniString();
    std::size_t row = Row(*s, listItem);
    if (row == 0 || tabIndex < 1) return GS::UniString();
    const auto& cells = s->rows[row - 1];
    // Measured against the row's own cells, as reading does not widen a short row the way
    // SetTabItemText does; a cell that is not there reads as an empty text.
    if (static_cast<std::size_t>(tabIndex) > cells.size()) return GS::UniString();
    return GS::UniString(cells[static_cast<std::size_t>(tabIndex) - 1]);
}

short ListBox::GetSelectedItem(short startItem) const {
    Headless::ItemState* s = StateOf(*this);
    // At most one row is selected, and startItem allows the usual search loop. With row 4
    // selected, a start of 1 or 4 gives 4 and a start of 5 gives 0, so a caller that goes on from
    // the found row plus one comes to an end.
    if (s == nullptr || s->selected == 0 || s->selected < startItem) return 0;
    return s->selected;
}

// The add-on's own selection calls no observer; only the user's does.
void ListBox::SelectItem(short listItem) {
    Headless::ItemState* s = StateOf(*this);
    if (s == nullptr) return;
    if (listItem == 0) {
        s->selected = 0;
        return;
    }
    // -1 selects the last row. A row that does not exist leaves the old selection as it was,
    // unlike 0, which clears it.
    std::size_t row = Row(*s, listItem);
    if (row != 0) s->selected = static_cast<short>(row);
}

} // namespace DG
