// UiAnswers.hpp - the script's answers to alerts and dialogs, used first in, first out.
#pragma once

#include "GSRoot.hpp"

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace Headless {

struct DialogAction {
    enum class Kind { SelectRow = 1, Resize = 2, Ok = 3, Cancel = 4, Click = 5 };
    Kind kind = Kind::Ok;
    short item = 0; // SelectRow: list item id (0: the first list); Click: item id
    short row = 0;  // SelectRow: row from 1
    short dh = 0, dv = 0;
};

// What an alert shows, for a user who answers it live (the texts in UTF-8, parameters substituted).
struct AlertQuestion {
    short alertId = 0; // the resource id, 0 for the toolkit's own alerts
    std::string kind;  // "alert", "error", "information"
    std::string largeText;
    std::string smallText;
    std::vector<std::string> buttons;
};

// A modal dialog that is open and waits: the toolkit's state of panelId describes its items.
struct DialogQuestion {
    short resId = 0;
    short panelId = 0;
    std::string title;
};

// Someone who answers alerts and dialogs as they come, when the script has queued no answer (a person at a
// page). Called on the host's thread, which waits for the answer.
class LiveAnswerer {
public:
    virtual ~LiveAnswerer() = default;
    // true and *button (from 1) when an answer came; false: nobody answered, the default is taken.
    virtual bool AnswerAlert(const AlertQuestion& question, short* button) = 0;
    // true and the actions the user took; false: nobody answered, the dialog is cancelled.
    virtual bool AnswerDialog(const DialogQuestion& question, std::vector<DialogAction>* actions) = 0;
};

class UiAnswers {
public:
    // Alerts are keyed by resource id; the toolkit's own alerts (ErrorAlert, InformationAlert) by 0.
    void QueueAlert(short alertId, short button) { alerts[alertId].push_back(button); }
    void QueueDialog(std::vector<DialogAction> actions) { dialogs.push_back(std::move(actions)); }
    // The next answer, if any was queued.
    bool NextAlert(short alertId, short* button);
    bool NextDialog(std::vector<DialogAction>* actions);
    void Clear() {
        alerts.clear();
        dialogs.clear();
    }
    bool strict = false;          // an unanswered alert or dialog is an error
    LiveAnswerer* live = nullptr; // asked when nothing is queued; not owned
    int unansweredCount = 0;      // how many took the default

    // Unanswered repeats of one alert within one user action: an add-on that asks again until the user
    // gives in (a reservation that another member blocks) must not ask an unanswered script for ever.
    struct Repeat {
        short alertId = -1;
        std::u16string text;
        int count = 0;
    };
    Repeat repeat;
    void ForgetRepeats() { repeat = Repeat(); }

private:
    std::map<short, std::deque<short>> alerts;
    std::deque<std::vector<DialogAction>> dialogs;
};

} // namespace Headless
