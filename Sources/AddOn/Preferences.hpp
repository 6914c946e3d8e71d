// Preferences.hpp - the add-on's one preference and the missing-TOP-ID warning it governs.
#pragma once

#include "ACAPinc.hpp"

struct FCPreferences {
    Int32 reserved;
    bool showRoomsWoApartmentIdWarning;
    char padding[3];
};
static_assert(sizeof(FCPreferences) == 8);

constexpr Int32 FCPreferencesVersion = 1;

FCPreferences LoadPreferences();
GSErrCode SavePreferences(FCPreferences& prefs);
void ShowRoomsWoApartmentIdWarning();
