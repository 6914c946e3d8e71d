// CheckPaletteTest.cpp - the check palette: its rows, column and resize arithmetic, checks and host messages.
#include "Support/AddOnFixture.hpp"

#include "CheckPalette.hpp"

using namespace FlatcardTest;

namespace {

using Rows = std::vector<std::vector<std::u16string>>;

// One list column cut down to the three numbers the tests compare. The defaulted equality lets
// whole vectors of columns be checked in a single EXPECT_EQ.
struct Tab {
    short begin, end, headerSize;
    bool operator==(const Tab&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Tab. A failed comparison then prints a column as "(0-100, header 100)" rather than as raw bytes.
void PrintTo(const Tab& t, std::ostream* os) {
    *os << "(" << t.begin << "-" << t.end << ", header " << t.headerSize << ")";
}

// The tests reach the palette from two sides: they call CheckPalette directly and read the result
// from the headless toolkit's panel state. Items are addressed by number; 4 is the rooms list and
// 8 the stamps list.
class CheckPaletteTest : public AddOnFixture {
protected:
    // Looks the palette up anew on each call by its GUID, so a test can ask before and after the
    // palette is built.
    static Headless::PanelState* State() {
        return TheHost().toolkit.FindPalette(GSGuid2APIGuid(CheckPalette::paletteGuid));
    }
    // Dereferences both lookups unchecked, so the palette must have been built first. The
    // reference is to the toolkit's own state: assigning to a width here changes what the
    // palette's column arithmetic sees.
    static Headless::ItemState& Item(short id) { return *State()->Item(id); }
    static const Rows& RoomRows() { return Item(4).rows; }
    static const Rows& StampRows() { return Item(8).rows; }

    static GS::HashSet<API_Guid> Set(std::initializer_list<API_Guid> guids) {
        GS::HashSet<API_Guid> set;
        for (const API_Guid& guid : guids)
            set.Add(guid);
        return set;
    }

    // The second area, 12 against 10, is what makes the room fail the check. Tests later set all
    // of the first four to 10 to make the same room pass.
    static API_Guid AddInconsistentRoom(const std::u16string& topId) {
        RoomPlan plan;
        plan.topId = topId;
        plan.areas = {10, 12, 10, 10, 0};
        return AddRoom(plan);
    }

    // Sends a host message straight to the palette's callback. The answer's address travels as the
    // integer parameter, which is how the visibility query hands its result back; the other
    // messages are sent without one.
    static GSErrCode Message(API_PaletteMessageID message, bool* answer = nullptr,
                             Int32 refId = CheckPalette::refId) {
        return CheckPalette::PaletteAPIControlCallBack(refId, message, reinterpret_cast<GS::IntPtr>(answer));
    }

    // Copies the columns, so a result kept from before an action can be compared with the state
    // after it.
    static std::vector<Tab> Tabs(short listId) {
        std::vector<Tab> tabs;
        for (const Headless::TabField& t : Item(listId).tabs)
            tabs.push_back({t.begin, t.end, t.headerSize});
        return tabs;
    }

    static std::vector<nlohmann::json> Alerts() {
        std::vector<nlohmann::json> alerts;
        for (const Headless::Event& event : TheHost().transcript.OfKind("alert"))
            alerts.push_back(event.data);
        return alerts;
    }
};

// Asking for the instance builds the panel and its column headers but does not show it.
TEST_F(CheckPaletteTest, ANewPaletteIsHiddenWithTwoEmptyListsAndTheirHeaders) {
    CheckPalette::GetInstance();
    ASSERT_NE(State(), nullptr);
    EXPECT_FALSE(State()->visible);
    EXPECT_TRUE(State()->eventProcessing);
    EXPECT_TRUE(RoomRows().empty());
    EXPECT_TRUE(StampRows().empty());
    std::vector<std::u16string> roomHeaders, stampHeaders;
    for (const Headless::TabField& t : Item(4).tabs)
        roomHeaders.push_back(t.header);
    for (const Headless::TabField& t : Item(8).tabs)
        stampHeaders.push_back(t.header);
    EXPECT_EQ(roomHeaders, (std::vector<std::u16string>{u"Number", u"Name", u"Story", u"TOP ID"}));
    EXPECT_EQ(stampHeaders, (std::vector<std::u16string>{u"Story", u"TOP ID"}));
}

TEST_F(CheckPaletteTest, ColumnsDivideTheListWidthsInFifthsAndThirds) {
    CheckPalette& palette = CheckPalette::GetInstance();
    // The widths are set before the handler runs because it fits the columns to the lists' current
    // widths. For rooms, 503 / 5 = 100, giving three columns of one fifth and a last one of two
    // fifths, ending at 500. For stamps, 301 / 3 = 100, giving 100 and 200, ending at 300.
    Item(4).width = 503;
    Item(8).width = 301;
    palette.PanelOpened(DG::PanelOpenEvent(&palette));
    // The last three pixels of the rooms list carry no column.
    EXPECT_EQ(Tabs(4), (std::vector<Tab>{{0, 100, 100}, {100, 200, 100}, {200, 300, 100}, {300, 500, 200}}));
    EXPECT_EQ(Tabs(8), (std::vector<Tab>{{0, 100, 100}, {100, 300, 200}}));
    for (short list : {4, 8})
        for (const Headless::TabField& t : Item(list).tabs) {
            EXPECT_EQ(t.justification, 0);
            EXPECT_EQ(t.truncation, 0);
            EXPECT_FALSE(t.separator);
            EXPECT_TRUE(t.status);
        }
}

TEST_F(CheckPaletteTest, ResizingMovesTheLowerPartAndSharesTheBottomLineBetweenTheUpdateButtons) {
    CheckPalette::ShowPalette();
    Headless::PanelState& panel = *State();
    // The steps below are relative changes, so their expected numbers hold only from this starting
    // width.
    ASSERT_EQ(panel.width, 301);
    struct Geometry {
        short id, x, y, width, height;
    };
    auto geometry = [&](short id) {
        const Headless::ItemState& item = Item(id);
        return std::make_tuple(item.x, item.y, item.width, item.height);
    };
    // Each step lists only the items it wants checked; the second leaves out the rules and
    // captions.
    struct Step {
        short dh, dv;
        std::vector<Geometry> expected;
        std::vector<Tab> roomTabs, stampTabs;
    };
    // The rooms list takes up the whole change in height (160 to 210 for +50) while the stamps
    // list stays 120 high and merely moves. Columns follow the list width, not the panel's: at
    // 391, a fifth is 78 and the columns end at 390; a third is 130 and they end at 390 too.
    const Step steps[] = {
        // 401 wide: each update button 401/2 - 20 = 180 wide, the right one at 205.
        {100,
         50,
         {{2, 5, 5, 391, 2},
          {3, 5, 12, 391, 18},
          {4, 5, 34, 391, 210},
          {5, 5, 250, 391, 24},
          {6, 5, 282, 391, 2},
          {7, 5, 289, 391, 18},
          {8, 5, 311, 391, 120},
          {9, 5, 439, 180, 24},
          {10, 205, 439, 180, 24}},
         {{0, 78, 78}, {78, 156, 78}, {156, 234, 78}, {234, 390, 156}},
         {{0, 130, 130}, {130, 390, 260}}},
        // Back to the odd width of 301: h = 150, buttons 130 wide, the right one at 155.
        {-100,
         -50,
         {{4, 5, 34, 291, 160},
          {5, 5, 200, 291, 24},
          {8, 5, 261, 291, 120},
          {9, 5, 389, 130, 24},
          {10, 155, 389, 130, 24}},
         {{0, 58, 58}, {58, 116, 58}, {116, 174, 58}, {174, 290, 116}},
         {{0, 97, 97}, {97, 291, 194}}},
    };
    // The steps build on one another. The second takes back exactly what the first added, so
    // rounding that piled up from one resize to the next would show in its numbers.
    for (const Step& step : steps) {
        std::string error;
        ASSERT_TRUE(TheHost().toolkit.Resize(panel.id, step.dh, step.dv, &error)) << error;
        for (const Geometry& g : step.expected)
            EXPECT_EQ(geometry(g.id), std::make_tuple(g.x, g.y, g.width, g.height))
                << "item " << g.id << " after (" << step.dh << ", " << step.dv << ")";
        EXPECT_EQ(Tabs(4), step.roomTabs);
        EXPECT_EQ(Tabs(8), step.stampTabs);
    }

    // No change in either direction: nothing moves and the columns are not refitted.
    Item(4).width = 503;
    // The columns still belong to the 291 wide list. A refit would now give fifths of 100 instead
    // of 58, so equality below shows that none took place.
    const std::vector<Tab> before = Tabs(4);
    std::string error;
    ASSERT_TRUE(TheHost().toolkit.Resize(panel.id, 0, 0, &error)) << error;
    EXPECT_EQ(Tabs(4), before);
    EXPECT_EQ(geometry(10), std::make_tuple(short{155}, short{389}, short{130}, short{24}));
}

TEST_F(CheckPaletteTest, HostMessagesHideAndRestoreExactlyTheFormerVisibility) {
    struct Step {
        API_PaletteMessageID message;
        bool visibleAfter;
    };
    // The order matters: each expectation depends on the visibility recorded by the messages
    // before it.
    const Step steps[] = {
        {APIPalMsg_HidePalette_End, false},   // never shown: stays hidden
        {APIPalMsg_HidePalette_Begin, false}, // hidden at the start of a hiding
        {APIPalMsg_HidePalette_End, false},   // ... so its end leaves it hidden
        {APIPalMsg_OpenPalette, true},
        {APIPalMsg_HidePalette_End, true}, // visible: nothing to do
        {APIPalMsg_HidePalette_Begin, false},
        {APIPalMsg_HidePalette_End, true},
        {APIPalMsg_ClosePalette, false},
        {APIPalMsg_HidePalette_End, true}, // closing records the visibility like a hiding
        {APIPalMsg_ClosePalette, false},
        {APIPalMsg_ClosePalette, false}, // closing a hidden palette forgets it was shown
        {APIPalMsg_HidePalette_End, false},
    };
    int index = 0;
    for (const Step& step : steps) {
        EXPECT_EQ(Message(step.message), NoError);
        // Starts as the opposite of the expected answer, so a callback that returns NoError
        // without writing the answer fails the test.
        bool visible = !step.visibleAfter;
        EXPECT_EQ(Message(APIPalMsg_IsPaletteVisible, &visible), NoError);
        EXPECT_EQ(visible, step.visibleAfter) << "step " << index;
        EXPECT_EQ(State()->visible, step.visibleAfter) << "step " << index;
        ++index;
    }

    Message(APIPalMsg_DisableItems_Begin);
    EXPECT_FALSE(State()->itemsEnabled);
    Message(APIPalMsg_DisableItems_End);
    EXPECT_TRUE(State()->itemsEnabled);
    // Numbers outside the known messages are accepted without an error and leave the palette
    // hidden.
    EXPECT_EQ(Message(static_cast<API_PaletteMessageID>(8)), NoError);
    EXPECT_EQ(Message(static_cast<API_PaletteMessageID>(0)), NoError);
    EXPECT_FALSE(State()->visible);
}

TEST_F(CheckPaletteTest, AForeignReferenceIdNeitherBuildsNorTouchesThePalette) {
    for (int message = 1; message <= 7; ++message) {
        // A palette that was never shown would answer the visibility query with false, so a value
        // still true means that the query was not answered.
        bool answer = true;
        EXPECT_EQ(Message(static_cast<API_PaletteMessageID>(message), &answer, CheckPalette::refId + 1),
                  NoError);
        EXPECT_TRUE(answer);
    }
    // Has to come before ShowPalette below, which builds the palette itself.
    EXPECT_TRUE(PaletteUntouched());

    CheckPalette::ShowPalette();
    // With the palette now visible and its items enabled, both messages would have a visible
    // effect if the reference ID were not compared in full; this one differs in a single bit.
    Message(APIPalMsg_ClosePalette, nullptr, CheckPalette::refId ^ 0x100);
    Message(APIPalMsg_DisableItems_Begin, nullptr, CheckPalette::refId ^ 0x100);
    EXPECT_TRUE(State()->visible);
    EXPECT_TRUE(State()->itemsEnabled);
}

// The close box records the former visibility just as the close message does, which is why the end
// of a hiding shows the palette again.
TEST_F(CheckPaletteTest, TheCloseBoxHidesAndTheEndOfAHidingBringsItBack) {
    CheckPalette::ShowPalette();
    std::string error;
    ASSERT_TRUE(TheHost().toolkit.CloseBox(State()->id, &error)) << error;
    EXPECT_FALSE(State()->visible);
    Message(APIPalMsg_HidePalette_End);
    EXPECT_TRUE(State()->visible);
}

TEST_F(CheckPaletteTest, RoomRowsShowNumberNameStoryAndTopIdOrNA) {
    // The plan is reused with changes to cover each cell: a missing TOP ID reads "N/A", while one
    // that is present but empty stays an empty cell. A deleted room gets no row at all.
    RoomPlan plan;
    plan.topId = u"TOP 1";
    plan.number = u"12";
    plan.story = 2;
    const API_Guid named = AddRoom(plan);
    TheModel().Find(named)->name = u"Kitchen";
    plan.topId.reset();
    plan.number = u"3";
    plan.story = -1;
    const API_Guid without = AddRoom(plan);
    const API_Guid empty = AddRoom(u"");
    const API_Guid deleted = AddRoom(u"X");
    TheModel().Delete(deleted);

    CheckPalette& palette = CheckPalette::GetInstance();
    palette.AddInconsistentRooms(Set({named, without, empty, deleted}));
    palette.AddInconsistentRooms(Set({named})); // already listed: still one row
    EXPECT_EQ(RoomRows(),
              (Rows{{u"12", u"Kitchen", u"2", u"TOP 1"}, {u"3", u"", u"-1", u"N/A"}, {u"", u"", u"0", u""}}));

    palette.ConsiderConsistent(Set({named, empty}));
    EXPECT_EQ(RoomRows(), (Rows{{u"3", u"", u"-1", u"N/A"}}));
    // An empty set takes nothing off the list.
    palette.ConsiderConsistent(Set({}));
    EXPECT_EQ(RoomRows().size(), 1u);
    // A refill reads the room's current data.
    TheModel().Find(without)->number = u"3a";
    // Adding nothing still refills the rows, which is how the changed number gets into the list.
    palette.AddInconsistentRooms(Set({}));
    EXPECT_EQ(RoomRows(), (Rows{{u"3a", u"", u"-1", u"N/A"}}));
}

TEST_F(CheckPaletteTest, StampRowsShowStoryAndTopIdAndNoNA) {
    const API_Guid stamp = AddStamp(u"A");
    TheModel().Find(stamp)->floor = 1;
    // A label without a TOP ID still gets a row; its cell stays empty where the rooms list would
    // say "N/A".
    const API_Guid plain = AddOtherLabel(0);
    const API_Guid deleted = AddStamp(u"B");
    TheModel().Delete(deleted);

    CheckPalette& palette = CheckPalette::GetInstance();
    palette.AddWrongStamps(Set({stamp, plain, deleted}));
    EXPECT_EQ(StampRows(), (Rows{{u"1", u"A"}, {u"0", u""}}));
    palette.ConsiderStampsCorrect(Set({stamp}));
    EXPECT_EQ(StampRows(), (Rows{{u"0", u""}}));
}

TEST_F(CheckPaletteTest, AFullRoomsCheckReplacesTheRoomsAndAFailureKeepsThem) {
    const API_Guid consistent = AddRoom(u"A");
    const API_Guid inconsistent = AddInconsistentRoom(u"B");
    CheckPalette& palette = CheckPalette::GetInstance();
    // Lists a room that passes the check, so the full check has something to drop as well as
    // something to find.
    palette.AddInconsistentRooms(Set({consistent}));

    palette.FullRoomsCheck();
    ASSERT_EQ(RoomRows().size(), 1u);
    EXPECT_EQ(RoomRows()[0][3], u"B");

    // The room is made consistent while the fault is armed. Had the check gone through, the list
    // would be empty, so the remaining row proves that a failed check leaves the old result in
    // place.
    TheHost().faults.Arm("ACAPI_Element_GetElemList", 1, APIERR_GENERAL, true);
    TheModel().Find(inconsistent)->areas = {10, 10, 10, 10, 0};
    palette.FullRoomsCheck();
    TheHost().faults.Disarm();
    EXPECT_EQ(RoomRows().size(), 1u);
    ASSERT_EQ(Alerts().size(), 1u);
    EXPECT_EQ(Alerts()[0]["id"], FC_ALERT_COMMAND_ERROR);
    // The error code appears as signed decimal text in the first parameter; the other three stay
    // empty.
    EXPECT_EQ(Alerts()[0]["params"], (nlohmann::json{"-2130313215", "", "", ""}));

    palette.FullRoomsCheck(); // nothing inconsistent any more: the list empties
    EXPECT_TRUE(RoomRows().empty());
}

TEST_F(CheckPaletteTest, StampsUpdateRefreshesTheStampsAndOnlyAddsRooms) {
    const API_Guid listed = AddRoom(u"X");
    const API_Guid room = AddInconsistentRoom(u"A");
    const API_Guid stamp = AddStamp(u"A");
    CheckPalette& palette = CheckPalette::GetInstance();
    palette.AddInconsistentRooms(Set({listed}));
    palette.AddWrongStamps(Set({stamp}));

    // The update links the stamp to the room with its TOP ID. The stamp stays listed because that
    // room still fails the check, and the failing room joins the one listed by hand.
    palette.StampsUpdate(CheckPalette::ListedStamps);
    EXPECT_TRUE(LinkedBothWays(room, stamp));
    EXPECT_EQ(StampRows().size(), 1u);
    EXPECT_EQ(RoomRows().size(), 2u); // merged, nothing dropped

    // With the room passing, its stamp leaves the list, but the room's own row stays: only the
    // full rooms check replaces the rooms.
    TheModel().Find(room)->areas = {10, 10, 10, 10, 0};
    palette.StampsUpdate(CheckPalette::ListedStamps);
    EXPECT_TRUE(StampRows().empty());
    EXPECT_EQ(RoomRows().size(), 2u);
    EXPECT_TRUE(Alerts().empty());

    // Updating all stamps takes every stamp in, listed or not; a failure is shown and the lists refilled.
    const API_Guid other = AddStamp(u"X");
    // Makes the rooms of the new, unlisted stamp fail, so it alone is expected in the list; the
    // stamp of "A" has passing rooms by now.
    TheModel().Find(listed)->areas = {10, 12, 10, 10, 0};
    palette.StampsUpdate(CheckPalette::AllStamps);
    EXPECT_EQ(StampRows(), (Rows{{u"0", u"X"}}));
    EXPECT_TRUE(LinkedBothWays(listed, other));

    TheHost().faults.Arm("ACAPI_Element_GetElemList", 1, APIERR_GENERAL, true);
    palette.StampsUpdate(CheckPalette::AllStamps);
    TheHost().faults.Disarm();
    ASSERT_EQ(Alerts().size(), 1u);
    EXPECT_EQ(Alerts()[0]["params"][0], "-2130313215");
    EXPECT_EQ(RoomRows().size(), 2u);
}

TEST_F(CheckPaletteTest, ButtonsRunTheChecksAndRowClicksDoNothing) {
    const API_Guid room = AddInconsistentRoom(u"A");
    const API_Guid stamp = AddStamp(u"A");
    CheckPalette::ShowPalette();
    const short panel = State()->id;
    std::string error;

    ASSERT_TRUE(TheHost().toolkit.ClickButton(panel, 5, &error)) << error;
    EXPECT_EQ(RoomRows().size(), 1u);
    // Button 10 brings in a stamp that was not listed before, as an update of all stamps does.
    ASSERT_TRUE(TheHost().toolkit.ClickButton(panel, 10, &error)) << error;
    EXPECT_EQ(StampRows().size(), 1u);
    EXPECT_TRUE(LinkedBothWays(room, stamp));

    // With the areas put right, a row click that ran a check would empty the stamps list, and one
    // that changed the project could add an undo step. Both are compared after the clicks.
    TheModel().Find(room)->areas = {10, 10, 10, 10, 0};
    const std::size_t undoSteps = TheModel().UndoNames().size();
    ASSERT_TRUE(TheHost().toolkit.SelectRow(panel, 8, 1, &error)) << error;
    ASSERT_TRUE(TheHost().toolkit.SelectRow(panel, 4, 1, &error)) << error;
    EXPECT_EQ(StampRows().size(), 1u);
    EXPECT_EQ(TheModel().UndoNames().size(), undoSteps);

    // The same correction takes effect once a button does run the update.
    ASSERT_TRUE(TheHost().toolkit.ClickButton(panel, 9, &error)) << error;
    EXPECT_TRUE(StampRows().empty());
    EXPECT_EQ(RoomRows().size(), 1u); // the update only adds rooms
}

} // namespace
