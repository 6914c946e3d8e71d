// CheckPalette.cpp - the check palette: its lists, buttons, resizing and the host's control messages.
#include "CheckPalette.hpp"

#include "Flatcard.hpp"
#include "RS.hpp"
#include "ResourceIds.hpp"

#include <cstddef>

namespace {

// The host's GUID type holds its 16 bytes as four 32-bit words; their wrap-around sum is a stable id.
Int32 RefIdFromGuid(const GS::Guid& guid) {
    const UInt32* words = guid.GetWords();
    // Unsigned, because overflow then wraps by definition: 0xFFFFFFFF + 2 gives 1. A signed sum
    // would be undefined.
    UInt32 sum = 0;
    for (int i = 0; i < 4; ++i)
        sum += words[i];
    return static_cast<Int32>(sum);
}

GS::UniString DecimalText(Int32 value) {
    char buffer[256] = {};
    // A failed conversion gives an empty text, so callers show a blank and not a stale or partial
    // number.
    if (GS::valuetostr(value, buffer, sizeof(buffer)) != NoError) return GS::UniString();
    return GS::UniString(buffer);
}

// A fixed-size text field of an element record; the host need not terminate a text that fills it.
template <std::size_t N>
GS::UniString FieldText(const GS::uchar_t (&field)[N]) {
    // Stops at the first zero or at N, whichever comes first, and passes the length on, so a
    // completely filled field is never read past its end.
    USize length = 0;
    while (length < N && field[length] != 0)
        ++length;
    return GS::UniString(field, length);
}

void ShowCommandError(GSErrCode err) {
    DG::Alert(ACAPI_GetOwnResModule(), FC_ALERT_COMMAND_ERROR, DecimalText(err), GS::UniString(),
              GS::UniString(), GS::UniString());
}

// Set once the instance is fully built, so ShowPalette can hide a palette without building one.
CheckPalette* builtInstance = nullptr;

} // namespace

const GS::Guid CheckPalette::paletteGuid("45D7CAFB-970B-4D95-BF7A-697E894006AF");
// Must stay below paletteGuid: statics in one source file are initialised in order, and this one
// reads the guid's words.
const Int32 CheckPalette::refId = RefIdFromGuid(CheckPalette::paletteGuid);
const UInt32 CheckPalette::paletteVisibility = API_PalEnabled_FloorPlan;

// The numbers given to the items are their ids in the palette's resource. ButtonClicked switches
// on 5, 9 and 10, so a renumbering has to be made in the resource, here and there together.
CheckPalette::CheckPalette()
    : DG::Palette(ACAPI_GetOwnResModule(), FC_PALETTE_CHECK, ACAPI_GetOwnResModule(), paletteGuid),
      roomsSeparator(*this, 2), roomsLabel(*this, 3), roomsList(*this, 4), checkRoomsButton(*this, 5),
      stampsSeparator(*this, 6), stampsLabel(*this, 7), stampsList(*this, 8), updateListedButton(*this, 9),
      updateAllButton(*this, 10) {
    // The observers are attached before event processing begins; the destructor undoes these steps
    // in reverse order.
    Attach(*this);
    AttachToAllItems(*this);
    BeginEventProcessing();

    // One set of four headings serves both lists: the rooms use all of them, the stamps reuse the
    // third and fourth for story and TOP ID. Resource strings and columns count from 1, the array
    // from 0.
    GS::UniString headers[4];
    for (Int32 i = 0; i < 4; ++i)
        RSGetIndString(&headers[i], FC_STR_PALETTE_HEADERS, i + 1, ACAPI_GetOwnResModule(), 0);

    roomsList.SetTabFieldCount(4);
    for (short column = 1; column <= 4; ++column)
        roomsList.SetHeaderItemText(column, headers[column - 1]);
    stampsList.SetTabFieldCount(2);
    stampsList.SetHeaderItemText(1, headers[2]);
    stampsList.SetHeaderItemText(2, headers[3]);

    SetupLists();
    // Comes last, so a constructor that throws earlier leaves the pointer null and nobody reaches
    // a half-built palette.
    builtInstance = this;
}

CheckPalette::~CheckPalette() {
    // Cleared first, so a RefreshStampRows call during teardown finds no palette to fill.
    builtInstance = nullptr;
    EndEventProcessing();
    DetachFromAllItems(*this);
    Detach(*this);
}

CheckPalette& CheckPalette::GetInstance() {
    // A throwing constructor leaves the static unbuilt, so the next call tries again.
    static CheckPalette instance;
    return instance;
}

void CheckPalette::RefreshStampRows() {
    if (builtInstance != nullptr) builtInstance->FillStampsList();
}

void CheckPalette::ShowPalette() {
    try {
        GetInstance().Show(-32768);
    } catch (...) {
        DG::ErrorAlert("An unexpected error happened in the \"Flatcard\" Add-On.", GS::UniString(), "OK");
        if (builtInstance != nullptr) {
            // Hiding may throw as well; swallowing that keeps exceptions from leaving ShowPalette,
            // which has already told the user.
            try {
                builtInstance->Hide();
            } catch (...) {
            }
        }
    }
}

GSErrCode CheckPalette::PaletteAPIControlCallBack(Int32 referenceID, API_PaletteMessageID messageID,
                                                  GS::IntPtr param) {
    // Messages meant for another palette are answered with NoError and must not build this one.
    if (referenceID != refId) return NoError;
    try {
        CheckPalette& palette = GetInstance();
        switch (messageID) {
        case APIPalMsg_ClosePalette:
        case APIPalMsg_HidePalette_Begin:
            // wasVisible carries the state from the begin message to the end message. A visible
            // palette is noted and hidden here, and HidePalette_End shows it again. If it was
            // already hidden, the flag is cleared and the end message leaves it hidden.
            if (palette.IsVisible()) {
                palette.wasVisible = true;
                palette.Hide();
            } else {
                palette.wasVisible = false;
            }
            break;
        case APIPalMsg_HidePalette_End:
            if (palette.wasVisible && !palette.IsVisible()) ShowPalette();
            break;
        case APIPalMsg_DisableItems_Begin:
            palette.DisableItems();
            break;
        case APIPalMsg_DisableItems_End:
            palette.EnableItems();
            break;
        case APIPalMsg_OpenPalette:
            palette.wasVisible = true;
            if (!palette.IsVisible()) ShowPalette();
            break;
        case APIPalMsg_IsPaletteVisible:
            // For this message param carries the address of the host's bool, which receives the
            // answer; zero means there is nowhere to write.
            if (param != 0) *reinterpret_cast<bool*>(param) = palette.IsVisible();
            break;
        default:
            break;
        }
    } catch (...) {
        // The host's palette handling must not see our failures; the palette stays as it is.
    }
    return NoError;
}

// The guid sets are the record and the list boxes only a view of them, so this method and its
// three siblings change the set first and then rebuild the rows.
void CheckPalette::ConsiderConsistent(const GS::HashSet<API_Guid>& rooms) {
    for (const API_Guid& guid : rooms)
        inconsistentRoomGuids.Delete(guid);
    FillRoomsList();
}

void CheckPalette::AddInconsistentRooms(const GS::HashSet<API_Guid>& rooms) {
    for (const API_Guid& guid : rooms)
        inconsistentRoomGuids.Add(guid);
    FillRoomsList();
}

void CheckPalette::AddWrongStamps(const GS::HashSet<API_Guid>& stamps) {
    for (const API_Guid& guid : stamps)
        wrongStampGuids.Add(guid);
    FillStampsList();
}

void CheckPalette::ConsiderStampsCorrect(const GS::HashSet<API_Guid>& stamps) {
    for (const API_Guid& guid : stamps)
        wrongStampGuids.Delete(guid);
    FillStampsList();
}

void CheckPalette::FullRoomsCheck() {
    GS::HashSet<API_Guid> rooms;
    const GSErrCode err = CheckAllRooms(rooms);
    // Inconsistent rooms are a finding, not a failure, and go on to the list. With any other error
    // the previous list stays untouched.
    if (err != NoError && err != FC_ERR_INCONSISTENT_ROOMS) {
        ShowCommandError(err);
        return;
    }
    // The check covered all rooms, so its result replaces the set, and rooms that have become
    // consistent drop out. AddInconsistentRooms, in contrast, only merges.
    inconsistentRoomGuids.Swap(rooms);
    FillRoomsList();
}

void CheckPalette::StampsUpdate(UpdateFlag flag) {
    GS::HashSet<API_Guid> rooms;
    const GSErrCode err =
        flag == AllStamps ? UpdateAllStamps(wrongStampGuids, rooms) : UpdateStamps(wrongStampGuids, rooms);
    // Unreserved rooms raise no alert here. Both lists are refilled even after an error, since
    // part of the work may have been done.
    if (err != NoError && err != FC_ERR_ROOMS_NOT_RESERVED) ShowCommandError(err);
    FillStampsList();
    for (const API_Guid& guid : rooms)
        inconsistentRoomGuids.Add(guid);
    FillRoomsList();
}

void CheckPalette::PanelOpened(const DG::PanelOpenEvent&) {
    SetupLists();
}

void CheckPalette::PanelCloseRequested(const DG::PanelCloseRequestEvent&, bool* accepted) {
    // Closing only hides the palette: the single instance and its guid sets live on, so the listed
    // elements are still there when it is shown again.
    if (IsVisible()) {
        wasVisible = true;
        Hide();
    } else {
        wasVisible = false;
    }
    if (accepted != nullptr) *accepted = true;
}

void CheckPalette::PanelResized(const DG::PanelResizeEvent& ev) {
    const short dh = ev.GetHorizontalChange();
    const short dv = ev.GetVerticalChange();
    if (dh == 0 && dv == 0) return;

    // Taken from the palette's width and not from the change, because halving odd changes would
    // lose a pixel each time. At width 400 both buttons are 180 wide, the second from 205 to 385.
    const short half = static_cast<short>(GetWidth() / 2);
    updateListedButton.SetWidth(static_cast<short>(half - 20));
    updateAllButton.SetWidth(static_cast<short>(half - 20));
    DG::Point position = updateAllButton.GetPosition();
    position.x = static_cast<short>(half + 5);
    updateAllButton.SetPosition(position);

    BeginMoveResizeItems();
    roomsSeparator.Resize(dh, 0);
    roomsLabel.Resize(dh, 0);
    // Only the rooms list takes up the change in height. Everything below it moves by dv, and the
    // stamps list keeps its height.
    roomsList.Resize(dh, dv);
    checkRoomsButton.MoveAndResize(0, dv, dh, 0);
    stampsSeparator.MoveAndResize(0, dv, dh, 0);
    stampsLabel.MoveAndResize(0, dv, dh, 0);
    stampsList.MoveAndResize(0, dv, dh, 0);
    // Width and horizontal position were set above, so the two buttons only move vertically here.
    updateListedButton.Move(0, dv);
    updateAllButton.Move(0, dv);
    EndMoveResizeItems();
    SetupLists();
}

void CheckPalette::ButtonClicked(const DG::ButtonClickEvent& ev) {
    if (ev.GetSource() == nullptr) return;
    switch (ev.GetSource()->GetId()) {
    case 5:
        FullRoomsCheck();
        break;
    case 9:
        StampsUpdate(ListedStamps);
        break;
    case 10:
        StampsUpdate(AllStamps);
        break;
    default:
        break;
    }
}

void CheckPalette::SetupLists() {
    // The last column ends at 5a, so up to four pixels at the right carry no column.
    const short a = static_cast<short>(roomsList.GetItemWidth() / 5);
    // A list 404 wide gives a = 80: three columns of 80 and one of 160, ending at 400.
    const short roomSizes[4] = {a, a, a, static_cast<short>(2 * a)};
    const short roomBegins[4] = {0, a, static_cast<short>(2 * a), static_cast<short>(3 * a)};
    const short roomEnds[4] = {a, static_cast<short>(2 * a), static_cast<short>(3 * a),
                               static_cast<short>(5 * a)};
    for (short i = 0; i < 4; ++i) {
        // Headings take widths while cells take begin and end positions; both come from the same
        // a, which keeps headings above their columns.
        roomsList.SetHeaderItemSize(static_cast<short>(i + 1), roomSizes[i]);
        roomsList.SetTabFieldProperties(static_cast<short>(i + 1), roomBegins[i], roomEnds[i],
                                        DG::ListBox::DefaultJust, DG::ListBox::NoTruncate, false, true);
    }

    const short b = static_cast<short>(stampsList.GetItemWidth() / 3);
    stampsList.SetHeaderItemSize(1, b);
    stampsList.SetHeaderItemSize(2, static_cast<short>(2 * b));
    stampsList.SetTabFieldProperties(1, 0, b, DG::ListBox::DefaultJust, DG::ListBox::NoTruncate, false, true);
    stampsList.SetTabFieldProperties(2, b, static_cast<short>(3 * b), DG::ListBox::DefaultJust,
                                     DG::ListBox::NoTruncate, false, true);
}

void CheckPalette::FillRoomsList() {
    // Item 0 addresses all rows, so the list is emptied before it is rebuilt from the set.
    roomsList.DeleteItem(0);
    for (const API_Guid& guid : inconsistentRoomGuids) {
        API_Element element = {};
        element.header.guid = guid;
        if (ACAPI_Element_Get(&element, 0) != NoError)
            continue; // gone or unreadable: no row, but the room stays listed in the set

        GS::UniString topId;
        if (GetSingleUniStringParam(guid, RoomTopIdParam, topId) == FC_ERR_NO_SUCH_PARAM) topId = "N/A";

        roomsList.AppendItem();
        // Item -1 is the last row, the one just appended. The order number, name, story, TOP ID is
        // also what PaletteRowElements expects when it reads a row back, so change both together.
        roomsList.SetTabItemText(-1, 1, FieldText(element.zone.roomNoStr));
        roomsList.SetTabItemText(-1, 2, FieldText(element.zone.roomName));
        roomsList.SetTabItemText(-1, 3, DecimalText(element.header.floorInd));
        roomsList.SetTabItemText(-1, 4, topId);
    }
}

void CheckPalette::FillStampsList() {
    stampsList.DeleteItem(0);
    for (const API_Guid& guid : wrongStampGuids) {
        API_Elem_Head header = {};
        header.guid = guid;
        // A stamp that an undo took away gets no row but keeps its place in the set, which is how
        // RefreshStampRows can show it again after a redo.
        if (ACAPI_Element_GetHeader(&header, 0) != NoError) continue;

        GS::UniString topId;
        GetSingleUniStringParam(guid, StampTopIdParam, topId);

        stampsList.AppendItem();
        stampsList.SetTabItemText(-1, 1, DecimalText(header.floorInd));
        stampsList.SetTabItemText(-1, 2, topId);
    }
}
