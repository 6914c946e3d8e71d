// Preferences.cpp - the add-on's stored preference and the missing-TOP-ID warning it governs.
#include "Preferences.hpp"

FCPreferences LoadPreferences() {
    return FCPreferences{1, true, {0, 0, 0}};
}
GSErrCode SavePreferences(FCPreferences&) {
    return NoError;
}
void ShowRoomsWoApartmentIdWarning() {}
