// ParamStoreTest.cpp - elements' parameter stores: every value kept as given, memos read from a store the
// same records as a direct encoding, and an element's change (an edit, a replacement, an undo, a redo)
// reaching its reads and no other's.
#include "Support/HostFixture.hpp"

#include <cstring>

namespace HostTest {
namespace {

class ParamStoreTest : public HostFixture {
protected:
    static API_Guid AddRoom(const std::u16string& topId) { return AddZone("", 0, 1, topId); }
};

// The params handle as the API hands it out (through the image) and as a direct encoding makes it: the
// same records, byte for byte in every field a reader may look at, the same arrays.
void ExpectSameRecords(API_AddParType** kept, const Headless::ParamList& params, const char* when) {
    API_AddParType** direct = Headless::EncodeParams(params);
    ASSERT_EQ(BMGetHandleSize(reinterpret_cast<GSConstHandle>(kept)),
              BMGetHandleSize(reinterpret_cast<GSConstHandle>(direct)))
        << when;
    for (std::size_t i = 0; i < params.size(); ++i) {
        const API_AddParType& a = (*kept)[i];
        const API_AddParType& b = (*direct)[i];
        EXPECT_EQ(std::memcmp(a.name, b.name, API_NameLen), 0) << when << " " << i;
        EXPECT_EQ(a.typeID, b.typeID) << when << " " << i;
        EXPECT_EQ(a.typeMod, b.typeMod) << when << " " << i;
        EXPECT_EQ(a.dim1, b.dim1) << when << " " << i;
        EXPECT_EQ(a.dim2, b.dim2) << when << " " << i;
        if (a.typeMod == API_ParArray) {
            const GSSize bytes = BMGetHandleSize(a.value.array);
            ASSERT_EQ(bytes, BMGetHandleSize(b.value.array)) << when << " " << i;
            EXPECT_EQ(std::memcmp(*a.value.array, *b.value.array, static_cast<std::size_t>(bytes)), 0)
                << when << " " << i;
        } else if (a.typeID == APIParT_CString) {
            EXPECT_EQ(Headless::ReadText(a.value.uStr, API_AddParStrLen),
                      Headless::ReadText(b.value.uStr, API_AddParStrLen))
                << when << " " << i;
        } else {
            EXPECT_EQ(a.value.real, b.value.real) << when << " " << i;
        }
    }
    Headless::ParamList decoded;
    EXPECT_EQ(Headless::DecodeParams(kept, &decoded), NoError) << when;
    Headless::FreeParams(&direct);
}

TEST_F(ParamStoreTest, EveryKindOfParameterReadsAsADirectEncodingWouldGiveIt) {
    Headless::ParamValue integer = RealParam("stOccupants", 3);
    integer.type = APIParT_Integer;
    Headless::ParamValue boolean = RealParam("stHeated", 1);
    boolean.type = APIParT_Boolean;
    // A text longer than the field, cut where a surrogate pair would be split.
    std::u16string longText(API_AddParStrLen - 2, u'a');
    longText += u"\U0001F600tail";
    Headless::ParamValue fewReals = RealsParam("fc_roomAreasInTop", 2, 3, {1.5, 2.5}); // the rest reads 0
    Headless::ParamValue fewTexts = TextsParam("fc_ZoneCatNames", {u"Living", u"B\u00e4d"});
    fewTexts.dim1 = 4; // rows without a text read as empty texts
    const Headless::ParamList params = {
        RealParam("stRoomHeight", 2.6),
        integer,
        boolean,
        TextParam("stApartmentId", u"TOP 7 \u00e4"),
        TextParam("stNote", u""),
        TextParam("stFloorFinishAndAVeryLongNameBeyondTheField", longText),
        fewReals,
        RealsParam("fc_ZoneCatExists", 0, 1, {}),
        fewTexts,
        TextsParam("fc_ZoneCatCodes", {}),
    };
    Headless::Element room;
    room.type = API_ZoneID;
    room.params = params;
    const API_Guid guid = TheModel().Add(room).guid;
    for (const char* when : {"first read", "second read"}) {
        API_AddParType** kept = TheModel().EncodedParams(guid);
        ExpectSameRecords(kept, params, when);
        Headless::FreeParams(&kept);
    }
    API_ElementMemo memo{};
    ASSERT_EQ(ACAPI_Element_GetMemo(guid, &memo, APIMemoMask_AddPars), NoError);
    ExpectSameRecords(memo.params, params, "through the API");
    ACAPI_DisposeElemMemoHdls(&memo);
}

// Every value a file, a memo or a script may give comes back as it was given, the forms a memo cannot
// carry too (a text parameter's real, a list of texts with reals beside it, more or fewer rows than
// dim1, a terminator inside a text, a name longer than a record's field).
TEST_F(ParamStoreTest, EveryValueReadsBackAsGivenAndEditsChangeOnlyTheirParameter) {
    Headless::ParamValue textWithReal = TextParam("stApartmentId", u"TOP 1");
    textWithReal.real = -0.5;
    Headless::ParamValue realWithText = RealParam("stRoomHeight", 2.6);
    realWithText.text = u"2,60 m";
    Headless::ParamValue textsWithReals = TextsParam("fc_lineTexts", {u"a", u"", std::u16string(u"b\0c", 3)});
    textsWithReals.reals = {1, 2};
    textsWithReals.dim1 = 2;
    Headless::ParamValue oddModifier = RealsParam("fc_lines", 2, 2, {1, 2, 3, 4, 5});
    oddModifier.typeMod = 7;
    const Headless::ParamList given = {
        textWithReal, realWithText, textsWithReals, oddModifier,
        TextParam("aNameLongerThanTheThirtyOneUnitsOfAField", std::u16string(300, u'x')),
        TextsParam("fc_empty", {}), RealParam("negativeZero", -0.0)};
    Headless::ParamStore store(given);
    EXPECT_EQ(store.List(), given);
    EXPECT_EQ(store, given);
    EXPECT_EQ(store.size(), given.size());
    EXPECT_EQ(store.Text(0), u"TOP 1");
    EXPECT_EQ(store.IndexOf("fc_lines"), 3u);
    EXPECT_EQ(store.IndexOf("absent"), Headless::ParamStore::npos);
    EXPECT_EQ(store.TextAt(2, 2), std::u16string_view(u"b\0c", 3));

    Headless::ParamStore copy = store;
    copy.SetText(0, u"TOP 2");
    copy.Erase(1);
    copy.push_back(RealParam("added", 1));
    EXPECT_EQ(store.List(), given) << "a copy's edits leave the original alone";
    Headless::ParamList expected = given;
    expected[0].text = u"TOP 2";
    expected.erase(expected.begin() + 1);
    expected.push_back(RealParam("added", 1));
    EXPECT_EQ(copy.List(), expected);
    EXPECT_FALSE(copy == store);
    copy.clear();
    EXPECT_TRUE(copy.empty());
    EXPECT_EQ(copy, Headless::ParamList{});
    API_AddParType** none = copy.Encode();
    EXPECT_EQ(BMGetHandleSize(reinterpret_cast<GSConstHandle>(none)), 0);
    Headless::FreeParams(&none);
}

// A builder reused for many stores makes each from its own parts only.
TEST_F(ParamStoreTest, ABuilderReusedMakesEachStoreFromItsOwnParts) {
    Headless::ParamStore::Builder builder;
    builder.Begin("stApartmentId", APIParT_CString, API_ParSimple, 0, 0);
    builder.SetText(u"TOP 1");
    builder.Begin("fc_lines", APIParT_RealNum, API_ParArray, 0, 0);
    builder.AddReal(1);
    builder.AddReal(2);
    builder.SetDims(2, 1);
    const Headless::ParamStore first = builder.Finish();
    builder.Begin("fc_lineTexts", APIParT_CString, API_ParArray, 1, 1);
    builder.AddText(u"Living");
    const Headless::ParamStore second = builder.Finish();
    EXPECT_EQ(first, (Headless::ParamList{TextParam("stApartmentId", u"TOP 1"), RealsParam("fc_lines", 2, 1, {1, 2})}));
    EXPECT_EQ(second, Headless::ParamList{TextsParam("fc_lineTexts", {u"Living"})});
    EXPECT_TRUE(builder.Finish().empty());
}

std::u16string TopIdRead(const API_Guid& guid) {
    API_ElementMemo memo{};
    EXPECT_EQ(ACAPI_Element_GetMemo(guid, &memo, APIMemoMask_AddPars), NoError);
    Headless::ParamList params;
    EXPECT_EQ(Headless::DecodeParams(memo.params, &params), NoError);
    ACAPI_DisposeElemMemoHdls(&memo);
    for (const Headless::ParamValue& param : params)
        if (param.name == "stApartmentId") return param.text;
    return u"(none)";
}

TEST_F(ParamStoreTest, AChangeReachesTheElementsOwnReadsAndLeavesOtherElementsTextsAlone) {
    Headless::Model& model = TheModel();
    const API_Guid a = AddRoom(u"TOP 1"), b = AddRoom(u"TOP 2");
    EXPECT_EQ(TopIdRead(a), u"TOP 1");
    EXPECT_EQ(TopIdRead(b), u"TOP 2");

    model.BeginStep("Edit");
    model.Edit(a).params.SetText(0, u"TOP 3 with a longer text than the first");
    model.EndStep();
    EXPECT_EQ(TopIdRead(a), u"TOP 3 with a longer text than the first");
    EXPECT_EQ(TopIdRead(b), u"TOP 2");

    ASSERT_TRUE(model.Undo(nullptr, nullptr));
    EXPECT_EQ(TopIdRead(a), u"TOP 1");
    EXPECT_EQ(TopIdRead(b), u"TOP 2");
    ASSERT_TRUE(model.Redo(nullptr, nullptr));
    EXPECT_EQ(TopIdRead(a), u"TOP 3 with a longer text than the first");
    EXPECT_EQ(TopIdRead(b), u"TOP 2");

    // The same GUID added again replaces the element in its place.
    Headless::Element replacement = *model.Find(b);
    replacement.params.SetText(0, u"TOP 9");
    model.Add(replacement);
    EXPECT_EQ(TopIdRead(b), u"TOP 9");
    EXPECT_EQ(TopIdRead(a), u"TOP 3 with a longer text than the first");

    // Many changes over many elements: every read stays its element's own.
    std::vector<API_Guid> rooms;
    for (int i = 0; i < 3000; ++i)
        rooms.push_back(AddRoom(u"TOP " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26))));
    for (int round = 0; round < 8; ++round)
        for (std::size_t i = 0; i < rooms.size(); ++i) {
            model.Edit(rooms[i]).params.SetText(0, std::u16string(40 + round, static_cast<char16_t>(u'a' + round)));
            ASSERT_EQ(TopIdRead(rooms[i]), std::u16string(40 + round, static_cast<char16_t>(u'a' + round)));
        }
    EXPECT_EQ(TopIdRead(b), u"TOP 9");
    EXPECT_EQ(TopIdRead(rooms[17]), std::u16string(47, u'h'));
}

TEST_F(ParamStoreTest, AParametersReadOfADeletedOrBareElementAnswersAsAFullMemoReadWould) {
    Headless::Model& model = TheModel();
    const API_Guid room = AddRoom(u"TOP 1");
    EXPECT_EQ(TopIdRead(room), u"TOP 1");
    Headless::Element wall;
    wall.type = API_WallID;
    const API_Guid bare = model.Add(wall).guid;
    for (UInt64 mask : {APIMemoMask_AddPars, APIMemoMask_All}) {
        API_ElementMemo memo{};
        EXPECT_EQ(ACAPI_Element_GetMemo(bare, &memo, mask), NoError);
        EXPECT_EQ(memo.params, nullptr) << mask;
        ACAPI_DisposeElemMemoHdls(&memo);
    }
    model.BeginStep("Delete");
    model.Delete(room);
    API_ElementMemo memo{};
    EXPECT_EQ(ACAPI_Element_GetMemo(room, &memo, APIMemoMask_AddPars), APIERR_DELETED); // within the step
    model.EndStep();
    EXPECT_EQ(ACAPI_Element_GetMemo(room, &memo, APIMemoMask_AddPars), APIERR_DELETED);
    EXPECT_EQ(ACAPI_Element_GetMemo(APINULLGuid, &memo, APIMemoMask_AddPars), APIERR_DELETED);
    ASSERT_TRUE(model.Undo(nullptr, nullptr));
    EXPECT_EQ(TopIdRead(room), u"TOP 1");
}

} // namespace
} // namespace HostTest
