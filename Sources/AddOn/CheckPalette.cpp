// CheckPalette.cpp - the check palette: its lists, buttons, resizing and the host's control messages.
#include "CheckPalette.hpp"

#include "ResourceIds.hpp"

const GS::Guid CheckPalette::paletteGuid("45D7CAFB-970B-4D95-BF7A-697E894006AF");
const Int32 CheckPalette::refId = 0;
const UInt32 CheckPalette::paletteVisibility = API_PalEnabled_FloorPlan;

CheckPalette::CheckPalette()
    : DG::Palette(ACAPI_GetOwnResModule(), FC_PALETTE_CHECK, ACAPI_GetOwnResModule(), paletteGuid),
      roomsSeparator(*this, 2), roomsLabel(*this, 3), roomsList(*this, 4), checkRoomsButton(*this, 5),
      stampsSeparator(*this, 6), stampsLabel(*this, 7), stampsList(*this, 8), updateListedButton(*this, 9),
      updateAllButton(*this, 10) {}

CheckPalette::~CheckPalette() = default;

CheckPalette& CheckPalette::GetInstance() {
    static CheckPalette instance;
    return instance;
}

void CheckPalette::ShowPalette() {}
GSErrCode CheckPalette::PaletteAPIControlCallBack(Int32, API_PaletteMessageID, GS::IntPtr) {
    return NoError;
}
void CheckPalette::ConsiderConsistent(const GS::HashSet<API_Guid>&) {}
void CheckPalette::AddInconsistentRooms(const GS::HashSet<API_Guid>&) {}
void CheckPalette::AddWrongStamps(const GS::HashSet<API_Guid>&) {}
void CheckPalette::ConsiderStampsCorrect(const GS::HashSet<API_Guid>&) {}
void CheckPalette::FullRoomsCheck() {}
void CheckPalette::StampsUpdate(UpdateFlag) {}
void CheckPalette::PanelOpened(const DG::PanelOpenEvent&) {}
void CheckPalette::PanelCloseRequested(const DG::PanelCloseRequestEvent&, bool*) {}
void CheckPalette::PanelResized(const DG::PanelResizeEvent&) {}
void CheckPalette::ButtonClicked(const DG::ButtonClickEvent&) {}
void CheckPalette::SetupLists() {}
void CheckPalette::FillRoomsList() {}
void CheckPalette::FillStampsList() {}
