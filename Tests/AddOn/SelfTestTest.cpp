// SelfTestTest.cpp - the built-in self-test: two rooms from the zone defaults, one stamp, its report lines.
#include "Support/AddOnFixture.hpp"

#include "SelfTest.hpp"

#include <algorithm>

using namespace FlatcardTest;

namespace {

// Runs the add-on's built-in self-test against the headless host and judges it by what it leaves
// behind: zones, labels and undo names in the model, and lines in the host's report. The zone
// default is the main input, because the self-test draws its rooms from it and their TOP ID
// decides whether a stamp can follow. An empty report means success, so the tests compare the
// whole list of lines.
class SelfTestTest : public AddOnFixture {
protected:
    void SetUp() override {
        AddOnFixture::SetUp();
        TheModel().zoneDefault.params = {TextParam("stApartmentId", u"TEST")};
    }

    static std::vector<std::string> Lines() { return TheHost().reportLines; }

    // The pointers lead into the model and are not copies, so read them before the model changes
    // again.
    static std::vector<const Headless::Element*> Rooms() {
        std::vector<const Headless::Element*> rooms;
        for (const API_Guid& guid : TheModel().ElementsOfType(API_ZoneID))
            if (const Headless::Element* room = TheModel().FindAlive(guid)) rooms.push_back(room);
        return rooms;
    }

    static bool HasUndoStep(const std::string& name) {
        const std::vector<std::string> names = TheModel().UndoNames();
        return std::find(names.begin(), names.end(), name) != names.end();
    }
};

TEST_F(SelfTestTest, OnAnEmptyProjectItDrawsTwoRoomsMakesOneStampAndWritesNothing) {
    RunAllTests();
    EXPECT_EQ(Lines(), std::vector<std::string>{});

    const std::vector<const Headless::Element*> rooms = Rooms();
    ASSERT_EQ(rooms.size(), 2u);
    // Each outline is a closed triangle: three corners, then the first again. The second is the
    // first moved by 3 in x.
    const std::vector<API_Coord> first = {{0, 0}, {1, 0}, {1, 1}, {0, 0}};
    const std::vector<API_Coord> second = {{3, 0}, {4, 0}, {4, 1}, {3, 0}};
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(rooms[0]->polygon[k].x, first[k].x);
        EXPECT_EQ(rooms[0]->polygon[k].y, first[k].y);
        EXPECT_EQ(rooms[1]->polygon[k].x, second[k].x);
        EXPECT_EQ(rooms[1]->polygon[k].y, second[k].y);
    }
    EXPECT_EQ(rooms[1]->pos.x, 3.0);
    ASSERT_EQ(Labels().size(), 1u);
    // Both rooms carry the TOP ID TEST from the default, so they share the one stamp.
    EXPECT_TRUE(LinkedBothWays(rooms[0]->guid, Labels()[0]));
    EXPECT_TRUE(LinkedBothWays(rooms[1]->guid, Labels()[0]));
    EXPECT_TRUE(HasUndoStep("Create Rooms for Test"));
}

TEST_F(SelfTestTest, AStampAlreadyThereFailsTheCount) {
    // The extra stamp belongs to another TOP and still makes the count two instead of one.
    AddStamp(u"OTHER");
    RunAllTests();
    EXPECT_EQ(Lines(), std::vector<std::string>{"Condition failed"});
}

TEST_F(SelfTestTest, DefaultsWithoutATopIdMakeNoStamp) {
    TheModel().zoneDefault.params.clear();
    QueueAlert(FC_ALERT_ROOMS_WO_TOP_ID, 1);
    RunAllTests();
    EXPECT_EQ(Rooms().size(), 2u);
    EXPECT_TRUE(Labels().empty());
    EXPECT_EQ(Lines(), std::vector<std::string>{"Condition failed"});
}

TEST_F(SelfTestTest, HostFailuresAreReportedAndTheTestGoesOn) {
    struct Case {
        const char* function;
        int nth;
        std::size_t rooms;
        std::vector<std::string> lines;
    };
    // APIERR_BADPARS, 0x81060002, as signed decimal.
    const Case cases[] = {
        {"ACAPI_Element_GetDefaults", 1, 0, {"Unexpected err: -2130313214", "Condition failed"}},
        {"ACAPI_Element_Create", 2, 1, {"Unexpected err: -2130313214"}}, // the first room gets its stamp
        {"ACAPI_Element_GetElemList", 1, 2, {"Unexpected err: -2130313214"}},
    };
    // Each case needs its own project, TOP ID and empty report, or results of the case before
    // would be counted. In the first case no defaults means no rooms, hence no stamp, so the count
    // fails as well and a second line follows the error.
    for (const Case& c : cases) {
        TheHost().NewProject();
        TheModel().zoneDefault.params = {TextParam("stApartmentId", u"TEST")};
        TheHost().reportLines.clear();
        TheHost().faults.Arm(c.function, c.nth, APIERR_BADPARS);
        RunAllTests();
        TheHost().faults.Disarm();
        EXPECT_EQ(Rooms().size(), c.rooms) << c.function;
        EXPECT_EQ(Lines(), c.lines) << c.function;
    }
}

TEST_F(SelfTestTest, AssertWritesOnlyWhenTheConditionFails) {
    ASSERT(true);
    EXPECT_TRUE(Lines().empty());
    // A failed condition only writes its line; execution goes on to the next statement.
    ASSERT(false);
    EXPECT_EQ(Lines(), std::vector<std::string>{"Condition failed"});
}

} // namespace
