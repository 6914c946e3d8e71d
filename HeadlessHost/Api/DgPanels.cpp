// DgPanels.cpp - DG panels: building from resources, palettes shown and hidden, modal dialogs played.
#include "DG.hpp"
#include "Host.hpp"
#include "TextFormat.hpp"

#include <stdexcept>

namespace {

// Carries out panel, palette and modal dialog calls on panel states kept by the host's toolkit; a
// panel object reaches its state by id on each call, and id 0 means nothing was built. Showing or
// hiding a palette flushes the toolkit and then emits the palette. A modal dialog instead runs to
// its end inside Invoke: it takes a list of actions from the host's answers, plays them one by
// one, lets observers refuse a close, and writes the outcome to the transcript. The panel may be
// gone after a notification, so its state is looked up again before further use.
Headless::PanelState* StateOf(short panelId) {
    return panelId == 0 ? nullptr : Headless::Host::Get().toolkit.Find(panelId);
}

} // namespace

namespace DG {

// ---- Panel ----------------------------------------------------------------------------------------------

Panel::Panel(GSResModule resModule, short resId, bool modal, const GS::Guid& guid) : panelId(0) {
    // The toolkit receives this object while only the Panel base is being constructed, so
    // overrides in derived classes are not yet in effect during Build.
    panelId = Headless::Host::Get().toolkit.Build(this, resModule, resId, modal, GSGuid2APIGuid(guid));
}

Panel::~Panel() {
    if (panelId != 0) Headless::Host::Get().toolkit.Destroy(panelId);
}

short Panel::GetId() const {
    return panelId;
}

short Panel::GetWidth() const {
    Headless::PanelState* state = StateOf(panelId);
    // A panel without a state measures 0, so a caller cannot tell it from a panel of no width.
    return state == nullptr ? 0 : state->width;
}

short Panel::GetHeight() const {
    Headless::PanelState* state = StateOf(panelId);
    return state == nullptr ? 0 : state->height;
}

// Moves and resizes between these take effect at once; the pair only brackets them, as the host would to
// redraw once.
void Panel::BeginMoveResizeItems() {
    // A depth and not a flag, so pairs may nest.
    if (Headless::PanelState* state = StateOf(panelId)) ++state->moveResizeDepth;
}

void Panel::EndMoveResizeItems() {
    // An End without its Begin leaves the depth at 0 instead of taking it negative.
    if (Headless::PanelState* state = StateOf(panelId); state != nullptr && state->moveResizeDepth > 0)
        --state->moveResizeDepth;
}

void Panel::EnableItems() {
    // This switch covers the whole panel and leaves each item's own enabled flag as it was; a
    // played button click needs both.
    if (Headless::PanelState* state = StateOf(panelId)) state->itemsEnabled = true;
}

void Panel::DisableItems() {
    if (Headless::PanelState* state = StateOf(panelId)) state->itemsEnabled = false;
}

// ---- Palettes -------------------------------------------------------------------------------------------

void ModelessBase::Show(short /*refDialogId*/) {
    Headless::Toolkit& toolkit = Headless::Host::Get().toolkit;
    Headless::PanelState* state = StateOf(GetId());
    // Showing a palette that is already visible does nothing, so no second event is emitted.
    if (state == nullptr || state->visible) return;
    state->rowsChanged = false; // this palette's own event follows and shows its rows
    toolkit.Flush();
    state->visible = true;
    // Keyed on opened and not on visible, so a palette already marked as opened is shown again
    // without another notification.
    if (!state->opened) {
        // The id is copied first because state may dangle once the observers have run.
        short id = state->id;
        toolkit.NotifyOpened(*state);
        state = toolkit.Find(id);
        if (state == nullptr) return;
    }
    // Emitted after the observers were told, so rows they fill in while the palette opens are
    // already in place.
    toolkit.EmitPalette(*state);
}

void ModelessBase::Hide() {
    Headless::PanelState* state = StateOf(GetId());
    if (state == nullptr || !state->visible) return;
    Headless::Toolkit& toolkit = Headless::Host::Get().toolkit;
    // Lowered before the flush for the same reason as in Show: the event below covers this
    // palette.
    state->rowsChanged = false;
    toolkit.Flush();
    state->visible = false;
    toolkit.EmitPalette(*state);
}

bool ModelessBase::IsVisible() const {
    Headless::PanelState* state = StateOf(GetId());
    return state != nullptr && state->visible;
}

void ModelessBase::BeginEventProcessing() {
    if (Headless::PanelState* state = StateOf(GetId())) state->eventProcessing = true;
}

void ModelessBase::EndEventProcessing() {
    if (Headless::PanelState* state = StateOf(GetId())) state->eventProcessing = false;
}

Palette::Palette(GSResModule resModule, short resId, GSResModule /*dialIconResModule*/, const GS::Guid& guid)
    : ModelessBase(resModule, resId, false, guid) {
    // The Panel base is complete here, so its destructor gives back whatever was built.
    if (GetId() == 0)
        throw std::runtime_error("palette resource " + std::to_string(resId) + " cannot be built");
}

Palette::~Palette() = default;

// ---- Modal dialogs --------------------------------------------------------------------------------------

ModalDialog::ModalDialog(GSResModule resModule, short resId, GSResModule /*dialIconResModule*/)
    : Dialog(resModule, resId, true, GS::Guid()) {}

ModalDialog::~ModalDialog() = default;

void ModalDialog::PostCloseRequest(ModalResponse response) {
    // Only records the wish: Invoke acts on it once the current action has been played. 1 is
    // accept, any other response becomes 2, and 0 means nothing is posted. Invoke clears the field
    // at its start, so a request posted earlier has no effect.
    if (Headless::PanelState* state = StateOf(GetId())) state->postedClose = response == Accept ? 1 : 2;
}

namespace {

using Headless::DialogAction;

std::string DescribeAction(const DialogAction& action) {
    switch (action.kind) {
    case DialogAction::Kind::SelectRow:
        // Item 0 names no list: row 3 gives "select row 3", while the same row in item 5 gives
        // "select list 5 row 3".
        return "select " + (action.item == 0 ? std::string() : "list " + std::to_string(action.item) + " ") +
               "row " + std::to_string(action.row);
    case DialogAction::Kind::Resize:
        return "resize " + std::to_string(action.dh) + " " + std::to_string(action.dv);
    case DialogAction::Kind::Ok:
        return "ok";
    case DialogAction::Kind::Cancel:
        return "cancel";
    case DialogAction::Kind::Click:
        return "click " + std::to_string(action.item);
    }
    return "?";
}

// Takes the first list box in item order and ignores later ones; a dialog without a list gives an
// empty array, which RowsText words as "no rows".
Headless::Json FirstListRows(const Headless::PanelState& panel) {
    for (const Headless::ItemState& item : panel.items)
        if (item.kind == "listbox") return Headless::ListRowsJson(item.rows);
    return Headless::Json::array();
}

// Cells are joined by bars and rows by commas: the rows [1, Kitchen] and [2, Bath] become rows "1
// | Kitchen", "2 | Bath". The cells must be JSON strings, since they are read as such.
std::string RowsText(const Headless::Json& rows) {
    std::string text;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::string row;
        for (std::size_t k = 0; k < rows[r].size(); ++k)
            row += (k == 0 ? "" : " | ") + rows[r][k].get<std::string>();
        text += (r == 0 ? "" : ", ") + ("\"" + row + "\"");
    }
    return text.empty() ? "no rows" : "rows " + text;
}

// Plays one action as the user's; false when the dialog has no such item or row (a script error).
bool Play(Headless::Toolkit& toolkit, Headless::PanelState& panel, const DialogAction& action,
          std::string* problem) {
    // Shared by Ok, Cancel and Click. The button must exist and be enabled before observers hear
    // of the click; otherwise the reason goes into problem and nothing is notified.
    auto button = [&](short itemId) {
        Headless::ItemState* item = panel.Item(itemId);
        if (item == nullptr || item->kind != "button") {
            *problem = "the dialog has no button " + std::to_string(itemId);
            return false;
        }
        if (!panel.itemsEnabled || !item->enabled) {
            *problem = "button " + std::to_string(itemId) + " is disabled";
            return false;
        }
        toolkit.NotifyButtonClicked(panel, itemId);
        return true;
    };
    switch (action.kind) {
    case DialogAction::Kind::SelectRow: {
        Headless::ItemState* list = nullptr;
        // Item 0 picks the first list box; any other number must match both the kind and the id.
        for (Headless::ItemState& item : panel.items)
            if (item.kind == "listbox" && (action.item == 0 || item.id == action.item)) {
                list = &item;
                break;
            }
        if (list == nullptr) {
            *problem = action.item == 0 ? "the dialog has no list"
                                        : "the dialog has no list " + std::to_string(action.item);
            return false;
        }
        // Rows count from 1. Row 0 would pass the size test alone, hence the separate lower bound.
        if (action.row < 1 || static_cast<std::size_t>(action.row) > list->rows.size()) {
            *problem = "list " + std::to_string(list->id) + " has no row " + std::to_string(action.row) +
                       " (it has " + std::to_string(list->rows.size()) + ")";
            return false;
        }
        // Worked out before selected is overwritten, or it would come out false every time.
        // Clicking the selected row again still notifies, with changed false.
        bool changed = list->selected != action.row;
        list->selected = action.row;
        toolkit.NotifyListClicked(panel, list->id, changed);
        return true;
    }
    case DialogAction::Kind::Resize: {
        // Summed as int so the range is checked before narrowing to short: 32000 wide plus 1000
        // gives 33000, above 0x7FFF, and is refused with the size left as it was.
        int width = panel.width + action.dh;
        int height = panel.height + action.dv;
        if (width < 0 || height < 0 || width > 0x7FFF || height > 0x7FFF) {
            *problem = "the dialog cannot be " + std::to_string(width) + " x " + std::to_string(height);
            return false;
        }
        // Both sizes are stored before the notification, so observers that ask the panel already
        // get the new ones.
        panel.width = static_cast<short>(width);
        panel.height = static_cast<short>(height);
        toolkit.NotifyResized(panel, action.dh, action.dv);
        return true;
    }
    case DialogAction::Kind::Ok:
        // Ok and Cancel are plain clicks on items 1 and 2. They do not close the dialog
        // themselves; that takes a close request posted in response.
        return button(1);
    case DialogAction::Kind::Cancel:
        return button(2);
    case DialogAction::Kind::Click:
        return button(action.item);
    }
    return false;
}

} // namespace

// Returns true only for an accepted dialog. A missing state, a panel destroyed along the way and a
// cancel all give false, and in the first two cases no "dialog" entry is written.
bool ModalDialog::Invoke() {
    Headless::Host& host = Headless::Host::Get();
    Headless::Toolkit& toolkit = host.toolkit;
    const short id = GetId();
    Headless::PanelState* state = StateOf(id);
    if (state == nullptr) return false;
    toolkit.Flush();
    state->visible = true;
    state->postedClose = 0;
    toolkit.NotifyOpened(*state);
    if ((state = toolkit.Find(id)) == nullptr) return false;

    // Id, title and rows are copied now, because the actions may change or destroy the panel. The
    // transcript therefore shows the rows as they stood after opening, before the first action.
    const short resId = state->resId;
    const std::string title = Headless::ToUtf8(state->title);
    const Headless::Json rows = FirstListRows(*state);
    std::vector<DialogAction> actions;
    bool answered = host.answers.NextDialog(&actions);
    // The live source is asked only when no prepared answer is left. The dialog may be gone by the
    // time it replies, hence the new lookup.
    if (!answered && host.answers.live != nullptr) {
        answered = host.answers.live->AnswerDialog({resId, id, title}, &actions);
        if ((state = toolkit.Find(id)) == nullptr) return false;
    }

    Headless::Json played = Headless::Json::array();
    int response = 0; // 1 accepted, 2 cancelled, 0 still open
    std::size_t next = 0;
    // Stops at the first close that goes through, or when the actions run out.
    while (response == 0 && next < actions.size()) {
        const DialogAction& action = actions[next++];
        played.push_back(DescribeAction(action));
        std::string problem;
        // An action that cannot be played is reported as an error and skipped; the dialog stays
        // open and the next action follows.
        if (!Play(toolkit, *state, action, &problem))
            host.transcript.Emit(
                "error", "dialog " + std::to_string(resId) + ": " + DescribeAction(action) + ": " + problem,
                {{"id", resId}, {"action", DescribeAction(action)}, {"problem", problem}});
        if ((state = toolkit.Find(id)) == nullptr) return false;
        if (state->postedClose != 0) {
            const bool accepted = state->postedClose == 1;
            // Cleared before the observers are asked, so a refused request is not raised again
            // after the next action.
            state->postedClose = 0;
            const bool mayClose = toolkit.NotifyCloseRequested(*state, accepted);
            if ((state = toolkit.Find(id)) == nullptr) return false;
            // A refusal leaves response at 0, and the remaining actions go on.
            if (mayClose) response = accepted ? 1 : 2;
        }
    }

    const bool byDefault = response == 0;
    if (byDefault) {
        // The user walks away: the dialog is cancelled whatever its observers say.
        toolkit.NotifyCloseRequested(*state, false);
        if ((state = toolkit.Find(id)) == nullptr) return false;
        response = 2;
        // Counts dialogs without an answer as well as those whose actions ran out before a close.
        ++host.answers.unansweredCount;
    }
    state->visible = false;

    // With 5 actions and a close after the third, next is 3 and 2 are unused. After a default
    // cancel this is 0, since the loop ran through them all.
    const std::size_t unused = actions.size() - next;
    std::string text = "dialog " + std::to_string(resId) + " \"" + title + "\": " + RowsText(rows);
    if (!played.empty()) {
        text += "; ";
        for (std::size_t k = 0; k < played.size(); ++k)
            text += (k == 0 ? "" : ", ") + played[k].get<std::string>();
    }
    text += response == 1 ? " -> accepted" : " -> cancelled";
    if (byDefault)
        text += answered ? " (the answer ran out while the dialog was open: cancelled by default)"
                         : " (no answer given: cancelled by default)";
    if (unused > 0) text += " (" + std::to_string(unused) + " actions left unused)";
    host.transcript.Emit("dialog", text,
                         {{"id", resId},
                          {"title", title},
                          {"rows", rows},
                          {"actions", played},
                          {"answer", response == 1 ? "accept" : "cancel"},
                          {"default", byDefault},
                          {"unused", unused}});
    // Strict mode adds an error entry after the dialog's own; the result stays cancelled.
    if (byDefault && host.answers.strict)
        host.transcript.Emit("error", "dialog " + std::to_string(resId) + " was not answered (strict mode)",
                             {{"id", resId}, {"kind", "dialog"}});
    return response == 1;
}

} // namespace DG
