// GuidSetTest.cpp - the flat GUID set: membership through growth, clearing by generation, and the scratch
// set.
#include "GuidSet.hpp"
#include "Model.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace HostTest {
namespace {

std::vector<API_Guid> Guids(Headless::Model& model, std::size_t n) {
    std::vector<API_Guid> guids(n);
    for (API_Guid& guid : guids)
        guid = model.NewGuid();
    return guids;
}

TEST(GuidSet, MembersStayFoundAsTheTableGrowsAndAClearForgetsThemAll) {
    Headless::Model model;
    const std::vector<API_Guid> guids = Guids(model, 5000);
    Headless::GuidSet set;
    EXPECT_FALSE(set.Contains(guids[0])); // an empty set has no table yet
    for (std::size_t i = 0; i < guids.size(); i += 2)
        EXPECT_TRUE(set.Insert(guids[i]));
    EXPECT_FALSE(set.Insert(guids[0]));
    EXPECT_EQ(set.Size(), 2500u);
    for (std::size_t i = 0; i < guids.size(); ++i)
        ASSERT_EQ(set.Contains(guids[i]), i % 2 == 0) << i;

    // Many rounds of clear and refill on the same table: nothing of an earlier round reads as a member.
    for (int round = 0; round < 300; ++round) {
        set.Clear();
        ASSERT_TRUE(set.Empty());
        const std::size_t first = static_cast<std::size_t>(round) % 7;
        for (std::size_t i = first; i < guids.size(); i += 7)
            ASSERT_TRUE(set.Insert(guids[i]));
        for (std::size_t i = 0; i < 50; ++i)
            ASSERT_EQ(set.Contains(guids[i]), i % 7 == first) << round << " " << i;
    }
    EXPECT_FALSE(set.Contains(APINULLGuid));
    EXPECT_TRUE(set.Insert(APINULLGuid)); // the null GUID is a value like any other
    EXPECT_TRUE(set.Contains(APINULLGuid));
}

TEST(GuidSet, ASelectionCopiedOrClearedKeepsItsOwnMembersAndTheScratchSetStartsEmpty) {
    Headless::Model model;
    const std::vector<API_Guid> guids = Guids(model, 3);
    Headless::Selection selection{guids[0], guids[1]};
    Headless::Selection copy = selection;
    selection.clear();
    EXPECT_TRUE(copy.contains(guids[1]));
    EXPECT_FALSE(selection.contains(guids[1]));
    EXPECT_FALSE(copy.push_back(guids[0]));

    Headless::GuidSet& seen = copy.Scratch();
    EXPECT_TRUE(seen.Insert(guids[2]));
    EXPECT_FALSE(copy.contains(guids[2])); // the scratch set is not the selection
    EXPECT_TRUE(copy.Scratch().Empty());
}

} // namespace
} // namespace HostTest
