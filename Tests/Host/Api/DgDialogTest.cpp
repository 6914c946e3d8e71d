// DgDialogTest.cpp - modal dialogs played from the script's actions, and the dialog's transcript event.
#include "Host/DgTestSupport.hpp"

#include <gtest/gtest.h>

namespace {

using Action = Headless::DialogAction;
using Kind = Headless::DialogAction::Kind;

// Shaped as a choose-one dialog: OK and Cancel post close requests, and OK is refused while nothing is
// selected.
class TestDialog : public DG::ModalDialog,
                   public DG::PanelObserver,
                   public DG::ButtonItemObserver,
                   public DG::CompoundItemObserver {
public:
    // Items are bound by their ids in the dialog resource: 1 and 2 for the buttons, 4 for the
    // list. The rows are filled in here, so they are there before Invoke plays any action.
    explicit TestDialog(short resId = 200)
        : DG::ModalDialog(Headless::OwnResModule, resId, Headless::OwnResModule), ok(*this, 1),
          cancel(*this, 2), list(*this, 4) {
        Attach(*this);
        AttachToAllItems(*this);
        for (const char* row : {"T1", "T2", "T3"}) {
            list.AppendItem();
            // Row -1 addresses the last row, which is the one just appended, so no index has to be
            // kept.
            list.SetTabItemText(-1, 1, GS::UniString(row));
        }
    }
    // Observers are detached in the destructor body, while the items still exist; members are
    // destroyed only after it has run.
    ~TestDialog() override {
        DetachFromAllItems(*this);
        Detach(*this);
    }

    void PanelOpened(const DG::PanelOpenEvent&) override { log.push_back("opened"); }
    void PanelResized(const DG::PanelResizeEvent& ev) override {
        log.push_back("resized " + std::to_string(ev.GetHorizontalChange()) + " " +
                      std::to_string(ev.GetVerticalChange()));
        // The list grows by the same amounts as the dialog, which keeps the margins around it
        // unchanged.
        list.Resize(ev.GetHorizontalChange(), ev.GetVerticalChange());
    }
    void ButtonClicked(const DG::ButtonClickEvent& ev) override {
        log.push_back("clicked " + std::to_string(ev.GetSource()->GetId()));
        // The source is identified by its address, which works because the items are members of
        // this dialog. The click only posts a request; whether the dialog closes is settled in
        // PanelCloseRequested.
        if (ev.GetSource() == &ok)
            PostCloseRequest(Accept);
        else if (ev.GetSource() == &cancel)
            PostCloseRequest(Cancel);
    }
    void PanelCloseRequested(const DG::PanelCloseRequestEvent& ev, bool* accepted) override {
        log.push_back(ev.IsAccepted() ? "close accepted" : "close cancelled");
        // A cancel cannot be refused and leaves chosen empty, even when a row was selected before.
        if (!ev.IsAccepted()) return;
        // Rows count from 1, and 0 means no selection. In that case OK is refused and the dialog
        // stays open for the next action.
        if (short row = list.GetSelectedItem(); row != 0)
            chosen = list.GetTabItemText(row, 1);
        else
            *accepted = false;
    }

    DG::Button ok;
    DG::Button cancel;
    DG::SingleSelListBox list;
    GS::UniString chosen;
    std::vector<std::string> log;
};

// The fields in order are the kind, an item id, a row and the two size changes. Those an action
// does not need are zero.
Action Select(short row) {
    return Action{Kind::SelectRow, 0, row, 0, 0};
}
Action Resize(short dh, short dv) {
    return Action{Kind::Resize, 0, 0, dh, dv};
}
const Action Ok{Kind::Ok};
const Action Cancel{Kind::Cancel};

using DgDialog = DgTest::UiFixture;

TEST_F(DgDialog, ActionsArePlayedInOrderUntilTheDialogCloses) {
    // One played dialog: the actions queued for it, the expected result and chosen text, the
    // expected order of callbacks, and whether it ended by default because the actions ran out.
    struct Case {
        const char* name;
        std::vector<Action> actions;
        bool accepted;
        const char* chosen;
        std::vector<std::string> log;
        bool byDefault;
    };
    const Case cases[] = {
        {"select then ok", {Select(2), Ok}, true, "T2", {"opened", "clicked 1", "close accepted"}, false},
        {"ok refused until a row is selected",
         {Ok, Select(1), Ok},
         true,
         "T1",
         {"opened", "clicked 1", "close accepted", "clicked 1", "close accepted"},
         false},
        {"cancel after a selection",
         {Select(3), Cancel},
         false,
         "",
         {"opened", "clicked 2", "close cancelled"},
         false},
        {"ok refused and nothing more",
         {Ok},
         false,
         "",
         {"opened", "clicked 1", "close accepted", "close cancelled"},
         true},
        {"resize then cancel",
         {Resize(30, 40), Cancel},
         false,
         "",
         {"opened", "resized 30 40", "clicked 2", "close cancelled"},
         false},
    };
    for (const Case& c : cases) {
        // Cleared for each case, since exactly one dialog event is expected below.
        TheHost().transcript.Clear();
        TheHost().answers.QueueDialog(c.actions);
        // A new dialog each time, so no selection, log or size is carried over from the case
        // before.
        TestDialog dialog;
        ASSERT_NE(dialog.GetId(), 0);
        EXPECT_EQ(dialog.Invoke(), c.accepted) << c.name;
        EXPECT_EQ(dialog.chosen, GS::UniString(c.chosen)) << c.name;
        EXPECT_EQ(dialog.log, c.log) << c.name;
        auto events = Events("dialog");
        ASSERT_EQ(events.size(), 1u) << c.name;
        // True only for the case whose actions ran out while the dialog was open. Its refused OK
        // is followed by a cancel that no action asked for.
        EXPECT_EQ(events[0].data["default"], c.byDefault) << c.name;
        EXPECT_EQ(events[0].data["answer"], c.accepted ? "accept" : "cancel") << c.name;
    }
    // Counted over all five cases: only the one that ran out of actions adds to it.
    EXPECT_EQ(TheHost().answers.unansweredCount, 1);
}

TEST_F(DgDialog, TheDialogEventShowsTitleRowsActionsAndAnswer) {
    // Ok closes the dialog, so the Cancel behind it is never played. It is reported as one unused
    // action, not kept for a later dialog.
    TheHost().answers.QueueDialog({Resize(30, 40), Select(2), Ok, Cancel});
    TestDialog dialog;
    EXPECT_TRUE(dialog.Invoke());
    // The resize by 30 and 40 reaches both the dialog and, through PanelResized, the list: 330 by
    // 240 means a start of 300 by 200, and 310 by 180 means a list of 280 by 140.
    EXPECT_EQ(dialog.GetWidth(), 330);
    EXPECT_EQ(dialog.GetHeight(), 240);
    EXPECT_EQ(dialog.list.GetWidth(), 310);
    EXPECT_EQ(dialog.list.GetHeight(), 180);
    auto events = Events("dialog");
    ASSERT_EQ(events.size(), 1u);
    const nlohmann::json& data = events[0].data;
    EXPECT_EQ(data["id"], 200);
    EXPECT_EQ(data["title"], "Test Dialog");
    EXPECT_EQ(data["rows"], nlohmann::json::parse(R"([["T1"],["T2"],["T3"]])"));
    // Only the actions that were played are listed; the leftover one shows up in the unused count
    // alone.
    EXPECT_EQ(data["actions"], nlohmann::json::parse(R"(["resize 30 40","select row 2","ok"])"));
    EXPECT_EQ(data["unused"], 1);
    EXPECT_EQ(events[0].text,
              "dialog 200 \"Test Dialog\": rows \"T1\", \"T2\", \"T3\"; resize 30 40, select row 2, ok "
              "-> accepted (1 actions left unused)");
}

TEST_F(DgDialog, AnUnansweredDialogIsCancelledAndAnErrorInStrictMode) {
    {
        TestDialog dialog;
        EXPECT_FALSE(dialog.Invoke());
        // Without any queued actions the dialog still opens and gets a cancel request, so its
        // observers see a complete run.
        EXPECT_EQ(dialog.log, (std::vector<std::string>{"opened", "close cancelled"}));
    }
    auto events = Events("dialog");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_NE(events[0].text.find("no answer given: cancelled by default"), std::string::npos);
    EXPECT_TRUE(Events("error").empty());

    TheHost().answers.strict = true;
    TestDialog strict;
    EXPECT_FALSE(strict.Invoke());
    // The transcript was not cleared in between, so this single error belongs to the strict run.
    EXPECT_EQ(Events("error").size(), 1u);
    EXPECT_EQ(TheHost().answers.unansweredCount, 2);
}

TEST_F(DgDialog, ActionsTheDialogCannotTakeAreErrorsAndSkipped) {
    // The list has three rows and there is no button 9, so the first two actions fail. The dialog
    // carries on with the rest, selects row 1 and is accepted.
    TheHost().answers.QueueDialog({Select(4), Action{Kind::Click, 9}, Select(1), Ok});
    TestDialog dialog;
    EXPECT_TRUE(dialog.Invoke());
    EXPECT_EQ(dialog.chosen, GS::UniString("T1"));
    auto errors = Events("error");
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].text, "dialog 200: select row 4: list 4 has no row 4 (it has 3)");
    EXPECT_EQ(errors[1].text, "dialog 200: click 9: the dialog has no button 9");
}

TEST_F(DgDialog, AMissingResourceGivesIdZeroAndInvokeTakesNoAnswer) {
    // Queued before the broken dialog is made, to show that a failed Invoke does not use up an
    // answer meant for a real one.
    TheHost().answers.QueueDialog({Ok});
    DG::ModalDialog missing(Headless::OwnResModule, 999, Headless::OwnResModule);
    EXPECT_EQ(missing.GetId(), 0);
    EXPECT_FALSE(missing.Invoke());
    DG::ModalDialog palette(Headless::OwnResModule, 100, Headless::OwnResModule); // a palette's resource
    // A resource of the wrong kind is treated like a missing one: the id is 0.
    EXPECT_EQ(palette.GetId(), 0);
    std::vector<Action> left;
    EXPECT_TRUE(TheHost().answers.NextDialog(&left)); // still queued for the next dialog
    EXPECT_TRUE(Events("dialog").empty());
}

} // namespace
