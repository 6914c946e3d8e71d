// PreferencesTest.cpp - the stored preference and the missing-TOP-ID warning it switches off.
#include "Preferences.hpp"
#include "Support/TestFolder.hpp"
#include "Support/AddOnFixture.hpp"

#include <cstdio>
#include <cstring>
#include <unistd.h>

using namespace FlatcardTest;

namespace {

// The tests run ShowRoomsWoApartmentIdWarning and LoadPreferences against the headless host's
// preferences store, which SetUp swaps for an empty one with a file of its own. A test queues the
// button that answers the alert or plants a record with Store, then checks the number of alerts,
// the stored bytes or the loaded values. Faults armed on the host stand in for failing API calls.
class PreferencesTest : public AddOnFixture {
protected:
    void SetUp() override {
        AddOnFixture::SetUp();
        // A store file of this test's own, so that switching the warning off reaches no other test.
        storeFile = (Support::TestFolder() / "prefs.json").string();
        std::remove(storeFile.c_str());
        Headless::PreferencesStore& store = TheHost().preferences;
        // A fresh store drops the record an earlier test may have left, and the path with it, so
        // filePath has to be set after this assignment.
        store = Headless::PreferencesStore();
        store.filePath = storeFile;
    }

    void TearDown() override {
        std::remove(storeFile.c_str());
        AddOnFixture::TearDown();
    }

    // Puts a record straight into the host's store, past the add-on's own writing code, so that
    // versions, lengths and byte orders the add-on would not write can be tried. The default sign
    // goes with bytes in this machine's order, as Record makes them.
    static void Store(Int32 version, std::vector<unsigned char> bytes, UInt16 sign = GS::Mac_Platform_Sign) {
        Headless::PreferencesStore& store = TheHost().preferences;
        store.present = true;
        store.version = version;
        store.bytes = std::move(bytes);
        store.platformSign = sign;
    }

    // The record as this machine writes it.
    static std::vector<unsigned char> Record(Int32 reserved, bool show) {
        // The value takes bytes 0 to 3 and the flag byte 4. The last three stay zero, because
        // ExpectStored compares all eight bytes.
        std::vector<unsigned char> bytes(8, 0);
        std::memcpy(bytes.data(), &reserved, 4);
        bytes[4] = show ? 1 : 0;
        return bytes;
    }

    static void ExpectStored(Int32 reserved, bool show) {
        const Headless::PreferencesStore& store = TheHost().preferences;
        ASSERT_TRUE(store.present);
        EXPECT_EQ(store.version, 1);
        EXPECT_EQ(store.bytes, Record(reserved, show));
    }

    std::string storeFile;
};

TEST_F(PreferencesTest, WarningComesUntilSwitchedOffWithTheThirdButton) {
    QueueAlert(FC_ALERT_ROOMS_WO_TOP_ID, 1);
    QueueAlert(FC_ALERT_ROOMS_WO_TOP_ID, 2);
    ShowRoomsWoApartmentIdWarning();
    ShowRoomsWoApartmentIdWarning();
    // Buttons 1 and 2 only close the alert; neither may create a record.
    EXPECT_FALSE(TheHost().preferences.present);
    EXPECT_EQ(AlertsShown(FC_ALERT_ROOMS_WO_TOP_ID), 2);

    QueueAlert(FC_ALERT_ROOMS_WO_TOP_ID, 3);
    ShowRoomsWoApartmentIdWarning();
    ExpectStored(1, false);
    // The record now says false, so this call shows nothing and the count stays at 3.
    ShowRoomsWoApartmentIdWarning();
    EXPECT_EQ(AlertsShown(FC_ALERT_ROOMS_WO_TOP_ID), 3);
}

TEST_F(PreferencesTest, SwitchOffSurvivesARestartOfTheHost) {
    QueueAlert(FC_ALERT_ROOMS_WO_TOP_ID, 3);
    ShowRoomsWoApartmentIdWarning();

    // A new host session starts with an empty store and reads the file.
    Headless::PreferencesStore& store = TheHost().preferences;
    store = Headless::PreferencesStore();
    store.filePath = storeFile;
    std::string error;
    ASSERT_TRUE(store.LoadFile(&error)) << error;

    const FCPreferences prefs = LoadPreferences();
    EXPECT_EQ(prefs.reserved, 1);
    EXPECT_FALSE(prefs.showRoomsWoApartmentIdWarning);
    ShowRoomsWoApartmentIdWarning();
    EXPECT_EQ(AlertsShown(FC_ALERT_ROOMS_WO_TOP_ID), 1);
}

TEST_F(PreferencesTest, ReservedValueIsKeptThroughASwitchOff) {
    // 77 differs from the default of 1, so a switch-off that wrote defaults instead of the loaded
    // record would show.
    Store(1, Record(77, true));
    QueueAlert(FC_ALERT_ROOMS_WO_TOP_ID, 3);
    ShowRoomsWoApartmentIdWarning();
    ExpectStored(77, false);
}

TEST_F(PreferencesTest, RecordFromTheOtherByteOrderIsConverted) {
    // Four different bytes reveal a missing swap: read as they stand on a little-endian machine,
    // they would give 0x04030201.
    const Int32 reserved = 0x01020304;
    for (bool show : {true, false}) {
        std::vector<unsigned char> bigEndian = {0x01, 0x02, 0x03, 0x04, static_cast<unsigned char>(show),
                                                0,    0,    0};
        Store(1, bigEndian, GS::Win_Platform_Sign);
        const FCPreferences prefs = LoadPreferences();
        EXPECT_EQ(prefs.reserved, reserved) << show;
        EXPECT_EQ(prefs.showRoomsWoApartmentIdWarning, show);
    }
}

TEST_F(PreferencesTest, AnythingButAValidVersionOneRecordGivesTheDefaults) {
    struct Case {
        const char* what;
        Int32 version;
        std::vector<unsigned char> bytes;
    };
    // Version 2 carries 5 and false, the opposite of the defaults 1 and true, so a record accepted
    // by mistake would be noticed.
    const Case cases[] = {
        {"version 2", 2, Record(5, false)},
        {"shorter record", 1, {5, 0, 0, 0}},
        {"longer record", 1, {5, 0, 0, 0, 0, 0, 0, 0, 9, 9}},
    };
    for (const Case& c : cases) {
        Store(c.version, c.bytes);
        const FCPreferences prefs = LoadPreferences();
        EXPECT_EQ(prefs.reserved, 1) << c.what;
        EXPECT_TRUE(prefs.showRoomsWoApartmentIdWarning) << c.what;
    }
    // The warning is shown and, left with button 1, the stored record stays as it was.
    ShowRoomsWoApartmentIdWarning();
    EXPECT_EQ(AlertsShown(FC_ALERT_ROOMS_WO_TOP_ID), 1);
    // Ten bytes is the length of the last case's record; a rewrite would have left eight.
    EXPECT_EQ(TheHost().preferences.bytes.size(), 10u);
}

TEST_F(PreferencesTest, FailedReadsGiveTheDefaults) {
    Store(1, Record(5, false));
    // Failing the first and then the second call covers a read that breaks off halfway as well as
    // one that never starts.
    for (int nth : {1, 2}) {
        TheHost().faults.Arm("ACAPI_GetPreferences_Platform", nth, APIERR_GENERAL);
        const FCPreferences prefs = LoadPreferences();
        EXPECT_EQ(prefs.reserved, 1) << nth;
        EXPECT_TRUE(prefs.showRoomsWoApartmentIdWarning) << nth;
        TheHost().faults.Disarm();
    }
    // With the fault gone the stored false is read again, so the failed reads left the record as
    // it was.
    EXPECT_FALSE(LoadPreferences().showRoomsWoApartmentIdWarning);
}

TEST_F(PreferencesTest, AFailedStoreBringsTheWarningBack) {
    TheHost().faults.Arm("ACAPI_SetPreferences", 1, APIERR_GENERAL);
    QueueAlert(FC_ALERT_ROOMS_WO_TOP_ID, 3);
    ShowRoomsWoApartmentIdWarning();
    // Nothing was stored, so the warning comes a second time although button 3 was chosen.
    ShowRoomsWoApartmentIdWarning();
    EXPECT_EQ(AlertsShown(FC_ALERT_ROOMS_WO_TOP_ID), 2);
}

} // namespace
