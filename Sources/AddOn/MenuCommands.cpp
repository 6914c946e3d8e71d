// MenuCommands.cpp - the one handler of the add-on's menus, telling its commands apart by menu resource id.
#include "AddOnMain.hpp"

#include "CheckPalette.hpp"
#include "Flatcard.hpp"
#include "ResourceIds.hpp"
#include "SelfTest.hpp"

namespace {

// Returns an empty text when the conversion fails, so the alert that shows the code still appears,
// just without a number.
GS::UniString DecimalText(Int32 value) {
    char buffer[256] = {};
    if (GS::valuetostr(value, buffer, sizeof(buffer)) != NoError) return GS::UniString();
    return GS::UniString(buffer);
}

// The palette's constructor is the one place that throws; the user sees the palette's own error alert.
// Returns false when the palette could not be built.
template <class Action>
bool WithPalette(Action action) {
    try {
        // The action runs inside the same try block as GetInstance, so an exception from either
        // one ends in the alert and a false result.
        action(CheckPalette::GetInstance());
        return true;
    } catch (...) {
        DG::ErrorAlert("An unexpected error happened in the \"Flatcard\" Add-On.", GS::UniString(), "OK");
        return false;
    }
}

GSErrCode CreateStamps() {
    GS::HashSet<API_Guid> inconsistentRooms;
    GS::HashSet<API_Guid> wrongStamps;
    const GSErrCode err = CreateFlatcardsForAllOnFloorOrSelected(inconsistentRooms, wrongStamps);
    // On failure the two sets are dropped and the palette stays closed; the user sees the code in
    // the alert and the host receives the same code.
    if (err != NoError) {
        DG::Alert(ACAPI_GetOwnResModule(), FC_ALERT_COMMAND_ERROR, DecimalText(err), GS::UniString(),
                  GS::UniString(), GS::UniString());
        return err;
    }
    if (!inconsistentRooms.IsEmpty() || !wrongStamps.IsEmpty()) {
        // The result is ignored on purpose: a palette failure has already raised its own alert,
        // and the creation itself succeeded, so the command still returns NoError.
        WithPalette([&](CheckPalette& palette) {
            palette.AddInconsistentRooms(inconsistentRooms);
            palette.AddWrongStamps(wrongStamps);
            palette.Show(-32768);
        });
    }
    return NoError;
}

// Switching off removes only the handler: observers and the catching of new elements stay in place.
GSErrCode SwitchLiveUpdating(API_MenuItemRef itemRef) {
    GSFlags flags = 0;
    GSErrCode err = ACAPI_Interface(APIIo_GetMenuItemFlagsID, &itemRef, &flags);
    if (err != NoError) return err;

    // The menu item's check mark is the only record of the on/off state consulted here, so each
    // branch changes it last, after its host calls have succeeded.
    if ((flags & API_MenuItemChecked) != 0) {
        err = ACAPI_Notify_InstallElementObserver(nullptr);
        if (err != NoError) return err;
        flags = 0;
        return ACAPI_Interface(APIIo_SetMenuItemFlagsID, &itemRef, &flags);
    }

    GS::Array<API_Guid> rooms;
    err = ACAPI_Element_GetElemList(API_ZoneID, &rooms, APIFilt_FromFloorplan, APINULLGuid);
    if (err != NoError) return err;
    for (const API_Guid& room : rooms) {
        // Because switching off leaves observers attached, switching on again meets
        // APIERR_OBSERVED for rooms observed earlier. Treating that as a failure would stop live
        // updating from ever being switched back on.
        err = ACAPI_Element_AttachObserver(room, 0);
        if (err != NoError && err != APIERR_OBSERVED) return err;
    }
    // Installed only after the loop, so a failed attachment returns with the item unchecked and no
    // handler added; the next try passes over rooms already observed.
    err = ACAPI_Notify_InstallElementObserver(ElementEventHandlerProc);
    if (err != NoError) return err;
    flags |= API_MenuItemChecked;
    return ACAPI_Interface(APIIo_SetMenuItemFlagsID, &itemRef, &flags);
}

// Only ever switches catching on; choosing it again installs the same catching again.
GSErrCode SwitchCatchingNewElements(API_MenuItemRef itemRef) {
    GSFlags flags = 0;
    GSErrCode err = ACAPI_Interface(APIIo_GetMenuItemFlagsID, &itemRef, &flags);
    if (err != NoError) return err;
    for (API_ElemTypeID type : {API_ZoneID, API_LabelID}) {
        API_ToolBoxItem item = {};
        item.type.typeID = type;
        // If zones succeed and labels fail, zone catching stays installed while the item's flags
        // remain as they were; choosing the command again repeats both.
        err = ACAPI_Notify_CatchNewElement(&item, ElementEventHandlerProc);
        if (err != NoError) return err;
    }
    flags |= API_MenuItemChecked;
    return ACAPI_Interface(APIIo_SetMenuItemFlagsID, &itemRef, &flags);
}

void RunSelfTest() {
    ACAPI_WriteReport("Run Tests... ------------", false);
    RunAllTests();
    ACAPI_WriteReport("DONE --------------------", false);
}

} // namespace

// Dispatch looks at the menu resource id alone, not at the item index within the menu. An unknown
// id or a null pointer counts as success.
GSErrCode MenuCommandHandler(const API_MenuParams* menuParams) {
    if (menuParams == nullptr) return NoError;
    switch (menuParams->menuItemRef.menuResID) {
    case FC_MENU_CREATE:
        return CreateStamps();
    case FC_MENU_PALETTE:
        CheckPalette::ShowPalette();
        return NoError;
    case FC_MENU_UPDATE_ALL:
        // The update runs first and the palette is shown only if nothing was thrown.
        if (WithPalette([](CheckPalette& palette) { palette.StampsUpdate(CheckPalette::AllStamps); }))
            CheckPalette::ShowPalette();
        return NoError;
    case FC_MENU_CHECK_ALL:
        if (WithPalette([](CheckPalette& palette) { palette.FullRoomsCheck(); })) CheckPalette::ShowPalette();
        return NoError;
    case FC_MENU_LIVE_UPDATE:
        return SwitchLiveUpdating(menuParams->menuItemRef);
    case FC_MENU_CATCH_NEW:
        return SwitchCatchingNewElements(menuParams->menuItemRef);
    case FC_MENU_SELF_TEST:
        RunSelfTest();
        return NoError;
    default:
        return NoError;
    }
}
