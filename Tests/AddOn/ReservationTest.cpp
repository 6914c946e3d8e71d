// ReservationTest.cpp - the reservation of rooms and stamps held by other team members, with its alerts.
#include "Reservation.hpp"
#include "Support/AddOnFixture.hpp"

using namespace FlatcardTest;

namespace {

// Checks how HandleNotReservedRooms and HandleNotReservedFlatcards ask the user to reserve
// elements outside the user's workspace, and what they return when that is declined or fails.
// SetUp makes the model a shared project in which "me" is the user and "anna" another member. A
// test gives elements their holders, queues alert answers in the order they will be used and calls
// a handler. The results are read back from the holders in the model and the alert texts in the
// host's transcript. An empty holder means the element is free and can be reserved, while one held
// by anna stays with her.
class ReservationTest : public AddOnFixture {
protected:
    void SetUp() override {
        AddOnFixture::SetUp();
        Headless::Team& team = TheModel().team;
        team.shared = true;
        team.members = {"me", "anna"};
    }

    static API_Guid AddRoomHeldBy(const std::u16string& topId, const std::u16string& number,
                                  const std::u16string& name, const std::string& holder) {
        RoomPlan plan;
        plan.topId = topId;
        plan.number = number;
        const API_Guid room = AddRoom(plan);
        // Name and holder are written straight into the model, so no reservation call takes part
        // in the preparation.
        Headless::Element& element = TheModel().Edit(room);
        element.name = name;
        element.holder = holder;
        return room;
    }

    static API_Guid AddStampHeldBy(const std::u16string& topId, const std::string& holder) {
        const API_Guid stamp = AddStamp(topId);
        TheModel().Edit(stamp).holder = holder;
        return stamp;
    }

    // The guid must belong to an element in the model, because the result of Find is dereferenced
    // unchecked.
    static const std::string& Holder(const API_Guid& guid) { return TheModel().Find(guid)->holder; }

    // The list text each showing of the alert carried, in order.
    static std::vector<std::string> ListsShown(short alertId) {
        // There is one entry per showing, so the length of the result also tells how often the
        // user was asked.
        std::vector<std::string> lists;
        for (const Headless::Event& event : TheHost().transcript.OfKind("alert"))
            if (event.data.value("id", 0) == alertId)
                lists.push_back(event.data["params"][0].get<std::string>());
        return lists;
    }
};

TEST_F(ReservationTest, NothingToReserveShowsNoAlert) {
    const API_Guid mine = AddRoomHeldBy(u"A", u"1", u"Kitchen", "me");
    const API_Guid myStamp = AddStampHeldBy(u"A", "me");
    TopTable tops;
    tops.Add("A", GS::Array<API_Guid>{mine});

    EXPECT_EQ(HandleNotReservedRooms(TopTable()), NoError);
    EXPECT_EQ(HandleNotReservedRooms(tops), NoError);
    // Both arrays start with an entry so that the checks below prove they are cleared even when
    // there are no stamps to split.
    GS::Array<API_Guid> reserved{APINULLGuid};
    GS::Array<API_Guid> notReserved{APINULLGuid};
    EXPECT_EQ(HandleNotReservedFlatcards(GS::Array<API_Guid>(), reserved, notReserved), NoError);
    EXPECT_TRUE(reserved.IsEmpty());
    EXPECT_TRUE(notReserved.IsEmpty());

    // In a project that is not shared every element is the user's, whoever the file says holds it.
    TheModel().team.shared = false;
    const API_Guid othersRoom = AddRoomHeldBy(u"B", u"2", u"Bath", "anna");
    const API_Guid othersStamp = AddStampHeldBy(u"B", "anna");
    tops.Add("B", GS::Array<API_Guid>{othersRoom});
    EXPECT_EQ(HandleNotReservedRooms(tops), NoError);
    EXPECT_EQ(HandleNotReservedFlatcards(GS::Array<API_Guid>{othersStamp, myStamp}, reserved, notReserved),
              NoError);
    // The input order is kept because all stamps count as the user's; in a shared project the
    // user's own come before the newly reserved ones.
    EXPECT_EQ(reserved, (GS::Array<API_Guid>{othersStamp, myStamp}));
    EXPECT_TRUE(notReserved.IsEmpty());
    EXPECT_TRUE(TheHost().transcript.OfKind("alert").empty());
}

TEST_F(ReservationTest, CheckRoomReservationKeepsOnlyTheRoomsOutsideTheWorkspace) {
    // The holders cover three states: free, the user's own and another member's. A free room
    // counts as outside the workspace just as anna's does.
    const API_Guid a1 = AddRoomHeldBy(u"A", u"1", u"", "");
    const API_Guid a2 = AddRoomHeldBy(u"A", u"2", u"", "me");
    const API_Guid a3 = AddRoomHeldBy(u"A", u"3", u"", "anna");
    const API_Guid b1 = AddRoomHeldBy(u"B", u"4", u"", "me");
    const API_Guid c1 = AddRoomHeldBy(u"C", u"5", u"", "");
    TopTable tops;
    // C goes in before A so that the expected key order shows insertion order and not sorting.
    tops.Add("C", GS::Array<API_Guid>{c1});
    tops.Add("A", GS::Array<API_Guid>{a1, a2, a3});
    tops.Add("B", GS::Array<API_Guid>{b1});

    const TopTable pending = CheckRoomReservation(tops);
    std::vector<GS::UniString> keys;
    for (const auto& entry : pending)
        keys.push_back(entry.key);
    // B is missing altogether: a TOP whose rooms are all the user's gets no entry, not an empty
    // one.
    EXPECT_EQ(keys, (std::vector<GS::UniString>{"C", "A"}));
    EXPECT_EQ(pending.Get("A"), (GS::Array<API_Guid>{a1, a3}));
    EXPECT_EQ(pending.Get("C"), GS::Array<API_Guid>{c1});
    // The table passed in is not reduced; A still has 3 rooms although only 2 are pending.
    EXPECT_EQ(tops.Get("A").GetSize(), 3u);
}

TEST_F(ReservationTest, RoomsAlertListsEachTopWithNumberAndNameThenReserves) {
    const API_Guid kitchen = AddRoomHeldBy(u"TOP 1", u"1.01", u"Kitchen", "");
    const API_Guid mine = AddRoomHeldBy(u"TOP 1", u"1.02", u"Hall", "me");
    const API_Guid bath = AddRoomHeldBy(u"TOP 2", u"2.01", u"Bath", "");
    TopTable tops;
    // The user's own room is in the table but must not be in the alert, so 1.02 is missing from
    // the expected text.
    tops.Add("TOP 1", GS::Array<API_Guid>{kitchen, mine});
    tops.Add("TOP 2", GS::Array<API_Guid>{bath});
    QueueAlert(FC_ALERT_RESERVE_ROOMS, 1);

    EXPECT_EQ(HandleNotReservedRooms(tops), NoError);
    // Each TOP gives a heading, one tabbed line per pending room and an empty line to close the
    // group.
    EXPECT_EQ(ListsShown(FC_ALERT_RESERVE_ROOMS),
              std::vector<std::string>{"TOP 1:\n\t 1.01 - Kitchen\n\nTOP 2:\n\t 2.01 - Bath\n\n"});
    EXPECT_EQ(Holder(kitchen), "me");
    EXPECT_EQ(Holder(bath), "me");
    EXPECT_EQ(tops.Get("TOP 1").GetSize(), 2u);
}

TEST_F(ReservationTest, RoomsStillHeldAreAskedForAgainUntilTheUserDeclines) {
    const API_Guid free1 = AddRoomHeldBy(u"A", u"1", u"Kitchen", "");
    const API_Guid held = AddRoomHeldBy(u"A", u"2", u"Living", "anna");
    const API_Guid free2 = AddRoomHeldBy(u"B", u"3", u"Bath", "");
    TopTable tops;
    tops.Add("A", GS::Array<API_Guid>{free1, held});
    tops.Add("B", GS::Array<API_Guid>{free2});
    // Two attempts and a refusal. The first pass reserves free1 and free2 but cannot get held, so
    // the second and third alerts list only room 2, and button 2 ends the loop.
    QueueAlert(FC_ALERT_RESERVE_ROOMS, 1);
    QueueAlert(FC_ALERT_RESERVE_ROOMS, 1);
    QueueAlert(FC_ALERT_RESERVE_ROOMS, 2);

    EXPECT_EQ(HandleNotReservedRooms(tops), FC_ERR_ROOMS_NOT_RESERVED);
    EXPECT_EQ(ListsShown(FC_ALERT_RESERVE_ROOMS),
              (std::vector<std::string>{"A:\n\t 1 - Kitchen\n\t 2 - Living\n\nB:\n\t 3 - Bath\n\n",
                                        "A:\n\t 2 - Living\n\n", "A:\n\t 2 - Living\n\n"}));
    // What earlier passes reserved stays reserved.
    EXPECT_EQ(Holder(free1), "me");
    EXPECT_EQ(Holder(free2), "me");
    EXPECT_EQ(Holder(held), "anna");
}

TEST_F(ReservationTest, RoomFailuresEndWithoutFurtherAlerts) {
    const API_Guid room = AddRoomHeldBy(u"A", u"1", u"Kitchen", "");
    TopTable tops;
    tops.Add("A", GS::Array<API_Guid>{room});

    // Button 2 declines, so the handler returns its own error code and the room stays free.
    QueueAlert(FC_ALERT_RESERVE_ROOMS, 2);
    EXPECT_EQ(HandleNotReservedRooms(tops), FC_ERR_ROOMS_NOT_RESERVED);
    EXPECT_EQ(Holder(room), "");

    // The element read fails before any alert, so the count is still 1 from the declined call and
    // the host's code comes back unchanged.
    TheHost().faults.Arm("ACAPI_Element_Get", 1, APIERR_DELETED);
    EXPECT_EQ(HandleNotReservedRooms(tops), APIERR_DELETED);
    EXPECT_EQ(AlertsShown(FC_ALERT_RESERVE_ROOMS), 1);

    // Here the user agrees and the reservation call itself fails. That ends the handler at once
    // instead of asking again, so this call adds just one alert.
    TheHost().faults.Arm("ACAPI_TeamworkControl_ReserveElements", 1, APIERR_GENERAL);
    QueueAlert(FC_ALERT_RESERVE_ROOMS, 1);
    EXPECT_EQ(HandleNotReservedRooms(tops), APIERR_GENERAL);
    EXPECT_EQ(AlertsShown(FC_ALERT_RESERVE_ROOMS), 2);
    EXPECT_EQ(Holder(room), "");
}

TEST_F(ReservationTest, StampsAlertListsOneTopIdPerStamp) {
    const API_Guid mine = AddStampHeldBy(u"A", "me");
    const API_Guid a1 = AddStampHeldBy(u"A", "");
    const API_Guid b = AddStampHeldBy(u"B", "");
    const API_Guid a2 = AddStampHeldBy(u"A", "");
    QueueAlert(FC_ALERT_RESERVE_STAMPS, 1);

    GS::Array<API_Guid> reserved;
    GS::Array<API_Guid> notReserved;
    // The user's stamp is second in the input yet first in reserved: stamps already owned are
    // collected first, and those reserved after the alert follow in input order.
    EXPECT_EQ(HandleNotReservedFlatcards(GS::Array<API_Guid>{a1, mine, b, a2}, reserved, notReserved),
              NoError);
    // A is listed twice because there is one line per stamp; unlike the rooms alert, nothing is
    // grouped by TOP.
    EXPECT_EQ(ListsShown(FC_ALERT_RESERVE_STAMPS), std::vector<std::string>{"A\nB\nA\n"});
    EXPECT_EQ(reserved, (GS::Array<API_Guid>{mine, a1, b, a2}));
    EXPECT_TRUE(notReserved.IsEmpty());
}

TEST_F(ReservationTest, StampsStillHeldAreAskedForAgainAndDecliningKeepsTheSplit) {
    const API_Guid free = AddStampHeldBy(u"A", "");
    const API_Guid held = AddStampHeldBy(u"B", "anna");
    const API_Guid mine = AddStampHeldBy(u"C", "me");
    // The first answer reserves free and leaves held, so the second alert names only B before
    // button 2 ends the asking.
    QueueAlert(FC_ALERT_RESERVE_STAMPS, 1);
    QueueAlert(FC_ALERT_RESERVE_STAMPS, 2);

    GS::Array<API_Guid> reserved;
    GS::Array<API_Guid> notReserved;
    EXPECT_EQ(HandleNotReservedFlatcards(GS::Array<API_Guid>{free, held, mine}, reserved, notReserved),
              FC_ERR_STAMPS_NOT_RESERVED);
    EXPECT_EQ(ListsShown(FC_ALERT_RESERVE_STAMPS), (std::vector<std::string>{"A\nB\n", "B\n"}));
    // Declining undoes nothing: free was reserved in the first pass and stays behind mine, and
    // only held is left over.
    EXPECT_EQ(reserved, (GS::Array<API_Guid>{mine, free}));
    EXPECT_EQ(notReserved, GS::Array<API_Guid>{held});
}

TEST_F(ReservationTest, StampFailuresPassTheCodeOnWithThePartitionMade) {
    const API_Guid mine = AddStampHeldBy(u"A", "me");
    const API_Guid held = AddStampHeldBy(u"B", "");
    // This stamp is built by hand so that it lacks the TOP ID parameter. Type and library index
    // are those of a stamp, and the empty holder puts it among those the alert would have to list.
    Headless::Element noTopId;
    noTopId.type = API_LabelID;
    noTopId.libInd = StampLibInd();
    noTopId.holder = "";
    const API_Guid broken = TheModel().Add(noTopId).guid;

    GS::Array<API_Guid> reserved;
    GS::Array<API_Guid> notReserved;
    EXPECT_EQ(HandleNotReservedFlatcards(GS::Array<API_Guid>{mine, held, broken}, reserved, notReserved),
              FC_ERR_NO_SUCH_PARAM);
    // The split is made before the alert text, so both arrays are filled although the call fails
    // on a missing parameter.
    EXPECT_EQ(reserved, GS::Array<API_Guid>{mine});
    EXPECT_EQ(notReserved, (GS::Array<API_Guid>{held, broken}));

    TheHost().faults.Arm("ACAPI_TeamworkControl_ReserveElements", 1, APIERR_GENERAL);
    QueueAlert(FC_ALERT_RESERVE_STAMPS, 1);
    // The arrays still hold the previous call's guids; the exact results below show that these are
    // replaced, not added to.
    EXPECT_EQ(HandleNotReservedFlatcards(GS::Array<API_Guid>{held, mine}, reserved, notReserved),
              APIERR_GENERAL);
    EXPECT_EQ(reserved, GS::Array<API_Guid>{mine});
    EXPECT_EQ(notReserved, GS::Array<API_Guid>{held});
    // The only showing belongs to the second call, so the unreadable TOP ID ended the first one
    // before its alert.
    EXPECT_EQ(AlertsShown(FC_ALERT_RESERVE_STAMPS), 1);
}

} // namespace
