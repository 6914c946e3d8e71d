// PreferencesFuzz.cpp - fuzzes the stored preferences: the host's preferences file and the add-on's
// reading of whatever record it holds (any version, size, byte order and bytes).
#include "FuzzTargets.hpp"
#include "Host.hpp"
#include "Preferences.hpp"
#include "PreferencesStore.hpp"

#include <cstring>

std::string FuzzCheck::Preferences(const std::string& input) {
    Headless::PreferencesStore& store = Headless::Host::Get().preferences;
    store = Headless::PreferencesStore();
    store.filePath.clear(); // kept in memory: nothing is written to a file
    std::string error;
    if (!store.LoadText(input, &error))
        return store.present   ? "a refused file left a record"
               : error.empty() ? "refused without a problem"
                               : "";
    FCPreferences prefs = LoadPreferences();
    if (!store.present || store.version != FCPreferencesVersion || store.bytes.size() != sizeof prefs)
        return prefs.reserved == 1 && prefs.showRoomsWoApartmentIdWarning
                   ? ""
                   : "anything but a version-1 record of 8 bytes must read as the defaults";
    // The flag is read as a byte, so any stored byte gives a valid bool; a foreign sign swaps the integer.
    UInt32 reserved = 0;
    std::memcpy(&reserved, store.bytes.data(), sizeof reserved);
    if (store.platformSign != GS::Mac_Platform_Sign) reserved = __builtin_bswap32(reserved);
    if (prefs.reserved != static_cast<Int32>(reserved) ||
        prefs.showRoomsWoApartmentIdWarning != (store.bytes[4] != 0))
        return "the record read is not the record stored";
    // Written back, it is the same record, now in this platform's byte order.
    if (SavePreferences(prefs) != NoError || store.platformSign != GS::Act_Platform_Sign ||
        LoadPreferences().reserved != prefs.reserved)
        return "the record written back reads differently";
    return {};
}

FC_FUZZ_ENTRY(FuzzCheck::Preferences)
