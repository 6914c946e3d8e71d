// ApiTeamworkTest.cpp - the workspace test and reservation in shared and unshared projects.
#include "Support/HostFixture.hpp"

namespace HostTest {
namespace {

// Checks who may change an element in shared and unshared projects. The tests set holders and team
// data directly in the model, then ask through the workspace filter, the reservation call and a
// change or creation. Sharing must be switched on first, because holders are disregarded in an
// unshared project.
class ApiTeamworkTest : public HostFixture {};

TEST_F(ApiTeamworkTest, AnUnsharedProjectIsAllMineWhateverTheHoldersSay) {
    API_Guid room = AddZone();
    Element(room).holder = "anna";
    EXPECT_TRUE(ACAPI_Element_Filter(room, APIFilt_InMyWorkspace));
    // Reserving succeeds without a conflict table and changes nothing: the room keeps anna as its
    // holder.
    EXPECT_EQ(ACAPI_TeamworkControl_ReserveElements({room}, nullptr, true), NoError);
    EXPECT_EQ(Element(room).holder, "anna");
}

TEST_F(ApiTeamworkTest, AReservationGivesMeTheFreeOnesAndLeavesTheRest) {
    Headless::Model& model = TheModel();
    model.team.shared = true;
    model.team.members = {"anna", "ben"};
    API_Guid free = AddZone();
    API_Guid mine = AddZone();
    API_Guid anna = AddZone();
    API_Guid refused = AddZone();
    Element(mine).holder = model.team.me;
    Element(anna).holder = "anna";
    model.team.refuseReservation = {refused};
    // In a shared project an element nobody holds is not yet mine; it has to be reserved first.
    EXPECT_FALSE(ACAPI_Element_Filter(free, APIFilt_InMyWorkspace));

    GS::HashTable<API_Guid, short> conflicts;
    // The call answers NoError even though two of the four elements cannot be had. Callers learn
    // of those only from the conflict table.
    ASSERT_EQ(ACAPI_TeamworkControl_ReserveElements({free, mine, anna, refused}, &conflicts, true), NoError);
    EXPECT_TRUE(ACAPI_Element_Filter(free, APIFilt_InMyWorkspace));
    EXPECT_TRUE(ACAPI_Element_Filter(mine, APIFilt_InMyWorkspace));
    EXPECT_FALSE(ACAPI_Element_Filter(anna, APIFilt_InMyWorkspace));
    EXPECT_FALSE(ACAPI_Element_Filter(refused, APIFilt_InMyWorkspace));
    EXPECT_EQ(conflicts.GetSize(), 2u);
    // The element held by anna is listed with 1, and the refused one, which has no holder here,
    // with 0.
    EXPECT_EQ(conflicts.Get(anna), 1);
    EXPECT_EQ(conflicts.Get(refused), 0);

    API_Element element{}, mask{};
    element.header.guid = anna;
    element.zone.catInd = 3;
    mask.zone.catInd = 1;
    // The same edit is tried on both elements: anna's is refused as not mine, while the newly
    // reserved one accepts it.
    EXPECT_EQ(ACAPI_Element_Change(&element, &mask, nullptr, 0, true), APIERR_NOTMINE);
    element.header.guid = free;
    EXPECT_EQ(ACAPI_Element_Change(&element, &mask, nullptr, 0, true), NoError);
}

TEST_F(ApiTeamworkTest, WhatIPlaceIsMine) {
    TheModel().team.shared = true;
    // Placed through the API call rather than the fixture's helper, since elements added by the
    // helper start without a holder, as the reservation test relies on.
    API_Element label{};
    label.header.typeID = API_LabelID;
    label.header.layer = 1;
    ASSERT_EQ(ACAPI_Element_Create(&label, nullptr), NoError);
    EXPECT_TRUE(ACAPI_Element_Filter(label.header.guid, APIFilt_InMyWorkspace));
}

} // namespace
} // namespace HostTest
