// CreateStampDialog.cpp - the TOP selection dialog: lists the floor's TOP IDs and returns the chosen one.
#include "CreateStampDialog.hpp"

#include "Flatcard.hpp"
#include "ResourceIds.hpp"

// The column count is set before FillTopList writes cell texts. The rows are filled once, here, so
// the choice reflects the floor at the time the dialog is built.
CreateStampDialog::CreateStampDialog()
    : DG::ModalDialog(ACAPI_GetOwnResModule(), FC_DIALOG_TOP_SELECTION, ACAPI_GetOwnResModule()),
      okButton(*this, 1), cancelButton(*this, 2), topList(*this, 4) {
    Attach(*this);
    AttachToAllItems(*this);
    topList.SetTabFieldCount(1);
    FillTopList();
}

CreateStampDialog::~CreateStampDialog() {
    DetachFromAllItems(*this);
    Detach(*this);
}

void CreateStampDialog::FillTopList() {
    // Item 0 stands for all rows.
    topList.DeleteItem(0);
    GS::HashSet<GS::UniString> tops;
    const GSErrCode err = GetTopListOfCurrentFloor(tops);
    // Rooms without a TOP ID only mean fewer rows; any other failure leaves the user nothing to choose.
    if (err != NoError && err != FC_ERR_ROOM_WITHOUT_TOP_ID) return;
    for (const GS::UniString& top : tops) {
        topList.AppendItem();
        topList.SetTabItemText(-1, 1, top);
    }
}

// The column's end is a fixed pixel position, so it has to be set again whenever the list's width
// changes.
void CreateStampDialog::FitTopColumn() {
    topList.SetTabFieldProperties(1, 0, topList.GetItemWidth(), DG::ListBox::DefaultJust,
                                  DG::ListBox::NoTruncate, false, true);
}

void CreateStampDialog::PanelOpened(const DG::PanelOpenEvent&) {
    FitTopColumn();
}

void CreateStampDialog::PanelResized(const DG::PanelResizeEvent& ev) {
    const short dh = ev.GetHorizontalChange();
    const short dv = ev.GetVerticalChange();
    if (dh == 0 && dv == 0) return;
    BeginMoveResizeItems();
    // The buttons keep their size and follow the lower right corner, while the list takes up the
    // whole change.
    okButton.Move(dh, dv);
    cancelButton.Move(dh, dv);
    topList.Resize(dh, dv);
    EndMoveResizeItems();
    FitTopColumn();
}

// Reads the selection while the dialog still exists. Cancelling returns at once and leaves
// chosenTopId empty.
void CreateStampDialog::PanelCloseRequested(const DG::PanelCloseRequestEvent& ev, bool* accepted) {
    if (!ev.IsAccepted()) return;
    const short selected = topList.GetSelectedItem(1);
    // Rows count from 1, so 0 means that nothing is selected.
    if (selected != 0) {
        chosenTopId = topList.GetTabItemText(selected, 1);
        return;
    }
    DG::InformationAlert("Please choose a TOP ID!", GS::UniString(), "OK");
    // Refusing the request keeps the dialog open, so the user can pick a row or cancel.
    if (accepted != nullptr) *accepted = false;
}

void CreateStampDialog::ButtonClicked(const DG::ButtonClickEvent& ev) {
    if (ev.GetSource() == nullptr) return;
    switch (ev.GetSource()->GetId()) {
    case 1:
        // Only posts a request; PanelCloseRequested then decides whether the dialog may close.
        PostCloseRequest(DG::ModalDialog::Accept);
        break;
    case 2:
        PostCloseRequest(DG::ModalDialog::Cancel);
        break;
    default:
        break;
    }
}
