// CreateStampDialogTest.cpp - the TOP selection dialog: its list, OK that insists on a choice, cancel,
// resizing.
#include "Support/AddOnFixture.hpp"

#include "CreateStampDialog.hpp"

using namespace FlatcardTest;

namespace {

using Action = Headless::DialogAction;
using Kind = Headless::DialogAction::Kind;

// Each test queues the user's actions first and then runs the dialog, whose Invoke plays them in
// order. Items 1 and 2 are the OK and Cancel buttons, item 4 is the list.
class CreateStampDialogTest : public AddOnFixture {
protected:
    // Rows count from 1, so Select(2) picks the second TOP ID.
    static Action Select(short row) { return Action{Kind::SelectRow, 4, row, 0, 0}; }
    static Action Ok() { return Action{Kind::Ok, 0, 0, 0, 0}; }
    static Action Cancel() { return Action{Kind::Cancel, 0, 0, 0, 0}; }
    static Action Resize(short dh, short dv) { return Action{Kind::Resize, 0, 0, dh, dv}; }

    // Finds the panel by the dialog's id without a null check, so the dialog must have been built
    // and still be alive. It also works after Invoke has returned.
    static Headless::ItemState& Item(const CreateStampDialog& dialog, short id) {
        return *TheHost().toolkit.Find(dialog.GetId())->Item(id);
    }

    static std::vector<std::u16string> Rows(const CreateStampDialog& dialog) {
        std::vector<std::u16string> rows;
        for (const auto& row : Item(dialog, 4).rows)
            rows.push_back(row.at(0));
        return rows;
    }

    // Counts the requests to choose a TOP ID and checks each alert's wording on the way, so an
    // alert of another kind fails the test too. EXPECT is needed here, as ASSERT does not compile
    // in a function returning a value.
    static int ChooseAlertsShown() {
        int shown = 0;
        for (const Headless::Event& event : TheHost().transcript.OfKind("alert")) {
            EXPECT_EQ(event.data["kind"], "information");
            EXPECT_EQ(event.data["texts"], (nlohmann::json{"Please choose a TOP ID!", ""}));
            EXPECT_EQ(event.data["buttons"], (nlohmann::json{"OK"}));
            ++shown;
        }
        return shown;
    }
};

TEST_F(CreateStampDialogTest, ListsEachTopIdOfTheCurrentFloorOnceAndReturnsTheChosenOne) {
    AddStory(u"Ground floor");
    const short upper = AddStory(u"First floor");
    AddRoom(u"A");
    AddRoom(u"B");
    AddRoom(u"A");
    // The current floor is the ground floor, so C on the upper one must not be listed.
    AddRoom(u"C", upper);
    RoomPlan bare;
    bare.topId.reset();
    AddRoom(bare); // no TOP ID: left out, and no message from the dialog

    TheHost().answers.QueueDialog({Select(2), Ok()});
    CreateStampDialog dialog;
    ASSERT_NE(dialog.GetId(), 0);
    // The constructor has already filled the list, before Invoke runs.
    EXPECT_EQ(Rows(dialog), (std::vector<std::u16string>{u"A", u"B"}));
    EXPECT_TRUE(dialog.chosenTopId.IsEmpty());
    EXPECT_TRUE(dialog.Invoke());
    EXPECT_EQ(dialog.chosenTopId, GS::UniString("B"));
    EXPECT_EQ(ChooseAlertsShown(), 0);
}

TEST_F(CreateStampDialogTest, OkWithoutASelectionAsksForOneAndKeepsTheDialogOpen) {
    AddRoom(u"A");
    // The first two OKs come without a selection; each costs one alert and leaves the dialog
    // running, so the third still finds it open.
    TheHost().answers.QueueDialog({Ok(), Ok(), Select(1), Ok()});
    CreateStampDialog dialog;
    EXPECT_TRUE(dialog.Invoke());
    EXPECT_EQ(ChooseAlertsShown(), 2);
    EXPECT_EQ(dialog.chosenTopId, GS::UniString("A"));
}

TEST_F(CreateStampDialogTest, CancelReturnsFalseAndChoosesNothing) {
    struct Case {
        const char* name;
        bool withRoom;
        std::vector<Action> actions;
        int alerts;
    };
    const Case cases[] = {
        {"cancel after a selection", true, {Select(1), Cancel()}, 0},
        {"an empty floor: OK insists, cancel closes", false, {Ok(), Cancel()}, 1},
    };
    for (const Case& c : cases) {
        // A fresh project keeps the room of one case out of the next, and the cleared transcript
        // makes the alert count apply to this case alone.
        TheHost().NewProject();
        if (c.withRoom) AddRoom(u"A");
        TheHost().transcript.Clear();
        TheHost().answers.QueueDialog(c.actions);
        CreateStampDialog dialog;
        EXPECT_FALSE(dialog.Invoke()) << c.name;
        // Selecting a row does not set the result; only an accepted OK does.
        EXPECT_TRUE(dialog.chosenTopId.IsEmpty()) << c.name;
        EXPECT_EQ(ChooseAlertsShown(), c.alerts) << c.name;
    }
}

TEST_F(CreateStampDialogTest, AnEmptyTopIdIsARowOfItsOwn) {
    AddRoom(u"");
    TheHost().answers.QueueDialog({Select(1), Ok()});
    CreateStampDialog dialog;
    EXPECT_EQ(Rows(dialog), std::vector<std::u16string>{u""});
    EXPECT_TRUE(dialog.Invoke());
    // The result is empty here just as after a cancel, so callers must go by Invoke's return value
    // to tell the two apart.
    EXPECT_TRUE(dialog.chosenTopId.IsEmpty());
}

TEST_F(CreateStampDialogTest, AFailedTopQueryLeavesTheListEmptyWithoutAMessage) {
    AddRoom(u"A");
    // The fault must be armed before construction, because the constructor makes the query.
    TheHost().faults.Arm("ACAPI_Element_GetElemList", 1, APIERR_GENERAL, true);
    CreateStampDialog dialog;
    TheHost().faults.Disarm();
    EXPECT_TRUE(Rows(dialog).empty());
    EXPECT_TRUE(TheHost().transcript.OfKind("alert").empty());
}

TEST_F(CreateStampDialogTest, ResizingMovesTheButtonsAndGrowsTheListWithItsColumn) {
    TheHost().answers.QueueDialog({Resize(30, 40), Cancel()});
    CreateStampDialog dialog;
    // These are copies of the geometry before the resize; references would follow the items and
    // make the comparisons meaningless.
    const Headless::ItemState ok = Item(dialog, 1);
    const Headless::ItemState cancel = Item(dialog, 2);
    const Headless::ItemState list = Item(dialog, 4);
    EXPECT_FALSE(dialog.Invoke());

    EXPECT_EQ(std::make_pair(Item(dialog, 1).x, Item(dialog, 1).y),
              std::make_pair(short(ok.x + 30), short(ok.y + 40)));
    EXPECT_EQ(std::make_pair(Item(dialog, 2).x, Item(dialog, 2).y),
              std::make_pair(short(cancel.x + 30), short(cancel.y + 40)));
    EXPECT_EQ(Item(dialog, 1).width, ok.width);
    const Headless::ItemState& grown = Item(dialog, 4);
    // The list keeps its top left corner and takes up the whole change in size, 30 wider and 40
    // higher, while the buttons only move.
    EXPECT_EQ(std::make_tuple(grown.x, grown.y, grown.width, grown.height),
              std::make_tuple(list.x, list.y, short(list.width + 30), short(list.height + 40)));
    ASSERT_EQ(grown.tabs.size(), 1u);
    // The single column must be refitted to reach the new right edge.
    EXPECT_EQ(std::make_pair(grown.tabs[0].begin, grown.tabs[0].end), std::make_pair(short{0}, grown.width));
}

TEST_F(CreateStampDialogTest, OpeningFitsTheColumnToTheList) {
    TheHost().answers.QueueDialog({Cancel()});
    CreateStampDialog dialog;
    // The return value is left alone, since only the fitting done on opening matters here.
    dialog.Invoke();
    const Headless::ItemState& list = Item(dialog, 4);
    ASSERT_EQ(list.tabs.size(), 1u);
    EXPECT_EQ(std::make_pair(list.tabs[0].begin, list.tabs[0].end), std::make_pair(short{0}, list.width));
}

TEST_F(CreateStampDialogTest, AMissingResourceGivesPanelIdZero) {
    TheHost().resources.dialogs.erase(FC_DIALOG_TOP_SELECTION);
    CreateStampDialog dialog;
    // Construction does not throw without its resource; an id of 0 is how a caller can tell that
    // there is no dialog to run.
    EXPECT_EQ(dialog.GetId(), 0);
}

} // namespace
