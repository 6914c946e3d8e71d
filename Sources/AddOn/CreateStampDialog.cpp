// CreateStampDialog.cpp - the TOP selection dialog: lists the floor's TOP IDs and returns the chosen one.
#include "CreateStampDialog.hpp"

#include "ResourceIds.hpp"

CreateStampDialog::CreateStampDialog()
    : DG::ModalDialog(ACAPI_GetOwnResModule(), FC_DIALOG_TOP_SELECTION, ACAPI_GetOwnResModule()),
      okButton(*this, 1), cancelButton(*this, 2), topList(*this, 4) {}

CreateStampDialog::~CreateStampDialog() = default;

void CreateStampDialog::PanelOpened(const DG::PanelOpenEvent&) {}
void CreateStampDialog::PanelResized(const DG::PanelResizeEvent&) {}
void CreateStampDialog::PanelCloseRequested(const DG::PanelCloseRequestEvent&, bool*) {}
void CreateStampDialog::ButtonClicked(const DG::ButtonClickEvent&) {}
void CreateStampDialog::FillTopList() {}
void CreateStampDialog::FitTopColumn() {}
