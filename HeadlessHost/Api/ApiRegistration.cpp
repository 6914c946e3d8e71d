// ApiRegistration.cpp - the add-on's menus, menu handler, palette registrations and menu item flags.
#include "ACAPinc.hpp"
#include "Host.hpp"

#include <algorithm>

namespace {

// The check mark a menu item starts with is the add-on's resources' to give: a string list marked `checked`.
GSFlags InitialMenuItemFlags(short menuResId) {
    return Headless::Host::Get().resources.checkedMenus.count(menuResId) != 0 ? API_MenuItemChecked : 0;
}

GSFlags& MenuItemFlags(Headless::AddOnRegistry& registry, short menuResId) {
    auto [it, added] = registry.menuItemFlags.try_emplace(menuResId, 0);
    if (added) it->second = InitialMenuItemFlags(menuResId);
    return it->second;
}

bool IsRegistered(const Headless::AddOnRegistry& registry, short menuResId) {
    return std::any_of(registry.menus.begin(), registry.menus.end(),
                       [menuResId](const Headless::MenuRegistration& m) { return m.menuResId == menuResId; });
}

} // namespace

GSErrCode ACAPI_Register_Menu(short menuStrResID, short promptStrResID, APIMenuCodeID menuPosCode,
                              GSFlags menuFlags) {
    Headless::Host& host = Headless::Host::Get();
    if (GSErrCode err = host.faults.Enter("ACAPI_Register_Menu"); err != NoError) return err;
    // A menu's text comes from its string list; without one there is nothing to show.
    if (host.resources.stringLists.count(menuStrResID) == 0) return APIERR_BADPARS;
    host.registry.menus.push_back({menuStrResID, promptStrResID, menuPosCode, menuFlags});
    MenuItemFlags(host.registry, menuStrResID);
    return NoError;
}

GSErrCode ACAPI_Install_MenuHandler(short menuStrResID, APIMenuCommandProc* handlerProc) {
    Headless::Host& host = Headless::Host::Get();
    if (GSErrCode err = host.faults.Enter("ACAPI_Install_MenuHandler"); err != NoError) return err;
    if (handlerProc == nullptr) return APIERR_BADPARS;
    if (!IsRegistered(host.registry, menuStrResID)) return APIERR_NOTREGISTERED;
    host.registry.menuHandlers[menuStrResID] = handlerProc;
    MenuItemFlags(host.registry, menuStrResID);
    return NoError;
}

GSErrCode ACAPI_RegisterModelessWindow(Int32 referenceID, APIPaletteControlCallBackProc* callBackProc,
                                       GSFlags controlFlags, const API_Guid& paletteGuid) {
    Headless::Host& host = Headless::Host::Get();
    if (GSErrCode err = host.faults.Enter("ACAPI_RegisterModelessWindow"); err != NoError) return err;
    if (callBackProc == nullptr) return APIERR_BADPARS;
    auto& palettes = host.registry.palettes;
    if (std::any_of(palettes.begin(), palettes.end(),
                    [referenceID](const Headless::PaletteRegistration& p) { return p.refId == referenceID; }))
        return APIERR_GENERAL;
    palettes.push_back({referenceID, callBackProc, controlFlags, paletteGuid});
    return NoError;
}

GSErrCode ACAPI_UnregisterModelessWindow(Int32 referenceID) {
    Headless::Host& host = Headless::Host::Get();
    if (GSErrCode err = host.faults.Enter("ACAPI_UnregisterModelessWindow"); err != NoError) return err;
    auto& palettes = host.registry.palettes;
    auto it =
        std::find_if(palettes.begin(), palettes.end(), [referenceID](const Headless::PaletteRegistration& p) {
            return p.refId == referenceID;
        });
    if (it == palettes.end()) return APIERR_NOTREGISTERED;
    palettes.erase(it);
    return NoError;
}

GSErrCode ACAPI_Interface(API_InterfaceID code, void* par1, void* par2) {
    Headless::Host& host = Headless::Host::Get();
    if (GSErrCode err = host.faults.Enter("ACAPI_Interface"); err != NoError) return err;
    if (code != APIIo_GetMenuItemFlagsID && code != APIIo_SetMenuItemFlagsID) return APIERR_BADPARS;
    const auto* ref = static_cast<const API_MenuItemRef*>(par1);
    auto* flags = static_cast<GSFlags*>(par2);
    if (ref == nullptr || flags == nullptr) return APIERR_BADPARS;
    // Any menu id is answered, registered or not: the add-on's commands beyond its two registered menus are
    // run by id and keep their check marks here all the same.
    GSFlags& stored = MenuItemFlags(host.registry, ref->menuResID);
    if (code == APIIo_GetMenuItemFlagsID)
        *flags = stored;
    else
        stored = *flags;
    return NoError;
}
