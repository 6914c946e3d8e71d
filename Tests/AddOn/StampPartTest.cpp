// StampPartTest.cpp - the stamp part's lookup and declaration, the stamp test and the string parameter
// reader.
#include "Support/AddOnFixture.hpp"

using namespace FlatcardTest;

namespace {

class StampPartTest : public AddOnFixture {};

TEST_F(StampPartTest, FindLibPartGivesTheRegisteredPartAndReleasesItsLocation) {
    // No valid index, so the check below cannot pass on the starting value.
    Int32 libInd = -1;
    ASSERT_EQ(FindLibPart(StampLibPart, libInd), NoError);
    // Library indices count from 1 and the vector from 0: index 1 is library[0]. The assertion
    // stops the test before an index of 0 or less is turned into a huge subscript.
    ASSERT_GE(libInd, 1);
    const Headless::LibraryPart& part = TheModel().library[static_cast<std::size_t>(libInd) - 1];
    // The registered part carries its id in braces, while the resource checked in
    // PartDeclaresTheStampFormat has the same id without them.
    EXPECT_EQ(part.unId, "{013BD535-32AB-49CE-AAD9-580F3229FDAC}");
    EXPECT_EQ(part.builtInResId, 31990);
    // TearDown checks that the location the search handed out is gone.
}

TEST_F(StampPartTest, FindLibPartPassesHostFailuresOn) {
    for (const char* function : {"ACAPI_Goodies", "ACAPI_LibPart_Search"}) {
        TheHost().faults.Arm(function, 1, APIERR_BADNAME);
        // A recognisable value that must survive: on failure the lookup leaves the caller's index
        // alone.
        Int32 libInd = -7;
        EXPECT_EQ(FindLibPart(StampLibPart, libInd), APIERR_BADNAME) << function;
        EXPECT_EQ(libInd, -7) << function;
        TheHost().faults.Disarm();
    }
}

// Pins the parameters that the part declares by name, type and shape. Code that reads or writes
// stamps finds them by these names, so a renamed or retyped one shows up here.
TEST_F(StampPartTest, PartDeclaresTheStampFormat) {
    const Headless::LibPartResource& part = TheHost().resources.libParts.at(31990);
    EXPECT_EQ(part.guid, "013BD535-32AB-49CE-AAD9-580F3229FDAC");
    struct Expected {
        const char* name;
        API_AddParID type;
        Int32 typeMod;
    };
    // Simple parameters hold one value, arrays one entry or row per item. The TOP ID and the
    // version are the simple ones.
    const Expected format[] = {
        {"fc_apartmentId", APIParT_CString, API_ParSimple},
        {"fc_lines", APIParT_RealNum, API_ParArray},
        {"fc_lineTexts", APIParT_CString, API_ParArray},
        {"fc_version", APIParT_RealNum, API_ParSimple},
        {"fc_roomCats", APIParT_RealNum, API_ParArray},
        {"fc_roomAreas", APIParT_RealNum, API_ParArray},
        {"fc_roomAreasInTop", APIParT_RealNum, API_ParArray},
        {"fc_ZoneCatExists", APIParT_RealNum, API_ParArray},
        {"fc_ZoneCatCodes", APIParT_CString, API_ParArray},
        {"fc_ZoneCatNames", APIParT_CString, API_ParArray},
    };
    for (const Expected& expected : format) {
        const Headless::ParamValue* value = FindParam(part.params, expected.name);
        // Asserted rather than expected, because the next lines dereference the pointer.
        ASSERT_NE(value, nullptr) << expected.name;
        EXPECT_EQ(value->type, expected.type) << expected.name;
        EXPECT_EQ(value->typeMod, expected.typeMod) << expected.name;
    }
    const Headless::ParamValue* lines = FindParam(part.params, "fc_lines");
    // As declared, the array has a single entry holding -2, so a stamp starts out with one line.
    EXPECT_EQ(lines->dim1, 1);
    EXPECT_EQ(lines->reals, std::vector<double>{-2.0});
    EXPECT_EQ(FindParam(part.params, "fc_lineTexts")->dim1, 1);
    // Four columns, one for each area shown per room. A stamp with two rooms thus holds 2 x 4 = 8
    // values, as the refresh tests check.
    EXPECT_EQ(FindParam(part.params, "fc_roomAreasInTop")->dim2, 4);
}

TEST_F(StampPartTest, IsStampTellsStampsFromOtherElements) {
    const Int32 libInd = StampLibInd();
    API_Element element{};
    element.header.typeID = API_LabelID;
    element.label.u_symbol.libInd = libInd;
    EXPECT_TRUE(IsStamp(element, libInd));
    // Still a label, but of the neighbouring part: the element type alone does not make a stamp.
    element.label.u_symbol.libInd = libInd + 1;
    EXPECT_FALSE(IsStamp(element, libInd));
    API_Element zone{};
    zone.header.typeID = API_ZoneID;
    // The index passed in is the one read from the zone itself, so the indices match by
    // construction and only the check of the element type can turn the zone away.
    EXPECT_FALSE(IsStamp(zone, zone.label.u_symbol.libInd));
}

TEST_F(StampPartTest, MemoReaderTakesTheFirstExactMatch) {
    // Two entries share one name with different values, and a third differs from them in case
    // alone. Searching from the back or ignoring case would give TOP 2 or the wrong entry.
    ParamMemo memo({TextParam("other", u"x"), TextParam("stApartmentId", u"TOP 1"),
                    TextParam("stApartmentId", u"TOP 2"), TextParam("stapartmentid", u"lower")});
    struct Case {
        const char* name;
        GSErrCode result;
        std::u16string value;
    };
    const Case cases[] = {
        {"stApartmentId", NoError, u"TOP 1"},             // the first of two of that name
        {"stapartmentid", NoError, u"lower"},             // case tells names apart
        {"STAPARTMENTID", FC_ERR_NO_SUCH_PARAM, u"kept"}, // value left as it was
        {"", FC_ERR_NO_SUCH_PARAM, u"kept"},
    };
    for (const Case& c : cases) {
        // Set afresh for each case, so a failed search can be seen to leave the caller's text as
        // it was.
        GS::UniString value(u"kept");
        EXPECT_EQ(GetSingleUniStringParam(memo.memo, GS::UniString(c.name), value), c.result) << c.name;
        EXPECT_EQ(value.ToStd(), c.value) << c.name;
    }
}

TEST_F(StampPartTest, MemoWithoutParametersHasNoSuchParam) {
    // This memo is zeroed and has no parameter list at all, whereas the one below is built from a
    // list with no entries. The reader has to answer both in the same way.
    API_ElementMemo none{};
    GS::UniString value;
    EXPECT_EQ(GetSingleUniStringParam(none, "stApartmentId", value), FC_ERR_NO_SUCH_PARAM);
    ParamMemo empty({});
    EXPECT_EQ(GetSingleUniStringParam(empty.memo, "stApartmentId", value), FC_ERR_NO_SUCH_PARAM);
}

// Covers the three ways out of the reader that takes an element: value found, name not found, and
// memo not read. The memo has to be released on each of them.
TEST_F(StampPartTest, ElementReaderReadsAndReleasesTheMemoOnEveryPath) {
    const API_Guid room = AddRoom(u"A 1");
    RoomPlan bare;
    bare.topId.reset();
    const API_Guid roomWithout = AddRoom(bare);

    GS::UniString value;
    EXPECT_EQ(GetSingleUniStringParam(room, "stApartmentId", value), NoError);
    EXPECT_EQ(value.ToStd(), u"A 1");
    EXPECT_EQ(GetSingleUniStringParam(roomWithout, "stApartmentId", value), FC_ERR_NO_SUCH_PARAM);

    // Here the memo itself cannot be read. The host's code comes back unchanged instead of being
    // turned into FC_ERR_NO_SUCH_PARAM, and the text is kept.
    TheHost().faults.Arm("ACAPI_Element_GetMemo", 1, APIERR_DELETED);
    value = u"kept";
    EXPECT_EQ(GetSingleUniStringParam(room, "stApartmentId", value), APIERR_DELETED);
    EXPECT_EQ(value.ToStd(), u"kept");
}

} // namespace
