// CreateStampDialog.hpp - the modal dialog that asks which TOP a new stamp belongs to.
#pragma once

#include "ACAPinc.hpp"
#include "DG.hpp"

class CreateStampDialog : public DG::ModalDialog,
                          public DG::PanelObserver,
                          public DG::ButtonItemObserver,
                          public DG::CompoundItemObserver {
public:
    CreateStampDialog();
    ~CreateStampDialog() override;

    void PanelOpened(const DG::PanelOpenEvent& ev) override;
    void PanelResized(const DG::PanelResizeEvent& ev) override;
    void PanelCloseRequested(const DG::PanelCloseRequestEvent& ev, bool* accepted) override;
    void ButtonClicked(const DG::ButtonClickEvent& ev) override;

private:
    void FillTopList();
    void FitTopColumn();

    DG::Button okButton;
    DG::Button cancelButton;
    DG::SingleSelListBox topList;

public:
    // Empty until the dialog is accepted; then the selected row's text as shown.
    GS::UniString chosenTopId;
};
