// DG.hpp - the host's dialog toolkit: panels, palettes, modal dialogs, items, observers and alerts.
#pragma once

#include "Guid.hpp"
#include "UniString.hpp"

namespace DG {

// Declares a dialog toolkit in which panels are built from resources, items are bound to a panel
// by id, and user actions reach observers as event objects. An event carries a pointer to its
// source, and an observer receives it by const reference in a virtual callback. Panel, Item and
// ListBox are declared ahead because the event classes store pointers to them before their
// definitions appear. Concrete windows come from Palette or ModalDialog, whose public constructors
// sit on top of the protected one in Panel.
class Panel;
class Item;
class ListBox;

struct Point {
    short x;
    short y;
};

// ---- Events --------------------------------------------------------------------------------------------
class PanelOpenEvent {
public:
    explicit PanelOpenEvent(Panel* source) : source(source) {}
    Panel* GetSource() const { return source; }

private:
    Panel* source;
};

// Carries differences in size, not the new size; a handler that needs the resulting dimensions
// asks the source panel for them.
class PanelResizeEvent {
public:
    PanelResizeEvent(Panel* source, short dh, short dv) : source(source), dh(dh), dv(dv) {}
    Panel* GetSource() const { return source; }
    short GetHorizontalChange() const { return dh; }
    short GetVerticalChange() const { return dv; }

private:
    Panel* source;
    short dh;
    short dv;
};

// One flag backs both queries, so exactly one of IsAccepted and IsCancelled is true.
class PanelCloseRequestEvent {
public:
    PanelCloseRequestEvent(Panel* source, bool accepted) : source(source), accepted(accepted) {}
    Panel* GetSource() const { return source; }
    bool IsAccepted() const { return accepted; }
    bool IsCancelled() const { return !accepted; }

private:
    Panel* source;
    bool accepted;
};

// The source is typed as the general Item, so a handler serving several buttons tells them apart
// by address or by GetId().
class ButtonClickEvent {
public:
    explicit ButtonClickEvent(Item* source) : source(source) {}
    Item* GetSource() const { return source; }

private:
    Item* source;
};

// All three ListBoxObserver callbacks take this type, so only the callback that runs tells a
// selection change from a click or a double click.
class ListBoxSelectionEvent {
public:
    explicit ListBoxSelectionEvent(ListBox* source) : source(source) {}
    ListBox* GetSource() const { return source; }

private:
    ListBox* source;
};

// ---- Observers -----------------------------------------------------------------------------------------
class PanelObserver {
public:
    virtual ~PanelObserver();
    // The callbacks are virtual but not pure, so a derived observer overrides just those it needs.
    virtual void PanelOpened(const PanelOpenEvent& ev);
    // The event is const and has no setter, so an observer's answer goes back through the accepted
    // pointer.
    virtual void PanelCloseRequested(const PanelCloseRequestEvent& ev, bool* accepted);
    virtual void PanelResized(const PanelResizeEvent& ev);
};

class ButtonItemObserver {
public:
    virtual ~ButtonItemObserver();
    virtual void ButtonClicked(const ButtonClickEvent& ev);
};

class ListBoxObserver {
public:
    virtual ~ListBoxObserver();
    virtual void ListBoxSelectionChanged(const ListBoxSelectionEvent& ev);
    virtual void ListBoxClicked(const ListBoxSelectionEvent& ev);
    virtual void ListBoxDoubleClicked(const ListBoxSelectionEvent& ev);
};

// Attaches the derived object as observer to every item of a panel whose kind it observes.
class CompoundItemObserver {
public:
    virtual ~CompoundItemObserver();
    void AttachToAllItems(const Panel& panel);
    // Takes the panel again because the class declares no member that remembers where it was
    // attached.
    void DetachFromAllItems(const Panel& panel);
};

// ---- Panels --------------------------------------------------------------------------------------------
// A panel is built from a dialog resource of a resource module; its items are addressed by id.
class Panel {
public:
    virtual ~Panel();
    // Copying is disabled because panelId is a handle to one built panel, and two objects would
    // otherwise share it.
    Panel(const Panel&) = delete;
    Panel& operator=(const Panel&) = delete;

    short GetId() const; // 0 when building from the resource failed
    short GetWidth() const;
    short GetHeight() const;
    // Begin and End form a pair around a group of item moves and resizes; keep them balanced on
    // every path, early returns included.
    void BeginMoveResizeItems();
    void EndMoveResizeItems();
    void EnableItems();
    void DisableItems();
    void Attach(PanelObserver& observer);
    void Detach(PanelObserver& observer);

protected:
    // Protected, so a panel can be created only through a derived class.
    Panel(GSResModule resModule, short resId, bool modal, const GS::Guid& guid);

private:
    short panelId; // the toolkit's handle of the built panel; 0 when building failed
};

// Inherited constructors keep the access they have in Panel, so this class and ModelessBase still
// cannot be created directly.
class Dialog : public Panel {
protected:
    using Panel::Panel;
};

class ModelessBase : public Dialog {
public:
    // refDialogId -32768: in front of every other palette.
    void Show(short refDialogId = -32768);
    void Hide();
    bool IsVisible() const;
    // Pair with EndEventProcessing.
    void BeginEventProcessing();
    void EndEventProcessing();

protected:
    using Dialog::Dialog;
};

// Building throws std::runtime_error when the resource cannot be used.
class Palette : public ModelessBase {
public:
    // Takes a GUID from the caller, whereas ModalDialog has no such parameter and must supply the
    // one Panel requires itself.
    Palette(GSResModule resModule, short resId, GSResModule dialIconResModule, const GS::Guid& guid);
    ~Palette() override;
};

class ModalDialog : public Dialog {
public:
    // Both values are nonzero, so compare with Accept instead of testing the response as a bool;
    // Cancel would count as true as well.
    enum ModalResponse { Accept = 1, Cancel = 2 };

    ModalDialog(GSResModule resModule, short resId, GSResModule dialIconResModule);
    ~ModalDialog() override;
    // Shows the dialog modally; true when it closed accepted.
    bool Invoke();
    void PostCloseRequest(ModalResponse response);
};

// ---- Items ---------------------------------------------------------------------------------------------
class Item {
public:
    // Binds to an item by its id within the panel. The object refers to the panel through a
    // pointer, so the panel has to outlive it.
    Item(const Panel& panel, short itemId);
    virtual ~Item();
    Item(const Item&) = delete;
    Item& operator=(const Item&) = delete;

    short GetId() const { return itemId; }
    Panel* GetPanel() const { return panel; }
    // Move and Resize take changes relative to the current state, while SetPosition, SetWidth and
    // SetHeight take absolute values. In a resize handler the two changes from PanelResizeEvent
    // can be passed on in the same order.
    void Move(short dh, short dv);
    void Resize(short dh, short dv);
    // Mind the names: dh is the last argument here and goes with the height, but in Move and
    // Resize dh comes first and is the horizontal change.
    void MoveAndResize(short dx, short dy, short dw, short dh);
    void SetWidth(short width);
    void SetHeight(short height);
    short GetWidth() const;
    short GetHeight() const;
    Point GetPosition() const;
    void SetPosition(const Point& position);
    void Enable();
    void Disable();
    bool IsEnabled() const;
    void SetText(const GS::UniString& text);
    GS::UniString GetText() const;

private:
    Panel* panel;
    short itemId;
};

// Adds nothing to Item but a distinct type; the inherited public constructor takes the same panel
// and item id.
class Button : public Item {
public:
    using Item::Item;
};

class Separator : public Item {
public:
    using Item::Item;
};

class LeftText : public Item {
public:
    using Item::Item;
};

// Rows count from 1, which leaves 0 and -1 free for special meanings. To fill a row, call
// AppendItem and then SetTabItemText with -1 for each column. To walk a multiple selection,
// restart GetSelectedItem one past the last hit: with rows 2 and 5 selected, starting at 1 gives
// 2, at 3 gives 5, and at 6 gives 0.
class ListBox : public Item {
public:
    enum Justification : short { DefaultJust = 0, Left = 1, Center = 2, Right = 3 };
    enum Truncation : short { NoTruncate = 0, EndTruncate = 1, MiddleTruncate = 2 };

    using Item::Item;
    void SetTabFieldCount(short count);
    short GetTabFieldCount() const;
    void SetHeaderItemText(short headerItem, const GS::UniString& text);
    GS::UniString GetHeaderItemText(short headerItem) const;
    void SetHeaderItemSize(short headerItem, short size);
    short GetHeaderItemSize(short headerItem) const;
    // Sets the column's begin and end positions together; GetTabFieldBeginPosition and
    // GetTabFieldEndPosition read them back. The header size is a separate setting, so code that
    // changes column widths has both to keep in step.
    void SetTabFieldProperties(short tabIndex, short begPos, short endPos, Justification just,
                               Truncation trunc, bool hasSeparator = false, bool status = true);
    short GetTabFieldBeginPosition(short tabIndex) const;
    short GetTabFieldEndPosition(short tabIndex) const;
    short GetItemWidth() const;
    // 0 removes every row.
    void DeleteItem(short listItem);
    void AppendItem();
    short GetItemCount() const;
    // listItem -1 is the last row.
    void SetTabItemText(short listItem, short tabIndex, const GS::UniString& text);
    GS::UniString GetTabItemText(short listItem, short tabIndex) const;
    // The first selected row from startItem on; 0 when none.
    short GetSelectedItem(short startItem = 1) const;
    void SelectItem(short listItem);
};

// Shares the whole ListBox interface; with at most one row selected, a single GetSelectedItem()
// call is enough.
class SingleSelListBox : public ListBox {
public:
    using ListBox::ListBox;
};

// ---- Alerts --------------------------------------------------------------------------------------------
// Alert resId of resModule with four text parameters; returns the button pressed, 1 for the first.
short Alert(GSResModule resModule, short resId, const GS::UniString& param1, const GS::UniString& param2,
            const GS::UniString& param3, const GS::UniString& param4);
// Only the first button is required. Unlike Alert, the texts come directly from the caller, with
// no resource id involved.
short ErrorAlert(const GS::UniString& largeText, const GS::UniString& smallText, const GS::UniString& button1,
                 const GS::UniString& button2 = GS::UniString(),
                 const GS::UniString& button3 = GS::UniString());
short InformationAlert(const GS::UniString& largeText, const GS::UniString& smallText,
                       const GS::UniString& button1, const GS::UniString& button2 = GS::UniString(),
                       const GS::UniString& button3 = GS::UniString());

} // namespace DG
