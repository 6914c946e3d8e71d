// ApiUndoTest.cpp - undoable commands: one named step each, joined when a step is open.
#include "Support/HostFixture.hpp"

namespace HostTest {
namespace {

// Checks how undoable commands map to steps in the model's undo list. A command opens a step under
// its own name, or joins the one already open, be it from an outer command or a user action.
// Changes made through the API inside it are then undone and redone together. The tests read the
// step names and inspect the elements after each move.
class ApiUndoTest : public HostFixture {
protected:
    static API_Guid CreateLabel() {
        API_Element label{};
        label.header.typeID = API_LabelID;
        label.header.layer = 1;
        EXPECT_EQ(ACAPI_Element_Create(&label, nullptr), NoError);
        return label.header.guid;
    }
};

TEST_F(ApiUndoTest, ACommandIsOneStepThatUndoTakesBackAndRedoBringsAgain) {
    Headless::Model& model = TheModel();
    API_Guid room = AddZone();
    API_Guid stamp = APINULLGuid;
    GSErrCode result = ACAPI_CallUndoableCommand("Create Flatcards", [&] {
        // Captured by reference, so the guid made inside the command is still at hand for the
        // checks after undo and redo.
        stamp = CreateLabel();
        EXPECT_EQ(ACAPI_Element_Link(room, stamp, 0), NoError);
        EXPECT_EQ(ACAPI_Element_Link(stamp, room, 0), NoError);
        // A nested command joins the step.
        return ACAPI_CallUndoableCommand("inner",
                                         [&] { return ACAPI_Element_Tool({room}, APITool_Lock, nullptr); });
    });
    ASSERT_EQ(result, NoError);
    // A single name: the nested command leaves no entry of its own, and its lock belongs to the
    // outer step.
    EXPECT_EQ(model.UndoNames(), std::vector<std::string>{"Create Flatcards"});

    ASSERT_TRUE(model.Undo(nullptr, nullptr));
    EXPECT_FALSE(ACAPI_Element_Filter(stamp, APIFilt_None));
    // The room was made before the command, so it survives the undo but loses the link and the
    // lock the step gave it.
    EXPECT_TRUE(Element(room).links.empty());
    EXPECT_FALSE(Element(room).locked);
    ASSERT_TRUE(model.Redo(nullptr, nullptr));
    EXPECT_TRUE(ACAPI_Element_Filter(stamp, APIFilt_None));
    EXPECT_EQ(Element(room).links.size(), 1u);
    EXPECT_TRUE(Element(room).locked);
}

TEST_F(ApiUndoTest, AFailingCommandAnswersItsCodeAndKeepsWhatItDid) {
    API_Guid stamp = APINULLGuid;
    EXPECT_EQ(ACAPI_CallUndoableCommand("Half",
                                        [&] {
                                            stamp = CreateLabel();
                                            return APIERR_GENERAL;
                                        }),
              APIERR_GENERAL);
    // An error code does not roll anything back. The label stays, and the step is listed so that
    // the user can undo it.
    EXPECT_TRUE(ACAPI_Element_Filter(stamp, APIFilt_None));
    EXPECT_EQ(TheModel().UndoNames(), std::vector<std::string>{"Half"});
}

TEST_F(ApiUndoTest, InsideAUserActionsStepACommandJoinsIt) {
    Headless::Model& model = TheModel();
    model.BeginStep("Place room");
    API_Guid room = AddZone();
    ASSERT_EQ(
        ACAPI_CallUndoableCommand("Create Flatcards", [&] { return ACAPI_Element_AttachObserver(room, 0); }),
        NoError);
    // Made after the command has returned: the command must leave the outer step open, so this
    // label also lands in Place room.
    CreateLabel();
    model.EndStep();
    EXPECT_EQ(model.UndoNames(), std::vector<std::string>{"Place room"});
}

} // namespace
} // namespace HostTest
