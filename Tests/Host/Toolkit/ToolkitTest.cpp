// ToolkitTest.cpp - palettes built from resources: geometry, list boxes, user actions and palette events.
#include "Host/DgTestSupport.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

// The palette events print this GUID as text and FindPalette looks it up in its API form, so the
// literal expected in the event test has to change with it.
const GS::Guid TestGuid("11111111-2222-3333-4444-555555555555");

// A palette shaped as the add-on's: its own observer of the panel and of every item.
class TestPalette : public DG::Palette,
                    public DG::PanelObserver,
                    public DG::ButtonItemObserver,
                    public DG::ListBoxObserver,
                    public DG::CompoundItemObserver {
public:
    // The base class builds the panel from the resource before go and list bind to items 1 and 2
    // of it. If the base throws, neither the members nor the body run, so no observer is left
    // attached.
    explicit TestPalette(short resId = 100)
        : DG::Palette(Headless::OwnResModule, resId, Headless::OwnResModule, TestGuid), go(*this, 1),
          list(*this, 2) {
        Attach(*this);
        AttachToAllItems(*this);
        // Until this call user actions are not delivered, so the observers are attached first.
        BeginEventProcessing();
    }
    // Undoes the constructor in reverse order. It happens in the body because log, go and list
    // still exist there; they are destroyed before the base class is.
    ~TestPalette() override {
        EndEventProcessing();
        DetachFromAllItems(*this);
        Detach(*this);
    }

    void PanelOpened(const DG::PanelOpenEvent& ev) override {
        // The palette has several base classes, so the cast picks the Panel part to compare
        // addresses with.
        EXPECT_EQ(ev.GetSource(), static_cast<DG::Panel*>(this));
        log.push_back("opened");
    }
    void PanelResized(const DG::PanelResizeEvent& ev) override {
        // The event carries the change, not the new size: making a palette 30 wider and 20 lower
        // logs "resized 30 -20".
        log.push_back("resized " + std::to_string(ev.GetHorizontalChange()) + " " +
                      std::to_string(ev.GetVerticalChange()));
    }
    // The logged word is what the event says on arrival, and the decision goes back through
    // accepted. Both closes in the user action test log "cancelled", although the second one does
    // close the palette.
    void PanelCloseRequested(const DG::PanelCloseRequestEvent& ev, bool* accepted) override {
        log.push_back(std::string("close ") + (ev.IsAccepted() ? "accepted" : "cancelled"));
        *accepted = acceptClose;
    }
    void ButtonClicked(const DG::ButtonClickEvent& ev) override {
        // Compares addresses, so the event has to name the very object built here and not another
        // one with the same id.
        EXPECT_EQ(ev.GetSource(), &go);
        log.push_back("clicked " + std::to_string(ev.GetSource()->GetId()));
    }
    void ListBoxClicked(const DG::ListBoxSelectionEvent& ev) override {
        EXPECT_EQ(ev.GetSource(), &list);
        log.push_back("list clicked");
    }
    void ListBoxSelectionChanged(const DG::ListBoxSelectionEvent&) override {
        log.push_back("selection changed");
    }

    short PanelId() const { return GetId(); }
    // Replaces the whole content: DeleteItem(0) empties the list, and row -1 means the last row,
    // which is the one just appended. Callers set the tab field count to 2 beforehand, so that
    // both columns exist.
    void Fill(std::initializer_list<std::pair<const char*, const char*>> rows) {
        list.DeleteItem(0);
        for (auto [a, b] : rows) {
            list.AppendItem();
            list.SetTabItemText(-1, 1, GS::UniString(a));
            list.SetTabItemText(-1, 2, GS::UniString(b));
        }
    }

    DG::Button go;
    DG::SingleSelListBox list;
    // Compared as a whole by the tests, so the order and the number of calls count, not just their
    // presence.
    std::vector<std::string> log;
    // The answer given to the next close request; false keeps the palette open.
    bool acceptClose = true;
};

using ToolkitPalette = DgTest::UiFixture;

TEST_F(ToolkitPalette, AMissingOrWrongKindOfResourceThrowsAndLeavesNothingBuilt) {
    EXPECT_THROW(TestPalette(999), std::runtime_error);
    EXPECT_THROW(TestPalette(200), std::runtime_error); // a modal dialog's resource
    // Neither failed construction may leave a half-built panel registered with the toolkit.
    EXPECT_TRUE(TheHost().toolkit.Panels().empty());
}

TEST_F(ToolkitPalette, ItemsTakeTheirResourceGeometryAndMoveExactly) {
    TestPalette palette;
    // An item can also be bound from outside the palette class, by the panel and its id.
    DG::LeftText caption(palette, 3);
    EXPECT_EQ(caption.GetText(), GS::UniString("Caption"));
    EXPECT_EQ(palette.GetWidth(), 200);
    EXPECT_EQ(palette.GetHeight(), 300);

    DG::Button& go = palette.go;
    EXPECT_EQ(go.GetPosition().x, 10);
    EXPECT_EQ(go.GetPosition().y, 10);
    EXPECT_EQ(go.GetWidth(), 80);
    EXPECT_EQ(go.GetHeight(), 20);

    // Move and Resize take changes, not targets: x 10 + 5 = 15, y 10 - 3 = 7, width 80 + 10 = 90,
    // height 20 + 5 = 25.
    palette.BeginMoveResizeItems();
    go.Move(5, -3);
    go.Resize(10, 5);
    palette.EndMoveResizeItems();
    EXPECT_EQ(go.GetPosition().x, 15);
    EXPECT_EQ(go.GetPosition().y, 7);
    EXPECT_EQ(go.GetWidth(), 90);
    EXPECT_EQ(go.GetHeight(), 25);

    // Works without the Begin and End pair too: y 7 + 40 = 47 and width 90 + 30 = 120, with x and
    // height unchanged.
    go.MoveAndResize(0, 40, 30, 0); // down by 40, wider by 30
    EXPECT_EQ(go.GetPosition().y, 47);
    EXPECT_EQ(go.GetWidth(), 120);
    EXPECT_EQ(go.GetHeight(), 25);

    // These two set absolute values. SetPosition takes both coordinates, so the current y is
    // passed back in to keep it at 47.
    go.SetWidth(130);
    go.SetPosition({155, go.GetPosition().y});
    EXPECT_EQ(go.GetWidth(), 130);
    EXPECT_EQ(go.GetPosition().x, 155);
    EXPECT_EQ(go.GetPosition().y, 47);
    EXPECT_EQ(palette.list.GetItemWidth(), 180); // the item's full width
}

TEST_F(ToolkitPalette, AnItemMissingFromTheResourceDoesNothingAndIsReported) {
    TestPalette palette;
    // Unlike a missing panel resource, an unknown item id does not throw. The object stays usable,
    // its calls have no effect and its width reads 0.
    DG::Button ghost(palette, 77);
    ghost.Move(5, 5);
    EXPECT_EQ(ghost.GetWidth(), 0);
    auto errors = Events("error");
    // One report for the item, although it was built, moved and measured.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text, "palette 100 has no item 77");
}

TEST_F(ToolkitPalette, ListBoxRowsTabFieldsAndSelection) {
    TestPalette palette;
    DG::ListBox& list = palette.list;
    list.SetTabFieldCount(2);
    list.SetHeaderItemText(1, GS::UniString("Number"));
    list.SetHeaderItemText(2, GS::UniString("Name"));
    list.SetHeaderItemSize(2, 72);
    // After the field number come its begin and end positions, justification, truncation,
    // separator and status flag.
    list.SetTabFieldProperties(1, 0, 60, DG::ListBox::DefaultJust, DG::ListBox::NoTruncate, false, true);
    list.SetTabFieldProperties(2, 60, 180, DG::ListBox::Right, DG::ListBox::EndTruncate, true, false);
    // Column 3 is beyond the two set above, so the text is dropped and the field count stays 2.
    list.SetHeaderItemText(3, GS::UniString("no such column"));
    EXPECT_EQ(list.GetTabFieldCount(), 2);
    EXPECT_EQ(list.GetHeaderItemText(2), GS::UniString("Name"));
    EXPECT_EQ(list.GetHeaderItemSize(2), 72);
    EXPECT_EQ(list.GetTabFieldBeginPosition(2), 60);
    EXPECT_EQ(list.GetTabFieldEndPosition(2), 180);
    // Some properties are read from the toolkit's own record of the item, where tabs counts from
    // 0: field 2 is tabs[1].
    const Headless::TabField& tab = TheHost().toolkit.Find(palette.PanelId())->Item(2)->tabs[1];
    EXPECT_EQ(tab.justification, DG::ListBox::Right);
    EXPECT_EQ(tab.truncation, DG::ListBox::EndTruncate);
    EXPECT_TRUE(tab.separator);
    EXPECT_FALSE(tab.status);

    palette.Fill({{"101", "Kitchen"}, {"102", "Bath"}, {"103", "Hall"}});
    EXPECT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(list.GetTabItemText(-1, 2), GS::UniString("Hall"));
    EXPECT_EQ(list.GetTabItemText(1, 1), GS::UniString("101"));
    // A row or column out of range reads as an empty text rather than failing.
    EXPECT_TRUE(list.GetTabItemText(4, 1).IsEmpty());
    EXPECT_TRUE(list.GetTabItemText(1, 3).IsEmpty());
    // Rows count from 1, so 0 stands for no selection.
    EXPECT_EQ(list.GetSelectedItem(), 0);

    list.SelectItem(3);
    // With row 3 selected, asking from row 1 gives 3, and asking from row 4, beyond it, gives 0.
    EXPECT_EQ(list.GetSelectedItem(1), 3);
    EXPECT_EQ(list.GetSelectedItem(4), 0);
    list.DeleteItem(1); // the selected row moves up with the rest
    EXPECT_EQ(list.GetSelectedItem(), 2);
    EXPECT_EQ(list.GetTabItemText(1, 2), GS::UniString("Bath"));
    // -1 removes the last row. That is the selected one, so the selection falls back to 0 instead
    // of moving to Bath, the row that is left.
    list.DeleteItem(-1);
    EXPECT_EQ(list.GetItemCount(), 1);
    EXPECT_EQ(list.GetSelectedItem(), 0);
    list.DeleteItem(0);
    EXPECT_EQ(list.GetItemCount(), 0);
    list.SetTabItemText(-1, 1, GS::UniString("no row to write")); // nothing to write into
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_TRUE(palette.log.empty()) << "the add-on's own calls reached its observers";
}

TEST_F(ToolkitPalette, VisibilityAndRefillsShowAsOnePaletteEventEach) {
    TestPalette palette;
    palette.list.SetTabFieldCount(2);
    EXPECT_FALSE(palette.IsVisible());
    palette.Show();
    EXPECT_TRUE(palette.IsVisible());
    palette.Show(); // already shown: no change, no event
    EXPECT_EQ(palette.log, std::vector<std::string>{"opened"});

    // One delete, two appended rows and four texts, which together have to come out as a single
    // event at the flush.
    palette.Fill({{"101", "Kitchen"}, {"102", "Bath"}});
    TheHost().toolkit.Flush();
    TheHost().toolkit.Flush(); // nothing changed since
    palette.Hide();
    palette.Show(); // opened once only
    EXPECT_EQ(palette.log, std::vector<std::string>{"opened"});

    auto events = Events("palette");
    // First show, refill, hide and second show; the repeated Show and the second Flush add none.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].data["visible"], true);
    // items[1] is a position in the JSON array, holding the item with id 2. It has no rows yet, as
    // Fill came after the first Show.
    EXPECT_EQ(events[0].data["items"][1]["rows"].size(), 0u);
    const nlohmann::json& list = events[1].data["items"][1];
    EXPECT_EQ(list["id"], 2);
    EXPECT_EQ(list["rows"], nlohmann::json::parse(R"([["101","Kitchen"],["102","Bath"]])"));
    EXPECT_EQ(events[1].data["guid"], "11111111-2222-3333-4444-555555555555");
    EXPECT_NE(events[1].text.find("2: 102 | Bath"), std::string::npos) << events[1].text;
    EXPECT_EQ(events[2].data["visible"], false);
    EXPECT_EQ(events[3].data["visible"], true);
}

TEST_F(ToolkitPalette, UserActionsReachTheObserversOnce) {
    TestPalette palette;
    palette.list.SetTabFieldCount(2);
    palette.Fill({{"101", "Kitchen"}, {"102", "Bath"}});
    palette.Show();
    // Drops "opened", so the log compared at the end holds user actions alone.
    palette.log.clear();
    Headless::Toolkit& toolkit = TheHost().toolkit;
    const short id = palette.PanelId();
    std::string error;

    ASSERT_TRUE(toolkit.ClickButton(id, 1, &error)) << error;
    // A new row gives a click and then a selection change; choosing the same row again gives just
    // the click.
    ASSERT_TRUE(toolkit.SelectRow(id, 2, 2, &error)) << error;
    ASSERT_TRUE(toolkit.SelectRow(id, 2, 2, &error)) << error; // the same row again: no selection change
    // Changes again, not sizes: 200 + 30 = 230 and 300 - 20 = 280.
    ASSERT_TRUE(toolkit.Resize(id, 30, -20, &error)) << error;
    EXPECT_EQ(palette.GetWidth(), 230);
    EXPECT_EQ(palette.GetHeight(), 280);
    EXPECT_EQ(palette.list.GetSelectedItem(), 2);

    palette.acceptClose = false;
    // True means the close request was delivered, not that the palette closed; the observer
    // decides that.
    ASSERT_TRUE(toolkit.CloseBox(id, &error)) << error;
    EXPECT_TRUE(palette.IsVisible()); // the observer kept it open
    palette.acceptClose = true;
    ASSERT_TRUE(toolkit.CloseBox(id, &error)) << error;
    EXPECT_FALSE(palette.IsVisible());
    EXPECT_EQ(palette.log,
              (std::vector<std::string>{"clicked 1", "list clicked", "selection changed", "list clicked",
                                        "resized 30 -20", "close cancelled", "close cancelled"}));
}

TEST_F(ToolkitPalette, ActionsAUserCouldNotTakeAreRefused) {
    TestPalette palette;
    Headless::Toolkit& toolkit = TheHost().toolkit;
    const short id = palette.PanelId();
    struct Case {
        // Run in the loop further down, so each call meets the palette as it is then: shown, with
        // one row in its list.
        std::function<bool(std::string*)> act;
        const char* problem;
    };
    std::string error;
    // Refused because the palette was never shown, although button 1 exists and is enabled.
    EXPECT_FALSE(toolkit.ClickButton(id, 1, &error));
    EXPECT_EQ(error, "palette 100 is not shown");
    palette.Show();
    palette.list.AppendItem();
    // Item 3 is the caption and item 1 the button, so the first two cases fail on the item's kind,
    // not because the id is missing.
    const Case cases[] = {
        {[&](std::string* e) { return toolkit.ClickButton(id, 3, e); }, "palette 100 has no button 3"},
        {[&](std::string* e) { return toolkit.SelectRow(id, 1, 1, e); }, "palette 100 has no list 1"},
        {[&](std::string* e) { return toolkit.SelectRow(id, 2, 2, e); },
         "list 2 of palette 100 has no row 2 (it has 1)"},
        {[&](std::string* e) { return toolkit.ClickButton(999, 1, e); }, "no panel 999"},
    };
    for (const Case& c : cases) {
        // Keeps a message left by the case before from passing for this one.
        error.clear();
        EXPECT_FALSE(c.act(&error));
        EXPECT_EQ(error, c.problem);
    }
    palette.DisableItems();
    EXPECT_FALSE(palette.go.IsEnabled());
    EXPECT_FALSE(toolkit.ClickButton(id, 1, &error));
    EXPECT_EQ(error, "button 1 of palette 100 is disabled");
    palette.EnableItems();
    // Stops delivery without detaching the observers, so after BeginEventProcessing the same click
    // reaches them again.
    palette.EndEventProcessing();
    EXPECT_FALSE(toolkit.ClickButton(id, 1, &error));
    palette.BeginEventProcessing();
    EXPECT_TRUE(toolkit.ClickButton(id, 1, &error)) << error;
    EXPECT_EQ(palette.log.back(), "clicked 1");
}

TEST_F(ToolkitPalette, DestroyingAShownPaletteShowsItGoneAndForgetsItsObservers) {
    {
        // Destroyed at the end of this scope while still shown and without a Hide, so the second
        // event comes from its destruction.
        TestPalette palette;
        palette.Show();
        EXPECT_NE(TheHost().toolkit.FindPalette(GSGuid2APIGuid(TestGuid)), nullptr);
    }
    EXPECT_EQ(TheHost().toolkit.FindPalette(GSGuid2APIGuid(TestGuid)), nullptr);
    auto events = Events("palette");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].data["visible"], false);
}

} // namespace
