// ApiPreferences.cpp - the add-on's preferences record: ACAPI_GetPreferences_Platform, ACAPI_SetPreferences.
#include "ACAPinc.hpp"
#include "Host.hpp"

#include <algorithm>
#include <cstring>

GSErrCode ACAPI_GetPreferences_Platform(Int32* version, GSSize* nByte, void* data,
                                        unsigned short* platformSign) {
    Headless::Host& host = Headless::Host::Get();
    if (GSErrCode err = host.faults.Enter("ACAPI_GetPreferences_Platform"); err != NoError) return err;
    if (version == nullptr || nByte == nullptr) return APIERR_BADPARS;
    const Headless::PreferencesStore& store = host.preferences;
    // Having no record is not an error: version and size come back as 0, while data and
    // platformSign are left untouched.
    if (!store.present) {
        *version = 0;
        *nByte = 0;
        return NoError;
    }
    GSSize stored = static_cast<GSSize>(store.bytes.size());
    if (data != nullptr) {
        // *nByte is the room the caller has; a larger record is cut to it rather than overrunning the buffer.
        GSSize room = std::max<GSSize>(0, std::min(*nByte, stored));
        // With 100 bytes stored and room for 40, 40 are copied and *nByte then becomes 100, so the
        // caller can tell the record was cut. Calling with null data gives the size without
        // copying.
        std::memcpy(data, store.bytes.data(), static_cast<std::size_t>(room));
    }
    if (platformSign != nullptr) *platformSign = store.platformSign;
    *version = store.version;
    *nByte = stored;
    return NoError;
}

GSErrCode ACAPI_SetPreferences(Int32 version, GSSize nByte, const void* data) {
    Headless::Host& host = Headless::Host::Get();
    if (GSErrCode err = host.faults.Enter("ACAPI_SetPreferences"); err != NoError) return err;
    // Null data is accepted with a size of 0, which stores an empty record that still counts as
    // present.
    if (nByte < 0 || (nByte > 0 && data == nullptr)) return APIERR_BADPARS;
    Headless::PreferencesStore& store = host.preferences;
    const auto* begin = static_cast<const unsigned char*>(data);
    store.present = true;
    store.version = version;
    store.bytes.assign(begin, begin + nByte);
    store.platformSign = GS::Act_Platform_Sign;
    std::string error;
    // The record in memory is already replaced here, so after a failed save later reads return the
    // new data although the caller got an error.
    if (!store.SaveFile(&error)) {
        host.transcript.Emit("error", "preferences not kept: " + error, {{"problem", error}});
        return APIERR_GENERAL;
    }
    return NoError;
}
