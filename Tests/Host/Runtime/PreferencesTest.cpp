// PreferencesTest.cpp - the preferences record through the API, and its file surviving a restart.
#include "ACAPinc.hpp"
#include "Host/DgTestSupport.hpp"
#include "PreferencesStore.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Stores a preferences record through the API, reads it back, and loads its file as a later run
// would. SetUp replaces the host's store with an empty one whose file has a path of the test's own
// and doesn't exist yet. Reading takes two calls: one without a buffer to learn the size, then one
// with room for the bytes. The last test needs no store and checks how the environment decides the
// default path.
class Preferences : public ::testing::Test {
protected:
    void SetUp() override {
        path = DgTest::WriteFile("prefs.json", "");
        // WriteFile is used for the path it builds; the empty file it leaves must go, so that the
        // test starts without one.
        std::remove(path.c_str());
        store() = Headless::PreferencesStore();
        store().filePath = path;
    }
    static Headless::PreferencesStore& store() { return Headless::Host::Get().preferences; }
    std::string path;
};

TEST_F(Preferences, NoRecordAnswersVersionAndSizeZero) {
    // Values other than 0 show that the call really writes both answers.
    Int32 version = 7;
    GSSize size = 8;
    EXPECT_EQ(ACAPI_GetPreferences_Platform(&version, &size, nullptr, nullptr), NoError);
    EXPECT_EQ(version, 0);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(ACAPI_GetPreferences_Platform(nullptr, &size, nullptr, nullptr), APIERR_BADPARS);
}

TEST_F(Preferences, ARecordSurvivesARestartWithItsWritersSign) {
    const unsigned char record[8] = {1, 0, 0, 0, 0, 0xAA, 0xBB, 0xCC};
    ASSERT_EQ(ACAPI_SetPreferences(1, sizeof record, record), NoError);

    // Shares nothing with the host's store but the path, so whatever it knows has come from the
    // file.
    Headless::PreferencesStore later; // a new run reading the same file
    later.filePath = path;
    std::string error;
    ASSERT_TRUE(later.LoadFile(&error)) << error;
    EXPECT_TRUE(later.present);
    EXPECT_EQ(later.version, 1);
    EXPECT_EQ(later.platformSign, 0x6D6D);
    EXPECT_EQ(later.bytes, std::vector<unsigned char>(record, record + 8));

    store() = later;
    Int32 version = 0;
    GSSize size = 0;
    ASSERT_EQ(ACAPI_GetPreferences_Platform(&version, &size, nullptr, nullptr), NoError);
    EXPECT_EQ(version, 1);
    EXPECT_EQ(size, 8);
    unsigned char read[8] = {};
    unsigned short sign = 0;
    ASSERT_EQ(ACAPI_GetPreferences_Platform(&version, &size, read, &sign), NoError);
    EXPECT_EQ(std::memcmp(read, record, 8), 0);
    EXPECT_EQ(sign, 0x6D6D);
}

TEST_F(Preferences, AForeignSignAndASmallBufferAreAnsweredAsStored) {
    store().present = true;
    store().version = 1;
    store().bytes = {0, 0, 0, 1, 0, 0, 0, 0, 9, 9};
    store().platformSign = GS::Win_Platform_Sign;
    unsigned char read[8];
    std::memset(read, 0xEE, sizeof read);
    Int32 version = 0;
    // Going in, size is the room in the buffer; coming out, it is the size of the record. Here 4
    // becomes 10, bytes 0 to 3 are copied, and byte 4 keeps its 0xEE.
    GSSize size = 4; // room for four bytes only
    unsigned short sign = 0;
    ASSERT_EQ(ACAPI_GetPreferences_Platform(&version, &size, read, &sign), NoError);
    EXPECT_EQ(size, 10);
    EXPECT_EQ(sign, GS::Win_Platform_Sign);
    // The bytes arrive in their stored order even under a foreign sign. Swapping them is left to
    // the caller, who gets the sign for that.
    EXPECT_EQ(read[3], 1);
    EXPECT_EQ(read[4], 0xEE) << "wrote past the room given";
}

TEST_F(Preferences, AnUnreadableFileIsNoRecordAndSaysWhy) {
    // In turn: no JSON at all, JSON that isn't an object, a byte text with an odd number of
    // digits, and a record without its platformSign. 28013 is 0x6D6D, the sign seen above.
    for (const char* text : {"not json", "[1]", R"({"version": 1, "platformSign": 28013, "bytes": "abc"})",
                             R"({"version": 1, "bytes": "00"})"}) {
        // The path is built from the test's name and the file name, so this overwrites the file
        // that path refers to.
        DgTest::WriteFile("prefs.json", text);
        Headless::PreferencesStore later;
        later.filePath = path;
        std::string error;
        EXPECT_FALSE(later.LoadFile(&error)) << text;
        EXPECT_FALSE(later.present) << text;
        EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
    }
}

TEST(PreferencesPath, FollowsFcPrefsDir) {
    const char* saved = std::getenv("FC_PREFS_DIR");
    // Copied at once, because the pointer from getenv may no longer be valid after setenv or
    // unsetenv.
    std::string keep = saved != nullptr ? saved : "";
    std::string home = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
    setenv("FC_PREFS_DIR", "/tmp/fc-prefs-test", 1);
    EXPECT_EQ(Headless::PreferencesStore::DefaultFilePath(), "/tmp/fc-prefs-test/preferences.json");
    // FC_PREFS_DIR goes before HOME, so it has to be gone for the second path to be used.
    unsetenv("FC_PREFS_DIR");
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(Headless::PreferencesStore::DefaultFilePath(), "/home/someone/.flatcard/preferences.json");
    setenv("HOME", home.c_str(), 1);
    // The environment belongs to the whole process and later tests read it too. If the variable
    // wasn't set before, the unsetenv above has already left it that way.
    if (saved != nullptr) setenv("FC_PREFS_DIR", keep.c_str(), 1);
}

} // namespace
