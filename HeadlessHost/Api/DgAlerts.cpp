// DgAlerts.cpp - DG alerts: shown in the transcript with their texts and answered from the script's queue.
#include "DG.hpp"
#include "Host.hpp"
#include "TextFormat.hpp"

namespace {

// The common form in which resource alerts and the toolkit's own alerts reach Answer. Button
// numbers count from 1, so button n has its label at buttons[n - 1].
struct ShownAlert {
    short queueId = 0; // the resource id, 0 for the toolkit's own alerts
    std::string kind;  // "alert", "error", "information"
    std::u16string largeText;
    std::u16string smallText;
    std::vector<std::u16string> buttons;
    // Kept for the transcript only: the texts already have them filled in. Toolkit alerts leave
    // this empty.
    std::vector<std::u16string> params;
};

// ^1 .. ^4 stand for the parameters; any other caret stays as it is.
std::u16string Substitute(const std::u16string& text, const std::vector<std::u16string>& params) {
    // Builds the result in a single pass, so a caret inside a parameter's value is not expanded
    // again. With the parameters "A" and "B", "^2 of ^1" becomes "B of A".
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'^' && i + 1 < text.size() && text[i + 1] >= u'1' && text[i + 1] <= u'4') {
            std::size_t k = static_cast<std::size_t>(text[i + 1] - u'1');
            // A marker without a parameter behind it vanishes from the text instead of staying
            // visible.
            if (k < params.size()) out += params[k];
            ++i;
            continue;
        }
        out.push_back(text[i]);
    }
    return out;
}

// The third identical unanswered alert of one user action takes its last button, which ends the loop of
// an add-on that asks again until the user gives in.
constexpr int MaxRepeatedDefaults = 3;

// Settles which button was pressed and records the alert. The script's queue is asked first, then
// the live source if there is one, and only then does the default apply.
short Answer(const ShownAlert& alert) {
    Headless::Host& host = Headless::Host::Get();
    host.toolkit.Flush(); // what the palettes show comes before the alert that covers them

    short button = 1;
    bool byDefault = !host.answers.NextAlert(alert.queueId, &button);
    if (byDefault && host.answers.live != nullptr) {
        Headless::AlertQuestion question{alert.queueId,
                                         alert.kind,
                                         Headless::ToUtf8(alert.largeText),
                                         Headless::ToUtf8(alert.smallText),
                                         {}};
        for (const std::u16string& label : alert.buttons)
            question.buttons.push_back(Headless::ToUtf8(label));
        byDefault = !host.answers.live->AnswerAlert(question, &button);
    }
    const std::string name =
        alert.queueId == 0 ? alert.kind + " alert" : "alert " + std::to_string(alert.queueId);
    bool loopBroken = false;
    if (byDefault) {
        // Set again so that nothing a declining source may have left in it counts as an answer.
        button = 1;
        ++host.answers.unansweredCount;
        Headless::UiAnswers::Repeat& repeat = host.answers.repeat;
        const std::u16string texts = alert.largeText + u'\n' + alert.smallText;
        // An alert counts as the same only if both its id and its texts match. All toolkit alerts
        // share id 0, so there the texts alone tell them apart. Three equal alerts in a row count
        // 1, 2, 3, and the third reaches the limit; a different one starts again at 1.
        repeat.count = repeat.alertId == alert.queueId && repeat.text == texts ? repeat.count + 1 : 1;
        repeat.alertId = alert.queueId;
        repeat.text = texts;
        // With a single button, the last button is also the default, so there is no other way out
        // to take. On a two-button alert the third repeat answers 2, and the count then starts
        // afresh.
        if (repeat.count >= MaxRepeatedDefaults && alert.buttons.size() > 1) {
            button = static_cast<short>(alert.buttons.size());
            loopBroken = true;
            host.answers.ForgetRepeats();
            host.transcript.Emit("info",
                                 name + " came " + std::to_string(MaxRepeatedDefaults) +
                                     " times in a row without an answer: its last button ends the loop",
                                 {{"id", alert.queueId}, {"button", button}});
        }
    } else {
        // A real answer interrupts the run, so only unanswered alerts in direct succession add up.
        host.answers.ForgetRepeats();
    }
    // Applies to given answers and defaults alike. An alert without any buttons ends up here too,
    // since 1 is already more than 0.
    bool unknownButton = button < 1 || static_cast<std::size_t>(button) > alert.buttons.size();
    if (unknownButton) {
        host.transcript.Emit(
            "error", name + " has no button " + std::to_string(button) + ": button 1 is taken instead",
            {{"id", alert.queueId}, {"button", button}});
        button = 1;
    }

    Headless::Json buttons = Headless::Json::array();
    std::string buttonText;
    for (const std::u16string& label : alert.buttons) {
        buttons.push_back(Headless::ToUtf8(label));
        buttonText += " [" + Headless::ToUtf8(label) + "]";
    }
    Headless::Json params = Headless::Json::array();
    for (const std::u16string& p : alert.params)
        params.push_back(Headless::ToUtf8(p));

    std::string large = Headless::ToUtf8(alert.largeText);
    std::string small = Headless::ToUtf8(alert.smallText);
    std::string text = name + ": \"" + large + "\"";
    if (!small.empty()) text += " \"" + small + "\"";
    text += buttonText + " -> " + std::to_string(button);
    // The range check above makes this index valid for any alert with buttons; the guard covers
    // the one without.
    if (!alert.buttons.empty())
        text += " (" + Headless::ToUtf8(alert.buttons[static_cast<std::size_t>(button) - 1]) + ")";
    if (byDefault && !loopBroken) text += ", no answer given: button 1 by default";
    if (loopBroken) text += ", no answer given: the last button, to end a repeating alert";
    host.transcript.Emit("alert", text,
                         {{"id", alert.queueId},
                          {"kind", alert.kind},
                          {"texts", {large, small}},
                          {"params", params},
                          {"buttons", buttons},
                          {"answer", button},
                          {"default", byDefault}});
    // The default flag stays set when a loop was broken, so strict mode reports that alert as
    // unanswered as well.
    if (byDefault && host.answers.strict)
        host.transcript.Emit("error", name + " was not answered (strict mode)",
                             {{"id", alert.queueId}, {"kind", "alert"}});
    return button;
}

// Leaves the queue id at 0, which marks the alert as one of the toolkit's own and makes Answer
// name it by its kind.
ShownAlert ToolkitAlert(const char* kind, const GS::UniString& largeText, const GS::UniString& smallText,
                        const GS::UniString& button1, const GS::UniString& button2,
                        const GS::UniString& button3) {
    ShownAlert alert;
    alert.kind = kind;
    alert.largeText = largeText.ToStd();
    alert.smallText = smallText.ToStd();
    // Buttons 2 and 3 are there only when they have a label; button 1 always is.
    alert.buttons.push_back(button1.ToStd());
    if (!button2.IsEmpty()) alert.buttons.push_back(button2.ToStd());
    if (!button3.IsEmpty()) alert.buttons.push_back(button3.ToStd());
    return alert;
}

} // namespace

namespace DG {

// Shows an alert from the add-on's resources. Real buttons count from 1, so the 0 returned for an
// unknown alert cannot be mistaken for a press.
short Alert(GSResModule resModule, short resId, const GS::UniString& param1, const GS::UniString& param2,
            const GS::UniString& param3, const GS::UniString& param4) {
    Headless::Host& host = Headless::Host::Get();
    const auto& alerts = host.resources.alerts;
    auto it = alerts.find(resId);
    if (resModule != Headless::OwnResModule || it == alerts.end()) {
        // Nothing can be shown, so no button was pressed.
        host.transcript.Emit("error", "alert " + std::to_string(resId) + " is not in the add-on's resources",
                             {{"id", resId}});
        return 0;
    }
    ShownAlert alert;
    alert.queueId = resId;
    alert.kind = "alert";
    // Must be filled before the texts are substituted. There are always four entries, so a marker
    // whose parameter is empty simply disappears.
    alert.params = {param1.ToStd(), param2.ToStd(), param3.ToStd(), param4.ToStd()};
    alert.largeText = Substitute(it->second.largeText, alert.params);
    alert.smallText = Substitute(it->second.smallText, alert.params);
    alert.buttons = it->second.buttons;
    return Answer(alert);
}

// Differs from InformationAlert only in the kind it records. Both ask the queue with id 0, so the
// queue is not told which of the two is asking.
short ErrorAlert(const GS::UniString& largeText, const GS::UniString& smallText, const GS::UniString& button1,
                 const GS::UniString& button2, const GS::UniString& button3) {
    return Answer(ToolkitAlert("error", largeText, smallText, button1, button2, button3));
}

short InformationAlert(const GS::UniString& largeText, const GS::UniString& smallText,
                       const GS::UniString& button1, const GS::UniString& button2,
                       const GS::UniString& button3) {
    return Answer(ToolkitAlert("information", largeText, smallText, button1, button2, button3));
}

} // namespace DG
