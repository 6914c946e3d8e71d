// ModelMemoCodecTest.cpp - param lists through API_AddParType handles and back, and malformed handles.
#include "Support/HostFixture.hpp"

#include <cstring>

namespace HostTest {
namespace {

// Turns parameter lists into a handle of API_AddParType records and back, then feeds the decoder
// handles that were damaged after encoding. The first test checks sizes, equality and the null
// handle; the second shows that a refused handle changes nothing in the caller's list. Handles
// made by EncodeParams go back through FreeParams, while the one allocated by hand is killed
// directly.
class MemoCodecTest : public HostFixture {};

TEST_F(MemoCodecTest, ParamListsSurviveTheRoundTrip) {
    // Arrays without elements must keep their shape too: noReals has 0 rows but 1 column, and the
    // comparison with the decoded list covers that.
    Headless::ParamValue empty = TextsParam("fc_ZoneCatCodes", {});
    Headless::ParamValue noReals = RealsParam("fc_ZoneCatExists", 0, 1, {});
    Headless::ParamList params = {
        TextParam("fc_apartmentId", u"TOP 7 \u00e4"),
        RealParam("fc_version", 2.0),
        RealsParam("fc_roomAreasInTop", 2, 4, {1, 2, 3, 4, 5, 6, 7, 8}),
        TextsParam("fc_ZoneCatNames", {u"Living", u"", u"Bath"}),
        empty,
        noReals,
    };
    API_AddParType** handle = Headless::EncodeParams(params);
    // This must hold before the record at index 3 is read below.
    ASSERT_EQ(BMGetHandleSize(reinterpret_cast<GSConstHandle>(handle)),
              static_cast<GSSize>(params.size() * sizeof(API_AddParType)));
    // The packed strings take their lengths plus one code unit each.
    EXPECT_EQ(BMGetHandleSize((*handle)[3].value.array), static_cast<GSSize>(2 * (7 + 1 + 5)));
    Headless::ParamList decoded;
    EXPECT_EQ(Headless::DecodeParams(handle, &decoded), NoError);
    EXPECT_EQ(decoded, params);
    Headless::FreeParams(&handle);
    EXPECT_EQ(handle, nullptr);

    // A null handle counts as an empty list. As decoded still holds the six parameters from above,
    // this also shows that a successful decode replaces the old content.
    EXPECT_EQ(Headless::DecodeParams(nullptr, &decoded), NoError);
    EXPECT_TRUE(decoded.empty());
}

TEST_F(MemoCodecTest, MalformedHandlesAreRefusedAndLeaveTheListAlone) {
    struct Case {
        const char* what;
        Headless::ParamValue value;
        // Changes one field or array of a correctly encoded record, so each case has a single
        // defect. For "strings cut short", "x" and "yz" pack into 2 + 3 = 5 code units, and
        // keeping 4 loses the last terminator.
        void (*spoil)(API_AddParType& record);
    } cases[] = {
        {"name without terminator", RealParam("a", 1),
         [](API_AddParType& r) { std::memset(r.name, 'x', sizeof r.name); }},
        {"negative rows", RealsParam("a", 2, 1, {1, 2}), [](API_AddParType& r) { r.dim1 = -1; }},
        {"unknown modifier", RealParam("a", 1), [](API_AddParType& r) { r.typeMod = 1; }},
        {"fewer reals than rows x columns", RealsParam("a", 2, 1, {1, 2}),
         [](API_AddParType& r) { r.dim1 = 3; }},
        {"fewer strings than rows", TextsParam("b", {u"x", u"yz"}), [](API_AddParType& r) { r.dim1 = 3; }},
        {"strings cut short", TextsParam("b", {u"x", u"yz"}),
         [](API_AddParType& r) { BMReallocHandle(r.value.array, 4 * sizeof(GS::uchar_t), 0, 0); }},
        {"odd byte count", TextsParam("b", {u"x"}),
         [](API_AddParType& r) { BMReallocHandle(r.value.array, 3, 0, 0); }},
        {"simple string without terminator", TextParam("s", u"abc"),
         [](API_AddParType& r) {
             // Every unit of the fixed buffer is overwritten, so no zero is left to end the
             // string.
             for (auto& unit : r.value.uStr)
                 unit = u'z';
         }},
    };
    for (const Case& c : cases) {
        // A good record comes before the spoiled one, so a decoder that stored values as it went
        // would already have touched the list when it fails.
        API_AddParType** handle = Headless::EncodeParams({TextParam("first", u"fine"), c.value});
        c.spoil((*handle)[1]);
        Headless::ParamList decoded = {TextParam("kept", u"1")};
        EXPECT_EQ(Headless::DecodeParams(handle, &decoded), APIERR_BADMEMO) << c.what;
        EXPECT_EQ(decoded, Headless::ParamList{TextParam("kept", u"1")}) << c.what;
        // FreeParams has to cope with records that decoding refuses, such as one with -1 rows.
        Headless::FreeParams(&handle);
    }

    // One record and one spare byte: the size alone must be enough for a refusal.
    API_AddParType** oneAndABit = reinterpret_cast<API_AddParType**>(
        BMAllocateHandle(static_cast<GSSize>(sizeof(API_AddParType) + 1), ALLOCATE_CLEAR, 0));
    Headless::ParamList decoded;
    EXPECT_EQ(Headless::DecodeParams(oneAndABit, &decoded), APIERR_BADMEMO)
        << "size not a multiple of a record";
    // BMKillHandle takes the address of a GSHandle, hence the variable of that type.
    GSHandle raw = reinterpret_cast<GSHandle>(oneAndABit);
    BMKillHandle(&raw);
}

} // namespace
} // namespace HostTest
