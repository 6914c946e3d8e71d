// ModelTest.cpp - the project model: derived areas, GUIDs and ids, undo steps of elements and attributes.
#include "Support/HostFixture.hpp"

namespace HostTest {
namespace {

// Checks the model from the bottom up: zone areas and GUIDs first, then made-up ids, undo and
// redo, the clean-up of links to deleted elements, and the selection. The undo tests share one
// pattern: elements are set up outside any step, changes go between BeginStep and EndStep, and
// Undo or Redo must then move all of them together. What was added before BeginStep isn't part of
// the step, so undo leaves it in place. Tests on HostFixture use the host's model, the others a
// Model of their own.
TEST(DeriveZoneAreas, PolygonAreaForTheFourAreasAndZeroInsets) {
    struct Case {
        const char* what;
        std::vector<API_Coord> polygon;
        // Running end indexes of the contours, starting with 0; empty means a single contour. {0,
        // 4, 8} makes points 0 to 3 the outline and 4 to 7 the hole. Both run counterclockwise, so
        // the hole must be subtracted for its position and not for its direction: 9 - 1 = 8, where
        // a plain signed sum would give 10.
        std::vector<Int32> pends;
        double area;
    } cases[] = {
        {"closed triangle", {{0, 0}, {1, 0}, {1, 1}, {0, 0}}, {}, 0.5},
        {"open square, clockwise", {{0, 0}, {0, 2}, {2, 2}, {2, 0}}, {}, 4.0},
        {"square with a 1 x 1 hole",
         {{0, 0}, {3, 0}, {3, 3}, {0, 3}, {1, 1}, {2, 1}, {2, 2}, {1, 2}},
         {0, 4, 8},
         8.0},
        {"two points", {{0, 0}, {1, 1}}, {}, 0.0},
    };
    for (const Case& c : cases) {
        // The exact comparison works because these small areas and halves have exact binary
        // values.
        std::array<double, 5> areas = Headless::DeriveZoneAreas(c.polygon, c.pends);
        EXPECT_EQ(areas, (std::array<double, 5>{c.area, c.area, c.area, c.area, 0.0})) << c.what;
    }
}

TEST(ModelGuids, SameSequenceEveryRunAndNeverRepeated) {
    Headless::Model a, b;
    std::vector<API_Guid> seen;
    for (int i = 0; i < 50; ++i) {
        API_Guid guid = a.NewGuid();
        // Both models are asked in step, so the sequence may depend only on a model's own state,
        // not on a counter they share.
        EXPECT_EQ(guid, b.NewGuid());
        EXPECT_EQ(std::find(seen.begin(), seen.end(), guid), seen.end());
        seen.push_back(guid);
    }
}

class ModelTest : public HostFixture {};

TEST_F(ModelTest, MadeUpIdsPerTypeAndTakenIdsGetASuffix) {
    API_Guid z1 = AddZone();
    API_Guid l1 = AddLabel();
    // Asks for the id that z1 was given automatically, so the model has to choose another. Labels
    // count separately, which is why l1 is "label-1" although it was added second.
    API_Guid z2 = AddZone("zone-1");
    EXPECT_EQ(Element(z1).id, "zone-1");
    EXPECT_EQ(Element(l1).id, "label-1");
    EXPECT_NE(Element(z2).id, "zone-1");
    // The lookup must know the id as it was finally given, not as it was asked for.
    EXPECT_EQ(TheModel().FindById(Element(z2).id)->guid, z2);
    EXPECT_EQ(TheModel().ElementsOfType(API_ZoneID), (std::vector<API_Guid>{z1, z2}));
}

TEST_F(ModelTest, UndoTakesBackOneStepOfElementsAndAttributesAndRedoBringsItAgain) {
    Headless::Model& model = TheModel();
    API_Guid changed = AddZone("changed");
    API_Guid deleted = AddZone("deleted");
    API_Guid linked = AddZone("linked");
    AddLayer(2, 0);
    // Applying this combination changes two things that undo must take back: the flags of layer 2,
    // and the number of the current combination.
    model.layerCombinations[1] = Headless::LayerCombination{1, "All locked", {{2, APILay_Locked}}};

    model.BeginStep("Edit");
    API_Guid created = AddZone("created");
    model.Edit(changed).name = u"Kitchen";
    model.Delete(deleted);
    // Nothing but the links of this element changes, so it is reported below as RestoredLinks and
    // not as RestoredChanged.
    model.Edit(linked).links.push_back(Headless::Link{changed, 0});
    model.ApplyLayerCombination(1);
    model.EndStep();
    ASSERT_EQ(model.UndoNames(), std::vector<std::string>{"Edit"});

    std::vector<Headless::Model::Restored> restored;
    std::string name;
    ASSERT_TRUE(model.Undo(&restored, &name));
    EXPECT_EQ(name, "Edit");
    // An element whose creation was undone can still be looked up by its GUID; it just isn't
    // alive, and Redo makes it alive again.
    EXPECT_FALSE(Element(created).IsAlive());
    EXPECT_EQ(Element(changed).name, u"");
    EXPECT_TRUE(Element(deleted).IsAlive());
    EXPECT_TRUE(Element(linked).links.empty());
    EXPECT_EQ(model.layers[2].flags, 0);
    EXPECT_EQ(model.currentLayerCombination, 0);
    std::vector<std::pair<API_Guid, int>> what;
    for (const auto& r : restored)
        what.emplace_back(r.guid, r.what);
    // The entries follow the order in which the step first touched the elements. The layer and its
    // combination are restored as well but add no entry, since the list names elements only.
    EXPECT_EQ(what, (std::vector<std::pair<API_Guid, int>>{{created, Headless::Model::RestoredRemoved},
                                                           {changed, Headless::Model::RestoredChanged},
                                                           {deleted, Headless::Model::RestoredBack},
                                                           {linked, Headless::Model::RestoredLinks}}));

    ASSERT_TRUE(model.Redo(&restored, &name));
    EXPECT_TRUE(Element(created).IsAlive());
    EXPECT_EQ(Element(changed).name, u"Kitchen");
    EXPECT_FALSE(Element(deleted).IsAlive());
    EXPECT_EQ(Element(linked).links.size(), 1u);
    EXPECT_EQ(model.layers[2].flags, APILay_Locked);
    EXPECT_EQ(model.currentLayerCombination, 1);
    // One step was undone and has been redone, so nothing is left to redo. Both output pointers
    // may be null.
    EXPECT_FALSE(model.Redo(nullptr, nullptr));
}

TEST_F(ModelTest, NestedStepsAreOneAndAStepThatChangedNothingIsNotKept) {
    Headless::Model& model = TheModel();
    API_Guid zone = AddZone();
    model.BeginStep("outer");
    model.BeginStep("inner");
    model.Edit(zone).number = u"1";
    // Closes just the inner level. The outer step stays open and collects the next edit too.
    model.EndStep();
    EXPECT_TRUE(model.InStep());
    EXPECT_FALSE(model.Undo(nullptr, nullptr)) << "no undo while a step is open";
    model.Edit(zone).number = u"2";
    model.EndStep();
    model.BeginStep("nothing");
    model.EndStep();
    // The inner name is lost, and the step named "nothing" leaves no entry, so a user would never
    // undo without seeing an effect.
    EXPECT_EQ(model.UndoNames(), std::vector<std::string>{"outer"});
    ASSERT_TRUE(model.Undo(nullptr, nullptr));
    // The number went from empty to "1" to "2" within one step, and a single undo goes back to the
    // value before the outer BeginStep.
    EXPECT_EQ(Element(zone).number, u"");
}

TEST_F(ModelTest, UndoLeavesReservationsAndObserversAsTheyAre) {
    Headless::Model& model = TheModel();
    model.team.shared = true;
    API_Guid zone = AddZone();
    model.BeginStep("Rename");
    model.Edit(zone).name = u"Bath";
    // Set after Edit has opened the element for change, so the state kept for undo has neither the
    // holder nor the observer. Putting that state back whole would wipe both; undo has to carry
    // the current values over.
    Element(zone).holder = model.team.me;
    Element(zone).observed = true;
    model.EndStep();
    ASSERT_TRUE(model.Undo(nullptr, nullptr));
    EXPECT_EQ(Element(zone).name, u"");
    EXPECT_EQ(Element(zone).holder, model.team.me);
    EXPECT_TRUE(Element(zone).observed);
}

// The reverse-link index: links into a deleted element go at the purge, whoever made them and whenever; an
// undo brings them back, and the next deletion finds them again.
TEST_F(ModelTest, PurgeDropsEveryLinkIntoADeletedElementAndUndoBringsThemBack) {
    Headless::Model& model = TheModel();
    API_Guid room = AddZone("room");
    API_Guid other = AddZone("other");
    Headless::Element stamp;
    stamp.type = API_LabelID;
    stamp.links = {{room, 0}, {other, 0}};
    API_Guid early = model.Add(stamp).guid; // linked before the index was ever refreshed
    // Has to pick up the links that came in with Add. The link of late is made after this call, so
    // the purge is tested on links from both sides of the refresh.
    model.IndexLinks();
    API_Guid late = AddLabel("late");
    model.BeginStep("Link");
    model.Edit(late).links.push_back(Headless::Link{room, 1});
    model.EndStep();

    // The second round deletes the same room again, which works only if undo also put the restored
    // links back into the index.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        model.BeginStep("Delete"); // the batch ends, and the purge runs, inside the action's step
        model.Delete(room);
        EXPECT_EQ(Element(early).links.size(), 2u) << "readable until the batch ends";
        // Runs before EndStep, so the dropped links belong to the same step as the deletion and
        // one undo restores both.
        model.PurgeDeletedLinks();
        model.EndStep();
        EXPECT_EQ(Element(early).links, (std::vector<Headless::Link>{{other, 0}}));
        EXPECT_TRUE(Element(late).links.empty());
        ASSERT_TRUE(model.Undo(nullptr, nullptr));
        // The room is alive again, so a purge at this point must not take any link away.
        model.PurgeDeletedLinks();
        EXPECT_TRUE(Element(room).IsAlive());
        // The link returns to its old place ahead of the one to other, not to the end of the list.
        EXPECT_EQ(Element(early).links, (std::vector<Headless::Link>{{room, 0}, {other, 0}}));
        EXPECT_EQ(Element(late).links, (std::vector<Headless::Link>{{room, 1}}));
    }
}

// A step that first changes only an element's links keeps a small image of them; a later change of the
// element in the same step still takes back both.
TEST_F(ModelTest, LinkChangesAndLaterEditsOfOneStepAreTakenBackTogether) {
    Headless::Model& model = TheModel();
    API_Guid room = AddZone("room");
    API_Guid stamp = AddLabel("stamp");
    API_Guid other = AddZone("other");
    model.BeginStep("Relink");
    model.EditLinks(room).links.push_back(Headless::Link{stamp, 0});
    model.EditLinks(other).links.push_back(Headless::Link{stamp, 0});
    // The element already has its links saved by EditLinks, and now its name changes as well. Undo
    // must restore the empty name and still go back to the links before the first EditLinks, not
    // to those present here.
    model.Edit(other).name = u"Hall";
    model.EditLinks(other).links.push_back(Headless::Link{room, 0});
    model.EndStep();
    std::vector<Headless::Model::Restored> restored;
    ASSERT_TRUE(model.Undo(&restored, nullptr));
    EXPECT_TRUE(Element(room).links.empty());
    EXPECT_TRUE(Element(other).links.empty());
    EXPECT_EQ(Element(other).name, u"");
    // Four changes touched two elements, and each element is reported once. For other the wider
    // kind wins: RestoredChanged, although its links changed first.
    ASSERT_EQ(restored.size(), 2u);
    EXPECT_EQ(restored[0].what, Headless::Model::RestoredLinks);
    EXPECT_EQ(restored[1].what, Headless::Model::RestoredChanged);
    ASSERT_TRUE(model.Redo(nullptr, nullptr));
    EXPECT_EQ(Element(room).links, (std::vector<Headless::Link>{{stamp, 0}}));
    EXPECT_EQ(Element(other).links, (std::vector<Headless::Link>{{stamp, 0}, {room, 0}}));
    EXPECT_EQ(Element(other).name, u"Hall");
}

TEST(ModelSelection, EachElementOnceInTheOrderSelected) {
    Headless::Model model;
    API_Guid a = model.NewGuid(), b = model.NewGuid(), c = model.NewGuid();
    // The second b is dropped and the first keeps its place, giving {b, a}.
    model.selection = {b, a, b};
    EXPECT_EQ(model.selection.InOrder(), (std::vector<API_Guid>{b, a}));
    // push_back tells whether the element was added; false means it was selected already.
    EXPECT_FALSE(model.selection.push_back(a));
    EXPECT_TRUE(model.selection.push_back(c));
    EXPECT_TRUE(model.selection.contains(c));
    EXPECT_EQ(model.selection.size(), 3u);
    EXPECT_EQ(model.selection, (Headless::Selection{b, a, c}));
    // Clearing must empty the record of what is selected along with the order, or the push_back of
    // b below would be turned down as a duplicate.
    model.selection.clear();
    EXPECT_FALSE(model.selection.contains(b));
    EXPECT_TRUE(model.selection.push_back(b));
}

} // namespace
} // namespace HostTest
