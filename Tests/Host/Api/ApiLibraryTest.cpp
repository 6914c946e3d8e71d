// ApiLibraryTest.cpp - built-in library parts: registration, unique ids, search, default parameters.
#include "IOLocation.hpp"
#include "Support/HostFixture.hpp"

#include <cstring>

namespace HostTest {
namespace {

// Checks how the host handles library parts that an add-on carries in its resources. A part is
// described as a resource under this id, registration puts it into the project's library, and from
// then on it is found by its unique id and read by its index. Tests that search or read the stamp
// register first, as it has no unique id before that.
constexpr GSResID StampResId = 31990;

class ApiLibraryTest : public HostFixture {
protected:
    // The text label goes into the library first and takes index 1, so the stamp gets index 2 when
    // it is registered.
    void SetUp() override {
        HostFixture::SetUp();
        Headless::LibPartResource part;
        part.id = StampResId;
        part.guid = "013BD535-32AB-49CE-AAD9-580F3229FDAC";
        part.name = u"Stamp";
        part.params = {TextParam("fc_apartmentId", u""), RealsParam("fc_lines", 1, 1, {-2}),
                       TextsParam("fc_lineTexts", {u"Area"})};
        TheHost().resources.libParts[StampResId] = part;
        Headless::LibraryPart text;
        text.unId = "{AAAAAAAA-0000-0000-0000-000000000001}";
        text.name = u"Text label";
        TheModel().AddLibraryPart(text);
    }

    // The buffer is taken as a reference to an array so that sizeof gives 128 and not the size of
    // a pointer. The resource id itself travels in the pointer argument; it is not an address.
    static GSErrCode UnId(GSResID resId, char (&unId)[128]) {
        std::memset(unId, 0, sizeof unId);
        return ACAPI_Goodies(APIAny_GetBuiltInLibpartUnIdID,
                             reinterpret_cast<void*>(static_cast<GS::IntPtr>(resId)), unId);
    }
};

TEST_F(ApiLibraryTest, RegisteredPartsAreFoundByTheirUniqueId) {
    char unId[128];
    EXPECT_EQ(UnId(StampResId, unId), APIERR_NOTREGISTERED) << "before registration";
    ASSERT_EQ(ACAPI_Register_BuiltInLibrary(), NoError);
    ASSERT_EQ(UnId(StampResId, unId), NoError);
    EXPECT_STREQ(unId, "{013BD535-32AB-49CE-AAD9-580F3229FDAC}");
    EXPECT_EQ(UnId(4711, unId), APIERR_NOTREGISTERED);

    API_LibPart part{};
    // The resource gives the id in capitals without braces. Registration adds the braces, and the
    // search ignores case.
    std::strcpy(part.ownUnID, "{013bd535-32ab-49ce-aad9-580f3229fdac}");
    ASSERT_EQ(ACAPI_LibPart_Search(&part, false), NoError);
    EXPECT_EQ(part.index, 2);
    ASSERT_NE(part.location, nullptr);
    // A successful search creates a location object that belongs to the caller, who must delete
    // it.
    EXPECT_EQ(Headless::LiveLocationCount(), startLocations + 1);
    delete part.location;

    std::strcpy(part.ownUnID, "{00000000-0000-0000-0000-000000000000}");
    // The old pointer was deleted above. Cleared here, it shows whether a failed search hands out
    // a location.
    part.location = nullptr;
    EXPECT_EQ(ACAPI_LibPart_Search(&part, false), APIERR_BADNAME);
    EXPECT_EQ(part.location, nullptr);
}

TEST_F(ApiLibraryTest, DefaultParamsComeInAHandleTheCallerDisposes) {
    ASSERT_EQ(ACAPI_Register_BuiltInLibrary(), NoError);
    API_AddParType** params = nullptr;
    Int32 count = 0;
    ASSERT_EQ(ACAPI_LibPart_GetParams(2, nullptr, nullptr, &count, &params), NoError);
    // An array parameter counts once, so the text, the number array and the text array make 3.
    EXPECT_EQ(count, 3);
    Headless::ParamList decoded;
    ASSERT_EQ(Headless::DecodeParams(params, &decoded), NoError);
    EXPECT_EQ(decoded, TheHost().resources.libParts[StampResId].params);
    ACAPI_DisposeAddParHdl(&params);
    EXPECT_EQ(params, nullptr);
    EXPECT_EQ(ACAPI_LibPart_GetParams(9, nullptr, nullptr, nullptr, &params), APIERR_BADINDEX);
}

TEST_F(ApiLibraryTest, BuiltInPartsOutliveTheProjectAndKeepTheirIndexInOneThatNamesThem) {
    ASSERT_EQ(ACAPI_Register_BuiltInLibrary(), NoError);
    auto project = std::make_unique<Headless::Model>();
    Headless::LibraryPart known;
    known.unId = "{013BD535-32AB-49CE-AAD9-580F3229FDAC}";
    project->AddLibraryPart(
        Headless::LibraryPart{0, "{BBBBBBBB-0000-0000-0000-000000000001}", u"Door", {}, 0});
    // This entry has the stamp's unique id but no parameters, and the door before it puts it at
    // index 2. The host must fill in this entry and not add a second one at index 3.
    project->AddLibraryPart(known);
    TheHost().ReplaceModel(std::move(project));
    char unId[128];
    ASSERT_EQ(UnId(StampResId, unId), NoError);
    API_LibPart part{};
    std::strcpy(part.ownUnID, unId);
    ASSERT_EQ(ACAPI_LibPart_Search(&part, false), NoError);
    EXPECT_EQ(part.index, 2);
    delete part.location;
    EXPECT_EQ(TheModel().LibPartByIndex(2)->params.size(), 3u) << "declarations come from the add-on";
}

} // namespace
} // namespace HostTest
