// ModelSlotsTest.cpp - the model's element lists by slot: whether a slot is alive follows every change.
#include "Model.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace HostTest {
namespace {

std::vector<API_Guid> AliveZones(const Headless::Model& model) {
    std::vector<API_Guid> alive;
    for (std::size_t slot : model.SlotsOfType(API_ZoneID))
        if (model.AliveAt(slot)) alive.push_back(model.GuidAt(slot));
    return alive;
}

TEST(ModelSlots, AliveFollowsDeletionsEditsUndoAndRedoInsideAndOutsideSteps) {
    Headless::Model model;
    Headless::Element zone;
    zone.type = API_ZoneID;
    const API_Guid a = model.Add(zone).guid, b = model.Add(zone).guid;
    Headless::Element label;
    label.type = API_LabelID;
    const API_Guid l = model.Add(label).guid;
    EXPECT_EQ(AliveZones(model), (std::vector<API_Guid>{a, b}));
    EXPECT_EQ(model.SlotCount(), 3u);
    EXPECT_EQ(model.GuidAt(2), l);

    model.BeginStep("Delete");
    model.Delete(a);
    EXPECT_EQ(AliveZones(model), (std::vector<API_Guid>{b})); // seen before the step ends
    model.EndStep();
    EXPECT_EQ(AliveZones(model), (std::vector<API_Guid>{b}));
    ASSERT_TRUE(model.Undo(nullptr, nullptr));
    EXPECT_EQ(AliveZones(model), (std::vector<API_Guid>{a, b}));
    ASSERT_TRUE(model.Redo(nullptr, nullptr));
    EXPECT_EQ(AliveZones(model), (std::vector<API_Guid>{b}));

    model.Edit(b).life = Headless::Life::Deleted; // a change made through Edit, outside any step
    EXPECT_TRUE(AliveZones(model).empty());
    model.IndexLinks();
    EXPECT_TRUE(AliveZones(model).empty());
    EXPECT_TRUE(model.AliveAt(2));

    zone.life = Headless::Life::Deleted; // an element that arrives deleted, as a project file may give it
    const API_Guid c = model.Add(zone).guid;
    EXPECT_FALSE(model.AliveAt(3));
    EXPECT_EQ(model.GuidAt(3), c);
}

} // namespace
} // namespace HostTest
