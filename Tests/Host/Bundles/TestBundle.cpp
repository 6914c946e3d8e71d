// TestBundle.cpp - a tiny add-on for the loader's tests, built in variants that fail in chosen ways.
//
// The host's test program gathers every source under Tests/Host, this one included; only the bundle
// targets define FC_TEST_BUNDLE, so there it compiles to nothing.
#ifdef FC_TEST_BUNDLE

#include "ACAPinc.hpp"

namespace {

[[maybe_unused]] GSErrCode MenuHandler(const API_MenuParams* params) {
    DBPrintf("test bundle: menu %d item %d\n", params->menuItemRef.menuResID, params->menuItemRef.itemIndex);
    return params->menuItemRef.menuResID == 7 ? APIERR_GENERAL : NoError;
}

[[maybe_unused]] GSErrCode PaletteCallback(Int32 referenceID, API_PaletteMessageID messageID,
                                           GS::IntPtr param) {
    if (messageID == APIPalMsg_IsPaletteVisible) *reinterpret_cast<bool*>(param) = true;
    DBPrintf("test bundle: palette %d message %d\n", referenceID, static_cast<int>(messageID));
    return NoError;
}

} // namespace

extern "C" {

API_AddonType CheckEnvironment(API_EnvirParams* envir) {
    envir->addOnInfo.name = "Test Bundle";
    envir->addOnInfo.description = "Loads for the loader's tests.";
    return APIAddon_Preload;
}

GSErrCode RegisterInterface() {
    return ACAPI_Register_Menu(1, 0, MenuCode_UserDef, MenuFlag_Default);
}

#ifndef FC_TEST_BUNDLE_NO_INITIALIZE
GSErrCode Initialize() {
    if (GSErrCode err = ACAPI_Install_MenuHandler(1, MenuHandler); err != NoError) return err;
    if (GSErrCode err = ACAPI_RegisterModelessWindow(42, PaletteCallback, 1, APINULLGuid); err != NoError)
        return err;
#ifdef FC_TEST_BUNDLE_FAILING_INITIALIZE
    return APIERR_GENERAL;
#else
    return NoError;
#endif
}
#endif

GSErrCode FreeData() {
    DBPrintf("test bundle: FreeData\n");
    return NoError;
}
}

#endif
