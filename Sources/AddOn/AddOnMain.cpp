// AddOnMain.cpp - the add-on's entry points, its registrations and the project event handler.
#include "AddOnMain.hpp"

#include "CheckPalette.hpp"
#include "RS.hpp"
#include "ResourceIds.hpp"

namespace {

constexpr const char* AddOnVersion = "1.0.0";
// ProjectEventHandlerProc has a case for each of these events. An event added to only one of the
// two places has no effect.
constexpr GSFlags ProjectEventMask = APINotify_New | APINotify_NewAndReset | APINotify_Open;

// Commands the menu handler serves beyond the two fixed menus. Each is offered as a menu of its own,
// registered and given the handler after the fixed steps, so those keep their order and failure codes.
constexpr short FurtherCommands[] = {FC_MENU_UPDATE_ALL, FC_MENU_CHECK_ALL, FC_MENU_LIVE_UPDATE,
                                     FC_MENU_CATCH_NEW, FC_MENU_SELF_TEST};

// Observes every room of the floor plan; a room observed already counts as done.
GSErrCode AttachObserversToAllRooms() {
    GS::Array<API_Guid> rooms;
    // Asks for the rooms of the floor plan across the project, whatever is selected.
    GSErrCode err = ACAPI_Element_GetElemList(API_ZoneID, &rooms, APIFilt_FromFloorplan, APINULLGuid);
    if (err != NoError) {
        DBPrintf("FC: Can't get room list.\n");
        return err;
    }
    for (const API_Guid& room : rooms) {
        // Stops at the first real failure; rooms handled before it stay observed, and a later call
        // passes over them through the APIERR_OBSERVED test.
        err = ACAPI_Element_AttachObserver(room, 0);
        if (err != NoError && err != APIERR_OBSERVED) {
            DBPrintf("FC: Can't attach element observer to room.\n");
            return err;
        }
    }
    return NoError;
}

} // namespace

extern "C" {

// Gives the host the add-on's name and description, both from string list FC_STR_ADDON_NAME of its
// own resources: string 1 is the name, string 2 a format that takes the version. Renumbering those
// strings would break the texts.
API_AddonType CheckEnvironment(API_EnvirParams* envir) {
    GS::UniString name;
    GS::UniString descriptionFormat;
    RSGetIndString(&name, FC_STR_ADDON_NAME, 1, ACAPI_GetOwnResModule());
    RSGetIndString(&descriptionFormat, FC_STR_ADDON_NAME, 2, ACAPI_GetOwnResModule());
    if (envir != nullptr) {
        envir->addOnInfo.name = name;
        envir->addOnInfo.description = GS::UniString::Printf(descriptionFormat, AddOnVersion);
    }
    // Preload has the add-on loaded when the program starts rather than at its first command,
    // which it needs in order to hear project events before the user picks a menu.
    return APIAddon_Preload;
}

// Registers menus and library only; the handlers follow in Initialize, which the host calls later.
// Each step returns its own error at once, so after a failure the remaining steps are not tried.
GSErrCode RegisterInterface(void) {
    GSErrCode err = ACAPI_Register_Menu(FC_MENU_CREATE, 0, MenuCode_UserDef, MenuFlag_SeparatorBefore);
    if (err != NoError) {
        DBPrintf("FC: RegisterInterface() ACAPI_Register_Menu MENU failed.\n");
        return err;
    }
    err = ACAPI_Register_Menu(FC_MENU_PALETTE, 0, MenuCode_UserDef, MenuFlag_Default);
    if (err != NoError) {
        DBPrintf("FC: RegisterInterface() ACAPI_Register_Menu PALETTE_MENU failed.\n");
        return err;
    }
    // The palette command is registered a second time, for the Palettes menu. Both places share
    // one resource id, so the single handler installed in Initialize serves both.
    err = ACAPI_Register_Menu(FC_MENU_PALETTE, 0, MenuCode_Palettes, MenuFlag_Default);
    if (err != NoError) {
        DBPrintf("FC: RegisterInterface() ACAPI_Register_Menu PALETTE_MENU in Palettes failed.\n");
        return err;
    }
    err = ACAPI_Register_BuiltInLibrary();
    if (err != NoError) {
        DBPrintf("FC: RegisterInterface() ACAPI_Register_BuiltInLibrary failed.\n");
        return err;
    }
    // Initialize walks the same list, so a command added to it gets both its menu and its handler.
    for (short menuResId : FurtherCommands) {
        err = ACAPI_Register_Menu(menuResId, 0, MenuCode_UserDef, MenuFlag_Default);
        if (err != NoError) {
            DBPrintf("FC: RegisterInterface() ACAPI_Register_Menu %d failed.\n", menuResId);
            return err;
        }
    }
    return NoError;
}

// Connects the menus registered before with MenuCommandHandler, then sets up the palette window,
// project events and element events. The first failure ends it with that step's error code.
GSErrCode Initialize(void) {
    GSErrCode err = ACAPI_Install_MenuHandler(FC_MENU_CREATE, MenuCommandHandler);
    if (err != NoError) {
        DBPrintf("FC: Initialize() ACAPI_Install_MenuHandler MENU failed.\n");
        return err;
    }
    err = ACAPI_Install_MenuHandler(FC_MENU_PALETTE, MenuCommandHandler);
    if (err != NoError) {
        DBPrintf("FC: Initialize() ACAPI_Install_MenuHandler ID_FC_PALETTE_MENU failed.\n");
        return err;
    }
    // The reference id given here is the one FreeData unregisters, so both must keep using
    // CheckPalette::refId.
    err = ACAPI_RegisterModelessWindow(CheckPalette::refId, CheckPalette::PaletteAPIControlCallBack,
                                       CheckPalette::paletteVisibility,
                                       GSGuid2APIGuid(CheckPalette::paletteGuid));
    if (err != NoError) {
        DBPrintf("FC: Initialize() ACAPI_RegisterModelessWindow failed.\n");
        return err;
    }
    err = ACAPI_Notify_CatchProjectEvent(ProjectEventMask, ProjectEventHandlerProc);
    if (err != NoError) {
        DBPrintf("FC: ACAPI_Notify_CatchProjectEvent failed.\n");
        return err;
    }
    // Names the function that receives the events of observed elements. It does not observe
    // anything by itself; AttachObserversToAllRooms does that for the rooms of a project.
    err = ACAPI_Notify_InstallElementObserver(ElementEventHandlerProc);
    if (err != NoError) {
        DBPrintf("FC: ACAPI_Notify_InstallElementObserver failed.\n");
        return err;
    }
    // Rooms drawn from now on are reported through this catch, while those already in the project
    // are reached through their observers. Zeroing the item first leaves every field but the type
    // empty.
    API_ToolBoxItem zoneItem = {};
    zoneItem.type.typeID = API_ZoneID;
    err = ACAPI_Notify_CatchNewElement(&zoneItem, ElementEventHandlerProc);
    if (err != NoError) {
        DBPrintf("FC: ACAPI_Notify_CatchNewElement failed.\n");
        return err;
    }
    // New labels go to the same handler as new rooms, so it has to tell the two apart by element
    // type.
    API_ToolBoxItem labelItem = {};
    labelItem.type.typeID = API_LabelID;
    err = ACAPI_Notify_CatchNewElement(&labelItem, ElementEventHandlerProc);
    if (err != NoError) return err;

    for (short menuResId : FurtherCommands) {
        err = ACAPI_Install_MenuHandler(menuResId, MenuCommandHandler);
        if (err != NoError) {
            DBPrintf("FC: Initialize() ACAPI_Install_MenuHandler %d failed.\n", menuResId);
            return err;
        }
    }
    return NoError;
}

GSErrCode FreeData(void) {
    return ACAPI_UnregisterModelessWindow(CheckPalette::refId);
}

} // extern "C"

// Each of these events brings in another set of elements, so the rooms are given their observers
// afresh. A failure to attach goes back to the host as the handler's result.
GSErrCode ProjectEventHandlerProc(API_NotifyEventID notifID, Int32 /*param*/) {
    switch (notifID) {
    case APINotify_New:
    case APINotify_NewAndReset:
    case APINotify_Open:
        return AttachObserversToAllRooms();
    default:
        return NoError;
    }
}
