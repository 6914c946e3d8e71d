// Preferences.cpp - the add-on's stored preference and the missing-TOP-ID warning it governs.
#include "Preferences.hpp"

#include "DG.hpp"
#include "ResourceIds.hpp"

#include <cstddef>
#include <cstring>

namespace {

constexpr GSSize PreferencesSize = sizeof(FCPreferences);
constexpr FCPreferences DefaultPreferences = {1, true, {0, 0, 0}};

} // namespace

FCPreferences LoadPreferences() {
    Int32 version = 0;
    GSSize storedSize = 0;
    if (ACAPI_GetPreferences_Platform(&version, &storedSize, nullptr, nullptr) != NoError ||
        version != FCPreferencesVersion)
        return DefaultPreferences;
    // Version 1 is 8 bytes by definition; a record of any other size was not written by this add-on and
    // its layout is unknown, so it counts as nothing valid stored.
    if (storedSize != PreferencesSize) return DefaultPreferences;

    // Read as bytes: a stored flag byte other than 0 or 1 must not become an invalid bool.
    unsigned char bytes[PreferencesSize] = {};
    GSSize size = PreferencesSize;
    GS::PlatformSign sign = GS::Mac_Platform_Sign;
    if (ACAPI_GetPreferences_Platform(&version, &size, bytes, &sign) != NoError) return DefaultPreferences;

    FCPreferences prefs = DefaultPreferences;
    std::memcpy(&prefs.reserved, bytes, sizeof prefs.reserved);
    prefs.showRoomsWoApartmentIdWarning = bytes[offsetof(FCPreferences, showRoomsWoApartmentIdWarning)] != 0;
    std::memcpy(prefs.padding, bytes + offsetof(FCPreferences, padding), sizeof prefs.padding);
    if (sign != GS::Mac_Platform_Sign) {
        IVLong(sign, &prefs.reserved);
        IVBool(sign, &prefs.showRoomsWoApartmentIdWarning);
    }
    return prefs;
}

GSErrCode SavePreferences(FCPreferences& prefs) {
    return ACAPI_SetPreferences(FCPreferencesVersion, PreferencesSize, &prefs);
}

void ShowRoomsWoApartmentIdWarning() {
    FCPreferences prefs = LoadPreferences();
    if (!prefs.showRoomsWoApartmentIdWarning) return;
    constexpr short DoNotShowAgain = 3;
    if (DG::Alert(ACAPI_GetOwnResModule(), FC_ALERT_ROOMS_WO_TOP_ID, GS::UniString(), GS::UniString(),
                  GS::UniString(), GS::UniString()) != DoNotShowAgain)
        return;
    prefs.showRoomsWoApartmentIdWarning = false;
    // A failed store is not reported: the warning simply comes again next time.
    SavePreferences(prefs);
}
