// StampCreationTest.cpp - the creation command: which TOPs, where each stamp stands, its lines and links.
#include "Support/AddOnFixture.hpp"

#include <algorithm>

using namespace FlatcardTest;

namespace {

// Drives the creation command from the outside: rooms, selection, layers and part defaults are set
// in the model, the command runs, and the new labels are examined. The command groups rooms by TOP
// ID, finds a place for each TOP's stamp, fills its parameters and lines, creates it and links it
// to the rooms. Most tests go through Create, which returns only stamps of that run, so earlier
// ones do not disturb a second call. The last tests let host functions fail at chosen calls and
// check the returned error and what remains.
class StampCreationTest : public AddOnFixture {
protected:
    // Runs the command; the stamps made, in creation order.
    static std::vector<API_Guid> Create(GSErrCode expected = NoError) {
        // The command does not return its stamps, so they are found by difference: labels present
        // afterwards but not before.
        const std::vector<API_Guid> before = Labels();
        GS::HashSet<API_Guid> inconsistent, wrong;
        EXPECT_EQ(CreateFlatcardsForAllOnFloorOrSelected(inconsistent, wrong), expected);
        std::vector<API_Guid> made;
        for (const API_Guid& label : Labels())
            if (std::find(before.begin(), before.end(), label) == before.end()) made.push_back(label);
        return made;
    }

    static std::u16string TopIdOf(const API_Guid& stamp) { return StampParam(stamp, "fc_apartmentId")->text; }
    static const Headless::Element& Stamp(const API_Guid& stamp) { return *TheModel().Find(stamp); }
};

TEST_F(StampCreationTest, OneStampPerTopOfTheCurrentFloorLinkedToAllItsRooms) {
    AddStory(u"1st floor");
    // The current floor decides which TOPs get a stamp, not which rooms a stamp covers. TOP 1
    // qualifies through a1, and its stamp then takes in a2 from the upper story too.
    const API_Guid a1 = AddRoom(u"TOP 1"), b1 = AddRoom(u"TOP 2"), a2 = AddRoom(u"TOP 1", 1);
    AddRoom(u"TOP 3", 1); // only on another story: not meant

    const std::vector<API_Guid> stamps = Create();
    ASSERT_EQ(stamps.size(), 2u);
    EXPECT_EQ(TopIdOf(stamps[0]), u"TOP 1");
    EXPECT_EQ(TopIdOf(stamps[1]), u"TOP 2");
    EXPECT_EQ(LinksOf(stamps[0]), (std::vector<API_Guid>{a1, a2}));
    EXPECT_TRUE(LinkedBothWays(stamps[0], a1));
    EXPECT_TRUE(LinkedBothWays(stamps[0], a2));
    EXPECT_TRUE(LinkedBothWays(stamps[1], b1));
    for (const API_Guid& stamp : stamps) {
        const Headless::Element& element = Stamp(stamp);
        EXPECT_EQ(element.libInd, StampLibInd());
        EXPECT_EQ(element.labelClass, APILblClass_Symbol);
        EXPECT_EQ(element.parent, APINULLGuid);
        // The stamp stands on the current floor, even though one of its rooms is a story higher.
        EXPECT_EQ(element.floor, 0);
        EXPECT_TRUE(element.observed);
        EXPECT_EQ(StampParam(stamp, "fc_version")->real, 2.0);
    }
    EXPECT_EQ(StampParam(stamps[0], "fc_roomCats")->dim1, 2);
}

TEST_F(StampCreationTest, SelectedRoomsChooseTheTopsAndOtherSelectionsFallBackToTheFloor) {
    const API_Guid a = AddRoom(u"A");
    AddRoom(u"B");
    const API_Guid wall = AddWall();

    TheModel().selection = {a};
    std::vector<API_Guid> stamps = Create();
    ASSERT_EQ(stamps.size(), 1u);
    EXPECT_EQ(TopIdOf(stamps[0]), u"A");

    // A selection without any room counts as no selection, so both TOPs of the floor get a stamp.
    TheModel().selection = {wall};
    stamps = Create();
    ASSERT_EQ(stamps.size(), 2u); // and A gets a second stamp: existing stamps are not looked for
    EXPECT_EQ(TopIdOf(stamps[0]), u"A");
    EXPECT_EQ(TopIdOf(stamps[1]), u"B");
}

TEST_F(StampCreationTest, RoomWithoutTopIdIsWarnedAboutAndGetsNoStamp) {
    RoomPlan bare;
    bare.topId.reset();
    const API_Guid without = AddRoom(bare);
    AddRoom(u"A");
    // Room A is not selected and gets no stamp either: a selected room rules out the fallback to
    // the floor, even if it yields no TOP.
    TheModel().selection = {without};

    EXPECT_TRUE(Create().empty());
    EXPECT_EQ(AlertsShown(FC_ALERT_ROOMS_WO_TOP_ID), 1);
}

TEST_F(StampCreationTest, StampStandsAtTheLeastRoomNumberOnTheCurrentStory) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::u16string, short>> rooms; // number, story
        double expectedX;                                    // rooms stand at x = 10, 20, 30 ...
    };
    const Case cases[] = {
        {"12, 3, empty: the empty number is least, but an empty choice gives way",
         {{u"12", 0}, {u"3", 0}, {u"", 0}},
         30},
        {"3 and 12: 12 is less as text", {{u"3", 0}, {u"12", 0}}, 20},
        {"no room on the current story", {{u"1", 1}}, 0},
        {"rooms elsewhere are not considered", {{u"0", 1}, {u"5", 0}}, 20},
    };
    AddStory(u"1st floor");
    for (const Case& c : cases) {
        std::vector<API_Guid> rooms;
        double x = 0;
        for (const auto& [number, story] : c.rooms) {
            RoomPlan plan;
            plan.topId = std::u16string(u"T");
            plan.number = number;
            plan.story = story;
            // Rooms stand at x = 10, 20, 30 in list order, so the x of a stamp tells which room
            // was chosen. For 3 and 12 the text "12" sorts before "3", and the stamp goes to the
            // second room at 20. With no room on the current story it stands at 0.
            plan.pos = {x += 10, 5};
            rooms.push_back(AddRoom(plan));
        }
        // One selected room is enough to choose TOP T, even a room on another story, as in the
        // third case.
        TheModel().selection = {rooms.back()};
        const std::vector<API_Guid> stamps = Create();
        ASSERT_EQ(stamps.size(), 1u) << c.what;
        EXPECT_EQ(Stamp(stamps[0]).begC.x, c.expectedX) << c.what;
        EXPECT_EQ(Stamp(stamps[0]).endC.x, c.expectedX) << c.what;
        EXPECT_EQ(Stamp(stamps[0]).floor, 0) << c.what;
        // All cases use the same TOP ID, so rooms left over would join the next case's TOP. The
        // old stamps can stay, since Create leaves them out.
        for (const API_Guid& room : rooms)
            ASSERT_EQ(ACAPI_Element_Delete({room}), NoError);
    }
}

TEST_F(StampCreationTest, EachStampGetsLinesFromItsOwnCategories) {
    AddZoneCategory(1, u"L", "Living");
    AddZoneCategory(2, u"W", "Wet");
    AddZoneCategory(3, u"O", "Outside");
    RoomPlan plan;
    plan.topId = std::u16string(u"A");
    // The room of category 2 comes first on purpose: the expected lines {2, 1} follow the order of
    // the rooms, not that of the category indices.
    plan.category = 2;
    AddRoom(plan);
    plan.category = 1;
    AddRoom(plan);
    plan.topId = std::u16string(u"B");
    plan.category = 3;
    AddRoom(plan);

    const std::vector<API_Guid> stamps = Create();
    ASSERT_EQ(stamps.size(), 2u);
    EXPECT_EQ(*StampParam(stamps[0], "fc_lines"), RealsParam("fc_lines", 2, 1, {2, 1}));
    EXPECT_EQ(*StampParam(stamps[0], "fc_lineTexts"), TextsParam("fc_lineTexts", {u"Area", u"Area"}));
    // TOP B lists only its own category 3; nothing carries over from the stamp made before it.
    EXPECT_EQ(*StampParam(stamps[1], "fc_lines"), RealsParam("fc_lines", 1, 1, {3}));
    EXPECT_EQ(*StampParam(stamps[1], "fc_lineTexts"), TextsParam("fc_lineTexts", {u"Area"}));
}

TEST_F(StampCreationTest, LinesAlreadySetInThePartAreLeftAlone) {
    const API_Guid room = AddRoom(u"A");
    // Library part indices start at 1 and the vector at 0, hence the subtraction. The 5 stands for
    // a line the part already brings along; creation must then not replace it with the room's
    // category.
    for (Headless::ParamValue& value : TheModel().library[static_cast<std::size_t>(StampLibInd()) - 1].params)
        if (value.name == "fc_lines") value.reals = {5};
    const std::vector<API_Guid> stamps = Create();
    ASSERT_EQ(stamps.size(), 1u);
    EXPECT_EQ(StampParam(stamps[0], "fc_lines")->reals, std::vector<double>{5});
    EXPECT_EQ(StampParam(stamps[0], "fc_lineTexts")->texts, std::vector<std::u16string>{u"Area"});
    EXPECT_TRUE(LinkedBothWays(stamps[0], room));
}

TEST_F(StampCreationTest, LineTextsDefaultOfMoreThanOneRowFailsTheOwnStep) {
    AddRoom(u"A");
    for (Headless::ParamValue& value : TheModel().library[static_cast<std::size_t>(StampLibInd()) - 1].params)
        if (value.name == "fc_lineTexts") value = TextsParam("fc_lineTexts", {u"One", u"Two"});
    // The default has two text rows where creation accepts one. The command returns its own error
    // and leaves no new label.
    EXPECT_TRUE(Create(FC_ERR_OWN_STEP_FAILED).empty());
}

TEST_F(StampCreationTest, TopIdLongerThanTheStringCapacityIsRefused) {
    // One unit of the capacity is needed for the ending zero, so capacity minus one is the longest
    // TOP ID that fits.
    const std::u16string longest(API_AddParStrLen - 1, u'x');
    AddRoom(longest);
    const std::vector<API_Guid> stamps = Create();
    ASSERT_EQ(stamps.size(), 1u);
    EXPECT_EQ(TopIdOf(stamps[0]), longest);

    const Headless::ParamList defaults = TheHost().resources.libParts.at(31990).params;
    ParamMemo memo(defaults);
    API_Element element{};
    element.header.typeID = API_LabelID;
    const std::u16string tooLong(API_AddParStrLen, u'y');
    // The ID is one unit too long and goes straight to CreateFlatcard, with a label element and
    // memo made by hand. The refusal has to come before anything is written: the memo still equals
    // the defaults, and the only label is the one created above.
    EXPECT_EQ(CreateFlatcard(GS::UniString(tooLong), {}, element, memo.memo), FC_ERR_OWN_STEP_FAILED);
    EXPECT_EQ(memo.Decoded(), defaults);
    EXPECT_EQ(Labels().size(), 1u);
}

TEST_F(StampCreationTest, DefaultLabelLayerThatCannotTakeStampsStopsTheCommand) {
    struct Case {
        const char* what;
        API_AttributeIndex layer;
        Int16 flags;
    };
    const Case cases[] = {{"missing", 9, 0}, {"hidden", 2, APILay_Hidden}, {"locked", 2, APILay_Locked}};
    AddRoom(u"A");
    for (const Case& c : cases) {
        // Layer 2 is rebuilt for each case with that case's flags. In the first case it is usable,
        // but the label default points to layer 9, which does not exist.
        TheModel().layers[2] = Headless::Layer{2, "Labels", c.flags};
        TheModel().labelDefault.layer = c.layer;
        // Alerts are counted per case, so those of the previous case are cleared first.
        TheHost().transcript.Clear();
        // Create expects NoError here: a layer that cannot take stamps is reported by the alert
        // and not by the return value.
        EXPECT_TRUE(Create().empty()) << c.what;
        EXPECT_EQ(AlertsShown(FC_ALERT_LABEL_LAYER), 1) << c.what;
    }
}

TEST_F(StampCreationTest, NoTopCreatesNothing) {
    AddWall();
    EXPECT_TRUE(Create().empty());
}

TEST_F(StampCreationTest, OneUndoTakesBackTheWholeCreation) {
    const API_Guid a = AddRoom(u"A");
    AddRoom(u"B");
    ASSERT_EQ(Create().size(), 2u);
    std::vector<Headless::Model::Restored> restored;
    std::string name;
    // A single undo step has to remove both stamps and also the links on the rooms.
    ASSERT_TRUE(TheModel().Undo(&restored, &name));
    EXPECT_EQ(name, "Create Flatcards");
    EXPECT_TRUE(Labels().empty());
    EXPECT_TRUE(LinksOf(a).empty());
}

TEST_F(StampCreationTest, DeclinedRoomReservationCreatesNothingQuietly) {
    TheModel().team.shared = true;
    const API_Guid room = AddRoom(u"A");
    TheModel().Edit(room).holder = "other";
    // The queued answer 2 declines the reservation. The command then ends with NoError, because a
    // refusal by the user is not a failure.
    QueueAlert(FC_ALERT_RESERVE_ROOMS, 2);
    EXPECT_TRUE(Create().empty());
    EXPECT_EQ(AlertsShown(FC_ALERT_RESERVE_ROOMS), 1);
}

TEST_F(StampCreationTest, HostFailureMidwayKeepsEarlierStampsAndReleasesEverything) {
    AddRoom(u"A");
    AddRoom(u"B");
    // Reads of rooms: grouping (2), then per TOP its place, its content and its check (3 each).
    TheHost().faults.Arm("ACAPI_Element_Get", 6, APIERR_GENERAL);
    // Reads 1 and 2 group the rooms and 3 to 5 serve TOP A, so the sixth is the one that looks for
    // B's place. A's stamp is complete by then and stays; B's is never created, and the error is
    // returned.
    const std::vector<API_Guid> stamps = Create(APIERR_GENERAL);
    ASSERT_EQ(stamps.size(), 1u);
    EXPECT_EQ(TopIdOf(stamps[0]), u"A");
}

TEST_F(StampCreationTest, EveryHostFailureIsReturnedWithNothingLeaked) {
    AddZoneCategory(1, u"L", "Living");
    AddRoom(u"A");
    AddRoom(u"B");
    for (const char* function :
         {"ACAPI_Element_GetElemList", "ACAPI_Element_GetMemo", "ACAPI_Selection_Get", "ACAPI_Environment",
          "ACAPI_Goodies", "ACAPI_LibPart_Search", "ACAPI_Element_GetDefaults", "ACAPI_LibPart_GetParams",
          "ACAPI_Attribute_GetNum", "ACAPI_Element_GetQuantities", "ACAPI_Element_Create",
          "ACAPI_Element_AttachObserver", "ACAPI_Element_Link", "ACAPI_Element_GetHeader"}) {
        TheHost().faults.Arm(function, 1, APIERR_GENERAL);
        GS::HashSet<API_Guid> inconsistent, wrong;
        EXPECT_EQ(CreateFlatcardsForAllOnFloorOrSelected(inconsistent, wrong), APIERR_GENERAL) << function;
        // Shows that the command really called this function; otherwise a list entry could go
        // stale unnoticed.
        EXPECT_TRUE(TheHost().faults.Fired()) << function;
        TheHost().faults.Disarm();
    }
}

TEST_F(StampCreationTest, InconsistentRoomsMakeTheirStampWrong) {
    RoomPlan bad;
    bad.topId = std::u16string(u"A");
    // The second area, 12, does not agree with the 10 of its neighbours, which makes the room
    // inconsistent. The stamp is still created, but it is put into the wrong set, while TOP B's
    // stamp stays out of it.
    bad.areas = {10, 12, 10, 10, 0};
    const API_Guid room = AddRoom(bad);
    AddRoom(u"B");
    GS::HashSet<API_Guid> inconsistent, wrong;
    ASSERT_EQ(CreateFlatcardsForAllOnFloorOrSelected(inconsistent, wrong), NoError);
    const std::vector<API_Guid> stamps = Labels();
    ASSERT_EQ(stamps.size(), 2u);
    EXPECT_EQ(inconsistent.GetSize(), 1u);
    EXPECT_TRUE(inconsistent.Contains(room));
    EXPECT_EQ(wrong.GetSize(), 1u);
    EXPECT_TRUE(wrong.Contains(stamps[0]));
}

TEST_F(StampCreationTest, NoHostFailureLeaksAMemoOrHandle) {
    // The first function builds the project, the second runs the command under the injected
    // failures. Its result is ignored, since an error is expected there.
    SweepHostFailures(
        [] {
            AddZoneCategory(1, u"L", "Living");
            AddRoom(u"A");
            AddRoom(u"B");
        },
        [] {
            GS::HashSet<API_Guid> inconsistent, wrong;
            CreateFlatcardsForAllOnFloorOrSelected(inconsistent, wrong);
        });
}

} // namespace
