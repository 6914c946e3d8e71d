// Toolkit.hpp - the headless dialog toolkit's state: built panels, their items, and the user's actions.
#pragma once

#include "Resources.hpp"

#include "Json.hpp"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace DG {
class Item;
class Panel;
class PanelObserver;
class ButtonItemObserver;
class ListBoxObserver;
class CompoundItemObserver;
} // namespace DG

namespace Headless {

struct TabField {
    short begin = 0, end = 0;
    short justification = 0, truncation = 0;
    bool separator = false, status = true;
    std::u16string header;
    short headerSize = 0;
};

struct ItemState {
    short id = 0;
    std::string kind;
    short x = 0, y = 0, width = 0, height = 0;
    std::u16string text;
    bool enabled = true;
    // list boxes
    std::vector<TabField> tabs;
    std::vector<std::vector<std::u16string>> rows;
    short selected = 0;             // row from 1, 0 none
    std::vector<DG::Item*> objects; // the add-on's DG::Item objects bound to this item, first made first
};

struct PanelState {
    short id = 0;
    short resId = 0;
    bool palette = false;
    bool modal = false;
    bool visible = false;
    bool itemsEnabled = true;
    bool eventProcessing = false;
    bool opened = false; // PanelOpened was sent (palettes: at the first Show)
    std::u16string title;
    short width = 0, height = 0;
    API_Guid guid = APINULLGuid;
    std::vector<ItemState> items;
    DG::Panel* owner = nullptr;
    std::vector<DG::PanelObserver*> panelObservers;
    std::vector<DG::CompoundItemObserver*> itemObservers;
    int moveResizeDepth = 0;
    // modal: a close request posted by the add-on (1 accept, 2 cancel), 0 none
    int postedClose = 0;
    // list rows changed since the last "palette" event
    bool rowsChanged = false;

    ItemState* Item(short itemId);
};

// Drops the observer attachments a destroyed panel held from the count the observers keep (DgObservers.cpp).
void ForgetAttachments(const PanelState& panel);

// A list box's rows as JSON: a list of rows, each a list of its cells' texts.
Json ListRowsJson(const std::vector<std::vector<std::u16string>>& rows);

class Toolkit {
public:
    PanelState* Find(short panelId);
    PanelState* FindPalette(const API_Guid& guid); // nullptr when no palette of that GUID is built
    std::vector<PanelState*> Panels();

    // The user's actions on a palette (each calls the add-on's observers as the host would).
    [[nodiscard]] bool ClickButton(short panelId, short itemId, std::string* error);
    [[nodiscard]] bool Resize(short panelId, short dh, short dv, std::string* error);
    [[nodiscard]] bool CloseBox(short panelId, std::string* error);
    [[nodiscard]] bool SelectRow(short panelId, short itemId, short row, std::string* error);

    // Everything a user sees of the panel: visibility, title, items with geometry, lists with rows.
    Json Describe(const PanelState& panel) const;
    std::string Render(const PanelState& panel) const; // readable text picture of the panel

    // Emits a "palette" event for every palette whose list rows changed since its last one. Show and Hide
    // emit at once; row changes wait for this, so that a refill is one event and not one per cell.
    void Flush();
    // Destroys every panel without calling anyone (the add-on that owned them is gone).
    void DestroyAll();

    // Given by the host state: the loaded add-on's resources, and where the toolkit's events go.
    const ResourceFile* resources = nullptr;
    std::function<void(const std::string& kind, const std::string& text, const Json& data)> emit;

    // Used by the DG implementation.
    short Build(DG::Panel* owner, GSResModule module, short resId, bool modal, const API_Guid& guid);
    void Destroy(short panelId);
    void EmitPalette(PanelState& panel);
    // Calls the panel's observers as the host does for each event.
    void NotifyOpened(PanelState& panel);
    void NotifyResized(PanelState& panel, short dh, short dv);
    bool NotifyCloseRequested(PanelState& panel, bool accepted); // true: the observers let it close
    void NotifyButtonClicked(PanelState& panel, short itemId);
    void NotifyListClicked(PanelState& panel, short itemId, bool selectionChanged);

private:
    void Emit(const std::string& kind, const std::string& text, const Json& data) const;
    bool IsAttached(short panelId, DG::CompoundItemObserver* observer);
    template <class Call>
    void ForEachAttachedObserver(short panelId, Call call);
    using ListRows = std::vector<std::vector<std::vector<std::u16string>>>; // per list box, in item order
    static ListRows RowsOf(const PanelState& panel);

    std::map<short, std::unique_ptr<PanelState>> panels;
    std::map<short, ListRows> shownRows; // each palette's rows as its last "palette" event showed them
    short nextId = 1;
};

} // namespace Headless
