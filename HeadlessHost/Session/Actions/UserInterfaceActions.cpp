// UserInterfaceActions.cpp - menu, answer and palette: the user at the add-on's menus, alerts, dialogs and
// palette.
#include "Actions.hpp"

#include "Host.hpp"
#include "HostServices.hpp"

#include <cstdint>

namespace Headless {

namespace {

// Plays the user's part at menus, alerts, dialogs and the palette. A menu command runs at once and
// a palette action goes straight to the palette, whereas an answer is only queued in the host, so
// it has to be given before the action that brings up the alert or dialog. Numbers are read as
// long long and narrowed to the types the host calls take.
struct MenuArgs {
    short id = 0;
};

// MenuCommandId answers 0 for a text that is no command, which is how the check refuses it. A
// quoted word is refused even if its text names one.
bool ParseMenu(ArgReader& a, MenuArgs& args) {
    const Token* t = nullptr;
    if (!a.Need(
            "a menu command id (32501 to 32508) or name",
            [](const Token& token) { return !token.Quoted() && MenuCommandId(token.text) != 0; }, &t))
        return false;
    args.id = MenuCommandId(t->text);
    return a.End();
}

bool RunMenu(ActionContext&, const MenuArgs& args) {
    RunMenuCommand(args.id);
    return true;
}

struct AnswerArgs {
    bool alert = false;
    short alertId = 0, button = 0;
    std::vector<DialogAction> steps; // a dialog's
};

// Reads steps until the line ends, so one answer can hold a whole dialog session, such as "select
// 3 click 7 ok" with three steps in that order. At least one step is required.
bool ParseDialogActions(ArgReader& a, std::vector<DialogAction>* steps) {
    if (a.AtEnd()) return a.Fail("expected dialog actions (select, resize, click, ok, cancel)");
    while (!a.AtEnd()) {
        const Token& t = *a.Next();
        DialogAction step;
        long long first = 0, second = 0;
        if (IsWord(t, "select")) {
            step.kind = DialogAction::Kind::SelectRow;
            if (!a.Int("a row number", &first)) return false;
            step.row = static_cast<short>(first);
            // One number is a row and two are an item and its row. "select 3 ok" picks row 3 and
            // leaves the item at its default; "select 5 2" picks row 2 of item 5, so the first
            // number has to be reassigned.
            if (!a.AtEnd() && IsInt(a.Peek())) { // select ITEM ROW
                a.Int("a row number", &second);
                step.item = static_cast<short>(first);
                step.row = static_cast<short>(second);
            }
        } else if (IsWord(t, "resize")) {
            step.kind = DialogAction::Kind::Resize;
            if (!a.Int("dh", &first) || !a.Int("dv", &second)) return false;
            step.dh = static_cast<short>(first);
            step.dv = static_cast<short>(second);
        } else if (IsWord(t, "click")) {
            step.kind = DialogAction::Kind::Click;
            if (!a.Int("an item id", &first)) return false;
            step.item = static_cast<short>(first);
        } else if (IsWord(t, "ok") || IsWord(t, "cancel")) {
            step.kind = IsWord(t, "ok") ? DialogAction::Kind::Ok : DialogAction::Kind::Cancel;
        } else {
            return a.Fail("unknown dialog action \"" + t.text + "\" (select, resize, click, ok, cancel)");
        }
        steps->push_back(step);
    }
    return true;
}

bool ParseAnswer(ArgReader& a, AnswerArgs& args) {
    if (a.AtEnd()) return a.Fail("expected \"alert\" or \"dialog\"");
    const Token& t = *a.Next();
    if (IsWord(t, "alert")) {
        args.alert = true;
        long long id = 0, button = 0;
        if (!a.Int("an alert id (0 for the toolkit's own alerts)", &id) || !a.Int("a button number", &button))
            return false;
        args.alertId = static_cast<short>(id);
        args.button = static_cast<short>(button);
        return a.End();
    }
    // ParseDialogActions reads to the end of the line or fails, so End is not called here as it is
    // for an alert.
    if (IsWord(t, "dialog")) return ParseDialogActions(a, &args.steps);
    return a.Fail("expected \"alert\" or \"dialog\", not \"" + t.text + "\"");
}

bool RunAnswer(ActionContext& c, const AnswerArgs& args) {
    if (args.alert)
        c.host.answers.QueueAlert(args.alertId, args.button);
    else
        c.host.answers.QueueDialog(args.steps);
    return true;
}

// The meaning of the two numbers depends on the word: item for click, item and row for select, dh
// and dv for resize, message number and reference id for message.
struct PaletteArgs {
    std::string what; // click, select, resize, close, message
    long long first = 0, second = 0;
    bool to = false; // message: to another reference id (second) than the palette's own
};

bool ParsePalette(ArgReader& a, PaletteArgs& args) {
    const char* expected = "expected click, select, resize, close or message";
    if (a.AtEnd()) return a.Fail(expected);
    const Token& t = *a.Next();
    // A quoted word becomes an empty text that matches none of the keywords, yet the message at
    // the end still shows what was written.
    args.what = t.Quoted() ? std::string() : t.text;
    if (args.what == "click") return a.Int("an item id", &args.first) && a.End();
    if (args.what == "select")
        return a.Int("a list item id", &args.first) && a.Int("a row number", &args.second) && a.End();
    if (args.what == "resize") return a.Int("dh", &args.first) && a.Int("dv", &args.second) && a.End();
    if (args.what == "close") return a.End();
    if (args.what == "message") {
        if (!a.Int("a palette message number", &args.first)) return false;
        // The range is checked while the number is still a long long, because RunPalette casts it
        // to a 32-bit type and a larger value would turn into another message.
        if (args.first < INT32_MIN || args.first > INT32_MAX)
            return a.Fail("a palette message is a 32-bit number");
        if (a.TakeWord("to")) {
            args.to = true;
            if (!a.Int("a reference id", &args.second)) return false;
            if (args.second < INT32_MIN || args.second > INT32_MAX)
                return a.Fail("a reference id is a 32-bit number");
        }
        return a.End();
    }
    return a.Fail(std::string(expected) + ", not \"" + t.text + "\"");
}

// Returns the first registered palette that the toolkit has a panel for. The two texts tell a
// missing registration from a palette that is registered but has no panel yet.
const PanelState* ThePalette(Host& host, std::string* problem) {
    for (const PaletteRegistration& registration : host.registry.palettes)
        if (const PanelState* panel = host.toolkit.FindPalette(registration.guid)) return panel;
    *problem = host.registry.palettes.empty() ? "no palette is registered" : "the palette is not built yet";
    return nullptr;
}

bool RunPalette(ActionContext& c, const PaletteArgs& args) {
    Host& host = c.host;
    // A message needs only a registered palette, not a built panel, so this case comes before the
    // call of ThePalette.
    if (args.what == "message") {
        if (host.registry.palettes.empty()) return c.Fail("no palette is registered");
        bool visible = false;
        // For the visibility question the parameter carries the address of the local flag, and the
        // palette's answer is read from that flag after the call. Other messages get 0.
        GS::IntPtr param =
            args.first == APIPalMsg_IsPaletteVisible ? reinterpret_cast<GS::IntPtr>(&visible) : 0;
        const auto refId = static_cast<Int32>(args.second);
        // A null pointer means the palette's own reference id. Passing the address only when "to"
        // was given keeps an explicit id of 0 apart from none.
        SendPaletteMessage(static_cast<API_PaletteMessageID>(args.first), param, args.to ? &refId : nullptr);
        if (args.first == APIPalMsg_IsPaletteVisible)
            host.transcript.Emit("info",
                                 std::string("the palette answers: ") + (visible ? "visible" : "hidden"),
                                 {{"visible", visible}});
        return true;
    }
    const PanelState* panel = ThePalette(host, &c.problem);
    if (panel == nullptr) return false;
    short id = panel->id;
    auto first = static_cast<short>(args.first), second = static_cast<short>(args.second);
    if (args.what == "click") return host.toolkit.ClickButton(id, first, &c.problem);
    if (args.what == "select") return host.toolkit.SelectRow(id, first, second, &c.problem);
    if (args.what == "resize") return host.toolkit.Resize(id, first, second, &c.problem);
    // ParsePalette lets no other word through, so what is left here is close.
    return host.toolkit.CloseBox(id, &c.problem);
}

} // namespace

ActionHandlers MenuAction() {
    return Handlers(ParseMenu, RunMenu);
}
ActionHandlers AnswerAction() {
    return Handlers(ParseAnswer, RunAnswer);
}
ActionHandlers PaletteAction() {
    return Handlers(ParsePalette, RunPalette);
}

} // namespace Headless
