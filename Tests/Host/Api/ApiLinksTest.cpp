// ApiLinksTest.cpp - element links and observers, and the links of deleted elements.
#include "Support/HostFixture.hpp"

namespace HostTest {
namespace {

// Drives the element link and observer calls against the host's in-memory model and checks both
// their return codes and the link lists the model then holds. Elements are made through the
// fixture, joined through the API calls, and read back either with Links or straight from the
// model. The later tests follow a deletion through its whole life: inside an open step, after its
// notification batch and step have ended, and after an undo. Order matters there, because the same
// query gives a different answer at each stage.
class ApiLinksTest : public HostFixture {
protected:
    static GS::Array<API_Guid> Links(const API_Guid& from, GSErrCode expected = NoError) {
        GS::Array<API_Guid> links;
        // EXPECT is used because this helper returns a value, and a fatal ASSERT only compiles in
        // a function returning void. With an expected error the caller ignores the returned array.
        EXPECT_EQ(ACAPI_Element_GetLinks(from, &links), expected);
        return links;
    }
};

TEST_F(ApiLinksTest, OneWayLinksInTheOrderMade) {
    API_Guid stamp = AddLabel();
    API_Guid a = AddZone(), b = AddZone(), c = AddZone();
    // Linked as b, a, c on purpose: that differs from the order of creation, so the list checked
    // below can only come from the order of linking.
    for (API_Guid room : {b, a, c})
        ASSERT_EQ(ACAPI_Element_Link(stamp, room, 0), NoError);
    // The second link to b carries flags 7. The link stays at index 0 and takes the new flags, so
    // the list still has three entries.
    ASSERT_EQ(ACAPI_Element_Link(stamp, b, 7), NoError) << "linking again keeps one link";
    EXPECT_EQ(Links(stamp), (GS::Array<API_Guid>{b, a, c}));
    EXPECT_EQ(Element(stamp).links[0].flags, 7u);
    EXPECT_TRUE(Links(a).IsEmpty()) << "links are one-way";

    EXPECT_EQ(ACAPI_Element_Unlink(stamp, a), NoError);
    // Removing the same link twice answers not linked, and so does the reverse direction, since a
    // never linked to stamp.
    EXPECT_EQ(ACAPI_Element_Unlink(stamp, a), APIERR_NOTLINKED);
    EXPECT_EQ(ACAPI_Element_Unlink(a, stamp), APIERR_NOTLINKED);
    EXPECT_EQ(Links(stamp), (GS::Array<API_Guid>{b, c}));
    // A guid that was handed out but never given to an element is answered like a deleted one,
    // whether it is the source or the target.
    API_Guid never = TheModel().NewGuid();
    EXPECT_EQ(ACAPI_Element_Link(stamp, never, 0), APIERR_DELETED);
    EXPECT_EQ(ACAPI_Element_Unlink(never, stamp), APIERR_DELETED);
    Links(never, APIERR_DELETED);
}

TEST_F(ApiLinksTest, LinksAreNeverRefusedForLocksLayersOrTeamwork) {
    Headless::Model& model = TheModel();
    // Each obstacle is set at once: a locked, hidden layer and a lock for the stamp, another
    // holder and a group for the room. Linking must still work in both directions.
    AddLayer(2, APILay_Locked | APILay_Hidden);
    model.team.shared = true;
    API_Guid stamp = AddLabel("", 0, 0, 2);
    API_Guid room = AddZone();
    Element(stamp).locked = true;
    Element(room).holder = "anna";
    Element(room).group = model.NewGuid();
    EXPECT_EQ(ACAPI_Element_Link(room, stamp, 0), NoError);
    EXPECT_EQ(ACAPI_Element_Link(stamp, room, 0), NoError);
    EXPECT_EQ(ACAPI_Element_Unlink(room, stamp), NoError);
}

TEST_F(ApiLinksTest, ObservingTwiceAnswersObservedAlready) {
    API_Guid room = AddZone();
    EXPECT_EQ(ACAPI_Element_AttachObserver(room, 0), NoError);
    EXPECT_EQ(ACAPI_Element_AttachObserver(room, 0), APIERR_OBSERVED);
    // Detaching clears the observed state, so the attach that follows succeeds instead of
    // answering observed.
    EXPECT_EQ(ACAPI_Element_DetachObserver(room), NoError);
    EXPECT_EQ(ACAPI_Element_AttachObserver(room, 0), NoError);
}

// The room is deleted by a user action (one step, one batch); the stamp links to it and back.
TEST_F(ApiLinksTest, ADeletedElementsLinksLastUntilItsBatchEndsAndUndoBringsThemBack) {
    Headless::Model& model = TheModel();
    API_Guid stamp = AddLabel();
    API_Guid room = AddZone();
    API_Guid other = AddZone();
    // The stamp is linked to room before other, which fixes the order expected from Links(stamp)
    // before the deletion and after the undo.
    for (auto [from, to] : {std::pair{room, stamp}, {stamp, room}, {stamp, other}, {other, stamp}})
        ASSERT_EQ(ACAPI_Element_Link(from, to, 0), NoError);

    model.BeginStep("Delete room");
    model.Delete(room);
    EXPECT_EQ(Links(room), GS::Array<API_Guid>{stamp});
    EXPECT_EQ(Links(stamp), (GS::Array<API_Guid>{room, other}));
    EXPECT_EQ(ACAPI_Element_Link(room, other, 0), APIERR_DELETED) << "no new links to what is gone";
    TheHost().notifier.DeliverBatch(
        {Headless::Notification{APINotifyElement_Delete, room, std::nullopt, APINULLGuid}});
    model.EndStep();
    Links(room, APIERR_DELETED);
    EXPECT_EQ(Links(stamp), GS::Array<API_Guid>{other});

    // Undo restores the links in both directions and at their old place: room comes back ahead of
    // other, not at the end of the stamp's list.
    ASSERT_TRUE(model.Undo(nullptr, nullptr));
    EXPECT_EQ(Links(room), GS::Array<API_Guid>{stamp});
    EXPECT_EQ(Links(stamp), (GS::Array<API_Guid>{room, other}));
}

TEST_F(ApiLinksTest, AnUndoableCommandPurgesTheLinksOfWhatItDeletedWhenItEnds) {
    API_Guid stamp = AddLabel();
    API_Guid room = AddZone();
    ASSERT_EQ(ACAPI_Element_Link(stamp, room, 0), NoError);
    GS::Array<API_Guid> during;
    ASSERT_EQ(ACAPI_CallUndoableCommand("Delete",
                                        [&] {
                                            GSErrCode err = ACAPI_Element_Delete({room});
                                            // Asked between the deletion and the end of the
                                            // command, when the link to the deleted room must
                                            // still be listed. The result goes to an outer
                                            // variable so that it can be checked afterwards.
                                            ACAPI_Element_GetLinks(stamp, &during);
                                            return err;
                                        }),
              NoError);
    EXPECT_EQ(during, GS::Array<API_Guid>{room});
    EXPECT_TRUE(Links(stamp).IsEmpty());
}

} // namespace
} // namespace HostTest
