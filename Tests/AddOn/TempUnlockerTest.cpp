// TempUnlockerTest.cpp - opening locks, layers and groups for one scope and restoring them exactly.
#include "TempUnlocker.hpp"
#include "Support/AddOnFixture.hpp"

using namespace FlatcardTest;

namespace {

// Checks what TempUnlocker opens when it is constructed and what it puts back when it is
// destroyed, with stamps and layers built straight in the headless model. The tests prepare the
// model, let an unlocker live in an inner block, look at the flags there and look again after the
// closing brace. Where host calls are counted, the counters are reset before that block and read
// after it, so opening and restoring are counted together.
class TempUnlockerTest : public AddOnFixture {
protected:
    static void AddLayer(API_AttributeIndex index, Int16 flags) {
        Headless::Layer layer;
        layer.index = index;
        layer.name = "layer " + std::to_string(index);
        layer.flags = flags;
        TheModel().layers[index] = layer;
    }

    static API_Guid AddLabelOn(API_AttributeIndex layer, bool locked = false) {
        const API_Guid label = AddStamp(u"A");
        Headless::Element& element = TheModel().Edit(label);
        element.layer = layer;
        element.locked = locked;
        return label;
    }

    static Int16 Flags(API_AttributeIndex layer) { return TheModel().layers.at(layer).flags; }
    static bool Locked(const API_Guid& guid) { return TheModel().Find(guid)->locked; }
    // A function without an entry in the counter map reads as 0 calls, so a test can also expect
    // that a call was not made.
    static UInt64 Calls(const char* function) {
        const auto& counts = TheHost().faults.Counts();
        auto it = counts.find(function);
        return it == counts.end() ? 0 : it->second;
    }
};

TEST_F(TempUnlockerTest, LayerSharedByTwoElementsIsOpenedOnceAndRestoredOnce) {
    AddLayer(2, APILay_Locked);
    const API_Guid a = AddLabelOn(2);
    const API_Guid b = AddLabelOn(2);
    TheHost().faults.ResetCounts();
    {
        TempUnlocker unlocker(GS::Array<API_Guid>{a, b});
        EXPECT_EQ(Flags(2), 0);
    }
    EXPECT_EQ(Flags(2), APILay_Locked);
    // One call opens layer 2 and one restores it. Handling the layer once per element would give
    // 4.
    EXPECT_EQ(Calls("ACAPI_Attribute_Modify"), 2u);
}

TEST_F(TempUnlockerTest, LayerFlagsComeBackExactlyAndOpenLayersAreLeftAlone) {
    // Opening clears the whole flag word, so the extra bits must be remembered too. Layer 3 has a
    // bit set but is neither hidden nor locked, so both modify calls counted below belong to layer
    // 2.
    const Int16 hiddenAndMore = APILay_Hidden | 0x0100 | 0x0010;
    const Int16 otherBitsOnly = 0x0100;
    AddLayer(2, hiddenAndMore);
    AddLayer(3, otherBitsOnly);
    const API_Guid a = AddLabelOn(2);
    const API_Guid b = AddLabelOn(3);
    TheHost().faults.ResetCounts();
    {
        TempUnlocker unlocker(GS::Array<API_Guid>{a, b});
        EXPECT_EQ(Flags(2), 0);
        EXPECT_EQ(Flags(3), otherBitsOnly);
    }
    EXPECT_EQ(Flags(2), hiddenAndMore);
    EXPECT_EQ(Flags(3), otherBitsOnly);
    EXPECT_EQ(Calls("ACAPI_Attribute_Modify"), 2u);
}

TEST_F(TempUnlockerTest, LockedElementOnLockedLayerIsChangeableWhileTheObjectLives) {
    AddLayer(2, APILay_Locked | APILay_Hidden);
    const API_Guid stamp = AddLabelOn(2, true);
    const API_Guid other = AddLabelOn(1, true);
    {
        TempUnlocker unlocker(GS::Array<API_Guid>{stamp});
        // The host refuses its lock tool on a closed layer, so an unlocker that works through that
        // tool must relock the element before it closes the layer again.
        EXPECT_FALSE(Locked(stamp));
        EXPECT_EQ(Flags(2), 0);
        EXPECT_EQ(HandleLabelUpdate(stamp), NoError);
        EXPECT_TRUE(Locked(other));
    }
    EXPECT_TRUE(Locked(stamp));
    EXPECT_EQ(Flags(2), APILay_Locked | APILay_Hidden);
    // The same update is refused again, so its success inside the block was due to the unlocker.
    EXPECT_EQ(HandleLabelUpdate(stamp), FC_ERR_STAMP_CHANGE_REFUSED);
}

TEST_F(TempUnlockerTest, SuspendGroupsIsSwitchedOnOnlyWhenItWasOff) {
    const API_Guid stamp = AddLabelOn(1);
    // A fresh GUID is enough to make the stamp a group member, which the host refuses to change
    // while groups are not suspended.
    TheModel().Edit(stamp).group = TheModel().NewGuid();
    for (bool wasOn : {false, true}) {
        TheModel().suspendGroups = wasOn;
        TheHost().faults.ResetCounts();
        {
            TempUnlocker unlocker(GS::Array<API_Guid>{stamp});
            EXPECT_TRUE(TheModel().suspendGroups) << wasOn;
            EXPECT_EQ(HandleLabelUpdate(stamp), NoError) << wasOn;
        }
        EXPECT_EQ(TheModel().suspendGroups, wasOn);
        // The stamp itself is not locked, so the tool is called for the group mode alone: once on
        // and once off, or not at all when it was on before.
        EXPECT_EQ(Calls("ACAPI_Element_Tool"), wasOn ? 0u : 2u);
    }
}

// A mode the host would not tell is not switched at all, whichever it was: switching flips it, and a flip of
// the user's suspended groups would outlive the unlocker.
TEST_F(TempUnlockerTest, SuspendGroupsThatCannotBeReadIsNotSwitched) {
    const API_Guid stamp = AddLabelOn(1);
    for (bool wasOn : {false, true}) {
        TheModel().suspendGroups = wasOn;
        TheHost().faults.ResetCounts();
        {
            TheHost().faults.Arm("ACAPI_Environment", 2, APIERR_GENERAL); // the second question: the mode
            TempUnlocker unlocker(GS::Array<API_Guid>{stamp});
            // Disarmed while the unlocker still lives, so the calls made on restoring run without
            // the fault.
            TheHost().faults.Disarm();
            EXPECT_EQ(TheModel().suspendGroups, wasOn);
        }
        EXPECT_EQ(TheModel().suspendGroups, wasOn);
        EXPECT_EQ(Calls("ACAPI_Element_Tool"), 0u);
    }
}

TEST_F(TempUnlockerTest, ActiveLayerCombinationIsMadeCurrentAgain) {
    AddLayer(2, APILay_Locked);
    AddLayer(3, 0);
    Headless::LayerCombination combination;
    combination.index = 1;
    combination.name = "plan";
    combination.layerFlags = {{2, APILay_Locked | APILay_Hidden}, {3, APILay_Hidden}};
    TheModel().layerCombinations[1] = combination;
    // Writing the field applies nothing: layer 2 is still only locked and layer 3 open, which lets
    // the end of the test tell the two ways of restoring apart.
    TheModel().currentLayerCombination = 1;
    const API_Guid stamp = AddLabelOn(2);
    {
        TempUnlocker unlocker(GS::Array<API_Guid>{stamp});
        EXPECT_EQ(Flags(2), 0);
    }
    // The layers look as the combination defines them, not as they were before.
    EXPECT_EQ(TheModel().currentLayerCombination, 1);
    EXPECT_EQ(Flags(2), APILay_Locked | APILay_Hidden);
    EXPECT_EQ(Flags(3), APILay_Hidden);
}

TEST_F(TempUnlockerTest, UnreadableElementsAreIgnored) {
    AddLayer(2, APILay_Locked);
    const API_Guid gone = AddLabelOn(2, true);
    // Set directly, because the host's delete call refuses a locked element.
    TheModel().Edit(gone).life = Headless::Life::Deleted;
    const API_Guid stamp = AddLabelOn(1, true);
    {
        TempUnlocker unlocker(GS::Array<API_Guid>{gone, APINULLGuid, stamp});
        EXPECT_FALSE(Locked(stamp));
        EXPECT_EQ(Flags(2), APILay_Locked);
    }
    EXPECT_TRUE(Locked(stamp));
}

TEST_F(TempUnlockerTest, EmptyArrayOnlySuspendsGroups) {
    TheHost().faults.ResetCounts();
    {
        // Braces are needed here: with round ones the line would declare a function and no
        // unlocker would exist.
        TempUnlocker unlocker{GS::Array<API_Guid>()};
        EXPECT_TRUE(TheModel().suspendGroups);
    }
    EXPECT_FALSE(TheModel().suspendGroups);
    EXPECT_EQ(Calls("ACAPI_Element_Tool"), 2u);
    EXPECT_EQ(Calls("ACAPI_Attribute_Modify"), 0u);
}

TEST_F(TempUnlockerTest, NestedObjectsRestoreOnlyWhatEachChanged) {
    AddLayer(2, APILay_Locked);
    AddLayer(3, APILay_Hidden | 0x0040);
    const API_Guid outerStamp = AddLabelOn(2, true);
    const API_Guid innerStamp = AddLabelOn(3, true);
    {
        TempUnlocker outer(GS::Array<API_Guid>{outerStamp});
        {
            // The inner object finds the outer stamp and layer 2 already open and groups already
            // suspended, so it has only its own stamp and layer 3 to restore.
            TempUnlocker inner(GS::Array<API_Guid>{outerStamp, innerStamp});
            EXPECT_FALSE(Locked(outerStamp));
            EXPECT_FALSE(Locked(innerStamp));
            EXPECT_EQ(Flags(3), 0);
        }
        // The outer object's opening outlives the inner one.
        EXPECT_FALSE(Locked(outerStamp));
        EXPECT_TRUE(Locked(innerStamp));
        EXPECT_EQ(Flags(2), 0);
        EXPECT_EQ(Flags(3), APILay_Hidden | 0x0040);
        EXPECT_TRUE(TheModel().suspendGroups);
    }
    EXPECT_TRUE(Locked(outerStamp));
    EXPECT_EQ(Flags(2), APILay_Locked);
    EXPECT_FALSE(TheModel().suspendGroups);
}

} // namespace
