// StampContentTest.cpp - a stamp's parameters computed from its rooms, read back through the host's decoding.
#include "Support/AddOnFixture.hpp"

#include <cmath>

using namespace FlatcardTest;

namespace {

// Checks UpdateStampMemo, which turns a list of rooms into a stamp's parameters and collects the
// zone categories in use. Each test adds rooms and categories to the model, wraps a parameter list
// in a ParamMemo, lets the function rewrite that memo, and decodes it again for comparison. The
// memo and the set of used categories are both results: on success the set is filled afresh, on a
// host failure both must stay as they were.
class StampContentTest : public AddOnFixture {
protected:
    // The stamp part's declared parameters, as a new stamp's memo holds them.
    static Headless::ParamList PartDefaults() { return TheHost().resources.libParts.at(31990).params; }

    // Keeps the set's own iteration order instead of sorting, so comparisons also check the order
    // in which categories were added.
    static std::vector<int> Ordered(const GS::HashSet<int>& set) {
        std::vector<int> items;
        for (int item : set)
            items.push_back(item);
        return items;
    }
};

TEST_F(StampContentTest, WritesTheWholeStampFormat) {
    for (int index = 1; index <= 4; ++index)
        AddZoneCategory(index, u"C" + std::u16string(1, char16_t(u'0' + index)),
                        "Cat " + std::to_string(index));
    // Removing 2 and 3 leaves a gap between 1 and 4. The category tables still get four rows,
    // because a row stands for an index: the gap shows as 0 in fc_ZoneCatExists and as empty code
    // and name.
    TheModel().zoneCategories.erase(2);
    TheModel().zoneCategories.erase(3);

    RoomPlan living;
    living.category = 4;
    living.areas = {20.25, 19.5, 18.75, 18.0, 1.0};
    RoomPlan bath;
    bath.category = 1;
    bath.areas = {4.0, 3.5, 3.25, 3.0, 0.0};
    RoomPlan hall = living;
    hall.areas = {6.0, 5.0, 4.0, 3.0, 0.0};
    // The order of this list is the order of the rows: categories 4, 1, 4 give fc_roomCats {4, 1,
    // 4}, while the used set names 4 once and becomes {4, 1}.
    const API_Guid rooms[] = {AddRoom(living), AddRoom(bath), AddRoom(hall)};

    ParamMemo memo(PartDefaults());
    GS::HashSet<int> used;
    used.Add(99); // the set is emptied first
    ASSERT_EQ(UpdateStampMemo({rooms[0], rooms[1], rooms[2]}, memo.memo, used), NoError);
    EXPECT_EQ(Ordered(used), (std::vector<int>{4, 1}));

    const Headless::ParamList params = memo.Decoded();
    EXPECT_EQ(FindParam(params, "fc_version")->real, 2.0);
    EXPECT_EQ(*FindParam(params, "fc_roomCats"), RealsParam("fc_roomCats", 3, 1, {4, 1, 4}));
    // Three rooms by four areas. The fifth area of a room is not written, so the 1.0 of the living
    // room appears nowhere.
    EXPECT_EQ(*FindParam(params, "fc_roomAreasInTop"),
              RealsParam("fc_roomAreasInTop", 3, 4,
                         {20.25, 19.5, 18.75, 18.0, 4.0, 3.5, 3.25, 3.0, 6.0, 5.0, 4.0, 3.0}));
    const Headless::ParamValue* roomAreas = FindParam(params, "fc_roomAreas");
    // This array stays 1 by 1 although there are three rooms; the areas per room are in
    // fc_roomAreasInTop.
    EXPECT_EQ(roomAreas->dim1, 1);
    EXPECT_EQ(roomAreas->dim2, 1);
    EXPECT_EQ(roomAreas->reals.size(), 1u);
    EXPECT_EQ(*FindParam(params, "fc_ZoneCatExists"), RealsParam("fc_ZoneCatExists", 4, 1, {1, 0, 0, 1}));
    EXPECT_EQ(*FindParam(params, "fc_ZoneCatCodes"), TextsParam("fc_ZoneCatCodes", {u"C1", u"", u"", u"C4"}));
    EXPECT_EQ(*FindParam(params, "fc_ZoneCatNames"),
              TextsParam("fc_ZoneCatNames", {u"Cat 1", u"", u"", u"Cat 4"}));
    // Creation's business, left as the part has them.
    EXPECT_EQ(*FindParam(params, "fc_lines"), *FindParam(PartDefaults(), "fc_lines"));
    EXPECT_EQ(*FindParam(params, "fc_apartmentId"), *FindParam(PartDefaults(), "fc_apartmentId"));
}

TEST_F(StampContentTest, NoRoomsGiveThePlaceholderAndNoCategoriesGiveEmptyTables) {
    const API_Guid gone = AddRoom(u"A");
    ASSERT_EQ(ACAPI_Element_Delete({gone}), NoError);
    // A list holding only a deleted room must give the same result as an empty list, without an
    // error.
    for (const GS::Array<API_Guid>& rooms : {GS::Array<API_Guid>{}, GS::Array<API_Guid>{gone}}) {
        ParamMemo memo(PartDefaults());
        GS::HashSet<int> used;
        ASSERT_EQ(UpdateStampMemo(rooms, memo.memo, used), NoError);
        EXPECT_TRUE(used.IsEmpty());
        const Headless::ParamList params = memo.Decoded();
        // With no room there is still one row, category -1 with four zero areas, whereas the
        // category tables may shrink to zero rows.
        EXPECT_EQ(*FindParam(params, "fc_roomCats"), RealsParam("fc_roomCats", 1, 1, {-1}));
        EXPECT_EQ(*FindParam(params, "fc_roomAreasInTop"),
                  RealsParam("fc_roomAreasInTop", 1, 4, {0, 0, 0, 0}));
        EXPECT_EQ(*FindParam(params, "fc_ZoneCatExists"), RealsParam("fc_ZoneCatExists", 0, 1, {}));
        EXPECT_EQ(*FindParam(params, "fc_ZoneCatCodes"), TextsParam("fc_ZoneCatCodes", {}));
        EXPECT_EQ(*FindParam(params, "fc_ZoneCatNames"), TextsParam("fc_ZoneCatNames", {}));
    }
}

TEST_F(StampContentTest, UsedCategoriesAreThoseOfRoomsWithAnArea) {
    AddZoneCategory(1, u"A", "a");
    AddZoneCategory(2, u"B", "b");
    AddZoneCategory(3, u"C", "c");
    RoomPlan empty;
    empty.category = 1;
    empty.areas = {0, 0, 0, 0, 7}; // area4 plays no part
    RoomPlan notANumber;
    notANumber.category = 3;
    // NaN compares unequal to zero, so this room counts as having an area and its category 3 is
    // used.
    notANumber.areas = {0, std::nan(""), 0, 0, 0};
    RoomPlan plain;
    plain.category = 2;
    const API_Guid rooms[] = {AddRoom(empty), AddRoom(plain), AddRoom(notANumber), AddRoom(plain)};

    ParamMemo memo(PartDefaults());
    GS::HashSet<int> used;
    ASSERT_EQ(UpdateStampMemo({rooms[0], rooms[1], rooms[2], rooms[3]}, memo.memo, used), NoError);
    EXPECT_EQ(Ordered(used), (std::vector<int>{2, 3}));
    // The room without an area drops out of the used set only; its category 1 keeps its row here.
    EXPECT_EQ(FindParam(memo.Decoded(), "fc_roomCats")->reals, (std::vector<double>{1, 2, 3, 2}));
}

TEST_F(StampContentTest, WriteConditionsFollowTheDeclaredForm) {
    const API_Guid room = AddRoom(u"A");
    // A parameter is written only where its declared form fits. The plain text and the text array
    // keep their content, while both numeric fc_roomCats records receive the room's category 1.
    Headless::ParamList declared = {
        TextParam("fc_roomAreasInTop", u"as text"),  RealsParam("fc_roomCats", 1, 1, {7}),
        RealsParam("fc_roomCats", 1, 1, {8}), // every record of a name is written
        TextsParam("fc_roomAreas", {u"text array"}), TextParam("unrelated", u"kept"),
    };
    ParamMemo memo(declared);
    GS::HashSet<int> used;
    ASSERT_EQ(UpdateStampMemo({room}, memo.memo, used), NoError);
    const Headless::ParamList params = memo.Decoded();
    // Parameters of the stamp format that the memo does not declare are neither added nor treated
    // as an error.
    ASSERT_EQ(params.size(), 5u);
    EXPECT_EQ(params[0], declared[0]);
    EXPECT_EQ(params[1].reals, std::vector<double>{1});
    EXPECT_EQ(params[2].reals, std::vector<double>{1});
    EXPECT_EQ(params[3], declared[3]);
    EXPECT_EQ(params[4], declared[4]);
}

TEST_F(StampContentTest, HostFailuresLeaveMemoAndSetUntouched) {
    AddZoneCategory(1, u"A", "a");
    const API_Guid room = AddRoom(u"A");
    for (const char* function : {"ACAPI_Attribute_GetNum", "ACAPI_Attribute_Get", "ACAPI_Element_Get",
                                 "ACAPI_Element_GetQuantities"}) {
        ParamMemo memo(PartDefaults());
        GS::HashSet<int> used;
        // The 42 belongs to no category here, so it can only survive if the failing call does not
        // even empty the set.
        used.Add(42);
        TheHost().faults.Arm(function, 1, APIERR_GENERAL);
        EXPECT_EQ(UpdateStampMemo({room}, memo.memo, used), APIERR_GENERAL) << function;
        // Disarm before decoding, so that an armed fault cannot reach the checks below.
        TheHost().faults.Disarm();
        EXPECT_EQ(memo.Decoded(), PartDefaults()) << function;
        EXPECT_EQ(Ordered(used), std::vector<int>{42}) << function;
    }
}

} // namespace
