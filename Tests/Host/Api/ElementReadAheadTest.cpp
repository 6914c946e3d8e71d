// ElementReadAheadTest.cpp - reads after an element list answer as they would without it, whatever changed.
#include "Support/HostFixture.hpp"
#include "TextFormat.hpp"

#include <string>
#include <vector>

namespace HostTest {
namespace {

class ElementReadAheadTest : public HostFixture {
protected:
    // The reads one room of a walk gets (its record, then its memo), as the add-on's passes make them:
    // the room's name, or "gone" when either read answers the element is deleted.
    static std::string Walk(const API_Guid& guid) {
        API_Element element{};
        element.header.guid = guid;
        const GSErrCode got = ACAPI_Element_Get(&element);
        API_ElementMemo memo{};
        const GSErrCode memoGot = ACAPI_Element_GetMemo(guid, &memo, APIMemoMask_AddPars);
        ACAPI_DisposeElemMemoHdls(&memo);
        if (got == APIERR_DELETED && memoGot == APIERR_DELETED) return "gone";
        EXPECT_EQ(got, NoError);
        EXPECT_EQ(memoGot, NoError);
        return Headless::ToUtf8(Headless::ReadText(element.zone.roomName, API_UniLongNameLen));
    }

    static GS::Array<API_Guid> Rooms() {
        GS::Array<API_Guid> rooms;
        EXPECT_EQ(ACAPI_Element_GetElemList(API_ZoneID, &rooms, APIFilt_None, APINULLGuid), NoError);
        return rooms;
    }

    static std::vector<API_Guid> AddRooms(int count) {
        std::vector<API_Guid> rooms;
        for (int i = 0; i < count; ++i) {
            rooms.push_back(AddZone("z" + std::to_string(i)));
            Element(rooms.back()).name = Headless::FromUtf8("room " + std::to_string(i));
        }
        return rooms;
    }
};

// More rooms than the read-ahead looks ahead, so that its hints reach past deleted rooms and the list's end.
TEST_F(ElementReadAheadTest, AWalkAnswersWhatEachRoomIsNowInAnyOrder) {
    const std::vector<API_Guid> rooms = AddRooms(40);
    const GS::Array<API_Guid> listed = Rooms();
    ASSERT_EQ(listed.GetSize(), 40u);
    ASSERT_EQ(ACAPI_Element_Delete({rooms[3], rooms[20], rooms[39]}), NoError); // after the list was made

    for (USize i = 0; i < listed.GetSize(); ++i) {
        const bool deleted = i == 3 || i == 20 || i == 39;
        EXPECT_EQ(Walk(listed[i]), deleted ? "gone" : "room " + std::to_string(i)) << "in order, room " << i;
    }
    for (USize i = listed.GetSize(); i-- > 0;) {
        const bool deleted = i == 3 || i == 20 || i == 39;
        EXPECT_EQ(Walk(listed[i]), deleted ? "gone" : "room " + std::to_string(i)) << "backwards, room " << i;
    }
}

// The list last handed out belongs to a project that is gone: the new, smaller project's rooms read as
// themselves, and the old list's slots beyond its end are never used.
TEST_F(ElementReadAheadTest, AListOfAnEarlierProjectLeadsNoReadAstray) {
    AddRooms(30);
    const GS::Array<API_Guid> oldList = Rooms();
    EXPECT_EQ(Walk(oldList[0]), "room 0");
    EXPECT_EQ(Walk(oldList[1]), "room 1");

    TheHost().NewProject();
    const std::vector<API_Guid> after = AddRooms(3);
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(Walk(after[i]), "room " + std::to_string(i));
    // A new project makes the same GUIDs again, in the same order: the first three name its rooms.
    for (USize i = 0; i < oldList.GetSize(); ++i)
        EXPECT_EQ(Walk(oldList[i]), i < after.size() ? "room " + std::to_string(i) : "gone")
            << "a room of the earlier project, " << i;
}

} // namespace
} // namespace HostTest
