// AddOnRegistry.hpp - what the loaded add-on registered: menus, handlers, palettes, its built-in library.
#pragma once

#include "APIdefs.hpp"

#include <map>
#include <vector>

namespace Headless {

struct MenuRegistration {
    short menuResId = 0;
    short promptResId = 0;
    APIMenuCodeID posCode = MenuCode_UserDef;
    GSFlags flags = 0;
};

struct PaletteRegistration {
    Int32 refId = 0;
    APIPaletteControlCallBackProc* callback = nullptr;
    GSFlags controlFlags = 0;
    API_Guid guid = APINULLGuid;
};

struct AddOnRegistry {
    std::vector<MenuRegistration> menus;
    std::map<short, APIMenuCommandProc*> menuHandlers;
    std::map<short, GSFlags> menuItemFlags; // by menu resource id; the check mark is 0x2
    std::vector<PaletteRegistration> palettes;
    bool builtInLibraryRegistered = false;
    void Clear() { *this = AddOnRegistry(); }
};

} // namespace Headless
