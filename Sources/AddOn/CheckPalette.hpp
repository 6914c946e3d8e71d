// CheckPalette.hpp - the modeless palette listing inconsistent rooms and wrong stamps.
#pragma once

#include "ACAPinc.hpp"
#include "DG.hpp"

class CheckPalette : public DG::Palette,
                     public DG::PanelObserver,
                     public DG::ButtonItemObserver,
                     public DG::ListBoxObserver,
                     public DG::CompoundItemObserver {
public:
    enum UpdateFlag : Int16 { ListedStamps = 0, AllStamps = 1 };

    static const GS::Guid paletteGuid;
    // Derived from paletteGuid; PaletteAPIControlCallBack ignores messages that carry another
    // reference.
    static const Int32 refId;
    static const UInt32 paletteVisibility;

    // Built on first use; lives until the add-on image is unloaded. Throws when the palette cannot be built.
    static CheckPalette& GetInstance();
    static void ShowPalette();
    // The stamps' rows again, when the palette is built: a listed stamp an undo took away has no row, and
    // gets it back when a redo brings it back.
    static void RefreshStampRows();
    static GSErrCode PaletteAPIControlCallBack(Int32 referenceID, API_PaletteMessageID messageID,
                                               GS::IntPtr param);

    ~CheckPalette() override;

    void ConsiderConsistent(const GS::HashSet<API_Guid>& rooms);
    void AddInconsistentRooms(const GS::HashSet<API_Guid>& rooms);
    void AddWrongStamps(const GS::HashSet<API_Guid>& stamps);
    void ConsiderStampsCorrect(const GS::HashSet<API_Guid>& stamps);
    // Refers to the live set, so its content changes with later updates; copy it before changing
    // the palette while iterating.
    const GS::HashSet<API_Guid>& WrongStamps() const { return wrongStampGuids; }
    const GS::HashSet<API_Guid>& InconsistentRooms() const { return inconsistentRoomGuids; }
    void FullRoomsCheck();
    void StampsUpdate(UpdateFlag flag);

    void PanelOpened(const DG::PanelOpenEvent& ev) override;
    void PanelCloseRequested(const DG::PanelCloseRequestEvent& ev, bool* accepted) override;
    void PanelResized(const DG::PanelResizeEvent& ev) override;
    void ButtonClicked(const DG::ButtonClickEvent& ev) override;

private:
    CheckPalette();

    void SetupLists();
    void FillRoomsList();
    void FillStampsList();

    DG::Separator roomsSeparator;
    DG::LeftText roomsLabel;
    DG::SingleSelListBox roomsList;
    DG::Button checkRoomsButton;
    DG::Separator stampsSeparator;
    DG::LeftText stampsLabel;
    DG::SingleSelListBox stampsList;
    DG::Button updateListedButton;
    DG::Button updateAllButton;

    // May hold more rooms than the list has rows, since unreadable ones are skipped when drawing.
    GS::HashSet<API_Guid> inconsistentRoomGuids;
    GS::HashSet<API_Guid> wrongStampGuids;
    // Carries the visibility from the host's hide-begin message to its hide-end message.
    bool wasVisible = false;
};
