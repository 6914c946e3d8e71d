// ApiNotifyTest.cpp - batches of element notifications, what reaches which handler, parent elements.
#include "Support/HostFixture.hpp"

namespace HostTest {
namespace {

// Feeds hand-made notifications into the host's notifier and records what the add-on's handlers
// receive. Handlers are plain functions, so they write to file-level vectors that SetUp empties
// before each test. A batch passes through the observer and new-element filters, and what remains
// arrives between a begin and an end marker. The recording handler also asks for the parent
// element while the delivery is running, as that query fails outside one. The last tests check how
// undo and redo results map to notification ids, and how project events are masked.
struct Received {
    API_NotifyElementID id;
    API_ElemTypeID type;
    API_Guid guid;
    bool operator==(const Received&) const = default;
};

std::vector<Received> received;
std::vector<API_Element> parents; // what GetParentElement answered during deliveries
std::vector<GSErrCode> parentCodes;

GSErrCode Record(const API_NotifyElementType* note) {
    received.push_back(Received{note->notifID, note->elemHead.typeID, note->elemHead.guid});
    // The begin and end markers do not pass this test, so parentCodes gets one entry per real
    // notification and lines up with the order of the batch.
    if (note->notifID > 0) {
        API_Element parent{};
        API_ElementMemo memo{};
        GSErrCode err = ACAPI_Notify_GetParentElement(&parent, &memo, APIMemoMask_AddPars, nullptr);
        parentCodes.push_back(err);
        if (err == NoError) {
            parents.push_back(parent);
            EXPECT_NE(memo.params, nullptr);
        }
        // Disposed on failure too. The memo starts zeroed, so there is nothing stale in it when
        // the query filled nothing.
        ACAPI_DisposeElemMemoHdls(&memo);
    }
    return NoError;
}

// Renames every zone it hears of: the add-on's own change must not come back as a notification.
GSErrCode RenameWhatArrives(const API_NotifyElementType* note) {
    received.push_back(Received{note->notifID, note->elemHead.typeID, note->elemHead.guid});
    if (note->notifID > 0 && note->elemHead.typeID == API_ZoneID) {
        // Both structures start zeroed. The X is therefore followed by a terminator, and the
        // nonzero first character in the mask marks the name as the field to change.
        API_Element element{}, mask{};
        element.header.guid = note->elemHead.guid;
        element.zone.roomName[0] = u'X';
        mask.zone.roomName[0] = 1;
        EXPECT_EQ(ACAPI_Element_Change(&element, &mask, nullptr, 0, true), NoError);
    }
    return NoError;
}

// The markers carry no element: a zombie type and the null guid, so whole batches can be compared
// with ==.
const Received Begin{APINotifyElement_BeginEvents, API_ZombieElemID, APINULLGuid};
const Received End{APINotifyElement_EndEvents, API_ZombieElemID, APINULLGuid};

class ApiNotifyTest : public HostFixture {
protected:
    // The base fixture is set up first; then the recordings are emptied, because they outlive each
    // test object and would otherwise carry entries over from the test before.
    void SetUp() override {
        HostFixture::SetUp();
        received.clear();
        parents.clear();
        parentCodes.clear();
    }

    // Catches new elements of one tool type; passing the type in a toolbox item leaves its other
    // fields zero.
    static void CatchNew(API_ElemTypeID type, APIElementEventHandlerProc* handler) {
        API_ToolBoxItem item{};
        item.type.typeID = type;
        ASSERT_EQ(ACAPI_Notify_CatchNewElement(&item, handler), NoError);
    }

    // Builds a notification with neither a previous state nor a source. Tests that need a parent
    // element fill those in themselves.
    static Headless::Notification Note(API_NotifyElementID id, const API_Guid& guid) {
        return Headless::Notification{id, guid, std::nullopt, APINULLGuid};
    }
};

TEST_F(ApiNotifyTest, OneBatchHoldsExactlyTheNotificationsThatReachAHandler) {
    ASSERT_EQ(ACAPI_Notify_InstallElementObserver(Record), NoError);
    CatchNew(API_ZoneID, Record);
    API_Guid observed = AddZone();
    API_Guid unobserved = AddZone();
    API_Guid newZone = AddZone();
    API_Guid newLabel = AddLabel();
    ASSERT_EQ(ACAPI_Element_AttachObserver(observed, 0), NoError);

    // Of five notifications three get through. The change of the unobserved zone is dropped, and
    // so is the new label, because only new zones are caught. The count leaves out the two
    // markers, although the handler receives them.
    int delivered = TheHost().notifier.DeliverBatch(
        {Note(APINotifyElement_Change, observed), Note(APINotifyElement_Change, unobserved),
         Note(APINotifyElement_New, newZone), Note(APINotifyElement_New, newLabel),
         Note(APINotifyElement_Recalculated, observed)});
    EXPECT_EQ(delivered, 3);
    EXPECT_EQ(received, (std::vector<Received>{Begin,
                                               {APINotifyElement_Change, API_ZoneID, observed},
                                               {APINotifyElement_New, API_ZoneID, newZone},
                                               {APINotifyElement_Recalculated, API_ZoneID, observed},
                                               End}));

    received.clear();
    // With all its notifications filtered out, a batch must not even send the begin and end
    // markers.
    EXPECT_EQ(TheHost().notifier.DeliverBatch({Note(APINotifyElement_Change, unobserved)}), 0);
    EXPECT_TRUE(received.empty()) << "nothing to deliver: no batch at all";

    ASSERT_EQ(ACAPI_Notify_InstallElementObserver(nullptr), NoError);
    EXPECT_EQ(TheHost().notifier.DeliverBatch({Note(APINotifyElement_Change, observed)}), 0)
        << "observers stay, but without the handler nothing is heard";
}

TEST_F(ApiNotifyTest, TheAddOnsOwnChangesAreNotNotifiedBack) {
    ASSERT_EQ(ACAPI_Notify_InstallElementObserver(RenameWhatArrives), NoError);
    API_Guid a = AddZone(), b = AddZone();
    ACAPI_Element_AttachObserver(a, 0);
    ACAPI_Element_AttachObserver(b, 0);
    // Each delivered edit makes the handler rename its zone. Four records means begin, two edits
    // and end; a rename that was notified back would add to them.
    EXPECT_EQ(
        TheHost().notifier.DeliverBatch({Note(APINotifyElement_Edit, a), Note(APINotifyElement_Edit, b)}), 2);
    EXPECT_EQ(received.size(), 4u);
    EXPECT_EQ(Element(b).name, u"X");
}

TEST_F(ApiNotifyTest, ParentIsThePreviousStateOrTheCopysSourceAndOnlyDuringADelivery) {
    ASSERT_EQ(ACAPI_Notify_InstallElementObserver(Record), NoError);
    // The copy below has no observer attached, so it depends on this catch to reach the handler.
    CatchNew(API_ZoneID, Record);
    API_Guid room = AddZone();
    ACAPI_Element_AttachObserver(room, 0);
    // A snapshot by value, taken before the live room is renamed. Its name is then set to Before,
    // so the old state and the live one cannot be confused in the checks.
    Headless::Element before = Element(room);
    Element(room).name = u"After";
    API_Guid copy = AddZone();

    Headless::Notification change = Note(APINotifyElement_Change, room);
    change.previous = before;
    change.previous->name = u"Before";
    Headless::Notification copied = Note(APINotifyElement_Copy, copy);
    // Only the source's guid is given here, so the parent has to be read from the live model,
    // which is why parents[1] shows After.
    copied.source = room;
    TheHost().notifier.DeliverBatch({change, copied, Note(APINotifyElement_Delete, room)});
    // The change answers with its previous state and the copy with its source. The delete has
    // neither and answers an error, so parents holds two entries while parentCodes holds three.
    ASSERT_EQ(parentCodes, (std::vector<GSErrCode>{NoError, NoError, APIERR_GENERAL}));
    EXPECT_EQ(Headless::ReadText(parents[0].zone.roomName, API_UniLongNameLen), u"Before");
    EXPECT_EQ(parents[1].header.guid, room);
    EXPECT_EQ(Headless::ReadText(parents[1].zone.roomName, API_UniLongNameLen), u"After");

    API_Element outside{};
    // The same query after the batch has ended: without a running delivery there is no
    // notification to find a parent for.
    EXPECT_EQ(ACAPI_Notify_GetParentElement(&outside, nullptr, 0, nullptr), APIERR_GENERAL);
}

TEST_F(ApiNotifyTest, UndoAndRedoNotificationsFollowWhatHappenedToEachElement) {
    using M = Headless::Model;
    // One row per kind of restoration, with the id expected on undo and on redo. Only link changes
    // use the same id for both directions.
    struct Case {
        int what;
        API_NotifyElementID undo, redo;
    } cases[] = {
        {M::RestoredBack, APINotifyElement_Undo_Created, APINotifyElement_Redo_Created},
        {M::RestoredChanged, APINotifyElement_Undo_Modified, APINotifyElement_Redo_Modified},
        {M::RestoredRemoved, APINotifyElement_Undo_Deleted, APINotifyElement_Redo_Deleted},
        {M::RestoredLinks, APINotifyElement_UndoRedo_Links, APINotifyElement_UndoRedo_Links},
    };
    for (const Case& c : cases) {
        std::vector<M::Restored> restored = {{APINULLGuid, c.what}};
        // The second argument chooses the direction: false for undo, true for redo.
        EXPECT_EQ(Headless::Notifier::UndoRedoNotifications(restored, false)[0].id, c.undo) << c.what;
        EXPECT_EQ(Headless::Notifier::UndoRedoNotifications(restored, true)[0].id, c.redo) << c.what;
    }
}

GSErrCode projectEvents = 0;
GSErrCode CountProjectEvent(API_NotifyEventID id, Int32) {
    // Adding up the ids shows which events arrived with a single number. Open answers an error so
    // that the test can see the handler's code come back through SendProjectEvent.
    projectEvents += id;
    return id == APINotify_Open ? APIERR_GENERAL : NoError;
}

TEST_F(ApiNotifyTest, ProjectEventsReachTheHandlerOnlyWhenItsMaskHoldsThem) {
    projectEvents = 0;
    ASSERT_EQ(ACAPI_Notify_CatchProjectEvent(APINotify_New | APINotify_Open, CountProjectEvent), NoError);
    EXPECT_EQ(TheHost().notifier.SendProjectEvent(APINotify_New), NoError);
    // Close is not in the mask: the sender gets NoError without the handler being called, and the
    // sum below stays New plus Open.
    EXPECT_EQ(TheHost().notifier.SendProjectEvent(APINotify_Close), NoError);
    EXPECT_EQ(TheHost().notifier.SendProjectEvent(APINotify_Open), APIERR_GENERAL);
    EXPECT_EQ(projectEvents, APINotify_New + APINotify_Open);
}

} // namespace
} // namespace HostTest
