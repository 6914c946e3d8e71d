// PageAnswers.cpp - alerts and dialogs answered in the open pages.
#include "PageAnswers.hpp"

#include "Host.hpp"
#include "WorkspaceState.hpp"

#include <algorithm>
#include <limits>

namespace Headless {

namespace {

// Puts an alert or dialog of the host to the open pages and blocks the host thread until one of
// them replies. AnswerAlert and AnswerDialog build the question, Ask publishes it and waits, and
// Give, called from another thread, checks a reply against the pending question, stores it and
// wakes Ask. The pending question, the reply and the stop flag are shared under one mutex. An
// answered question leaves a script line for TakeAnswerLines to collect; an unanswered one leaves
// a notice, and the caller gets false.
constexpr std::size_t MaxDialogActions = 32;
constexpr std::size_t KeptNotices = 20;

// On failure *out keeps its value. The contains test must come first, because reading a missing
// key from a const Json is undefined.
bool ShortField(const Json& object, const char* key, short low, short* out) {
    if (!object.contains(key) || !object[key].is_number_integer()) return false;
    const long long v = object[key].get<long long>();
    // The range is tested at full width: 40000 is refused here, where a cast made first would wrap
    // it to -25536.
    if (v < low || v > std::numeric_limits<short>::max()) return false;
    *out = static_cast<short>(v);
    return true;
}

// The dialog actions of a page's answer and their script form; false and *problem when malformed.
bool ReadDialogActions(const Json& list, std::vector<DialogAction>* actions, std::string* line,
                       std::string* problem) {
    if (!list.is_array() || list.empty() || list.size() > MaxDialogActions) {
        *problem =
            "\"actions\" must be a list of 1 to " + std::to_string(MaxDialogActions) + " dialog actions";
        return false;
    }
    *line = "answer dialog";
    // Each action adds its words to *line as it is accepted: a select with item 5 and row 2, then
    // an ok, gives "answer dialog select 5 2 ok".
    for (std::size_t k = 0; k < list.size(); ++k) {
        const Json& a = list[k];
        const std::string at = "action " + std::to_string(k + 1) + ": ";
        if (!a.is_object() || !a.contains("kind") || !a["kind"].is_string()) {
            *problem = at + "an object with a \"kind\" is expected";
            return false;
        }
        const std::string kind = a["kind"].get<std::string>();
        DialogAction action;
        if (kind == "select") {
            action.kind = DialogAction::Kind::SelectRow;
            // The item is optional here. An item of 0 is left out of the script line, so item 0
            // with row 2 gives " select 2".
            if (a.contains("item") && !ShortField(a, "item", 0, &action.item)) {
                *problem = at + "\"item\" must be a list item id";
                return false;
            }
            if (!ShortField(a, "row", 1, &action.row)) {
                *problem = at + "\"row\" must be a row number from 1";
                return false;
            }
            *line += " select " + (action.item == 0 ? std::string() : std::to_string(action.item) + " ") +
                     std::to_string(action.row);
        } else if (kind == "click") {
            action.kind = DialogAction::Kind::Click;
            if (!ShortField(a, "item", 1, &action.item)) {
                *problem = at + "\"item\" must be a button's item id";
                return false;
            }
            *line += " click " + std::to_string(action.item);
        } else if (kind == "resize") {
            action.kind = DialogAction::Kind::Resize;
            // The changes in size may be negative, so the whole range of short is allowed, down to
            // -32768.
            const short low = std::numeric_limits<short>::min();
            if (!ShortField(a, "dh", low, &action.dh) || !ShortField(a, "dv", low, &action.dv)) {
                *problem = at + "\"dh\" and \"dv\" must be whole numbers of pixels";
                return false;
            }
            *line += " resize " + std::to_string(action.dh) + " " + std::to_string(action.dv);
        } else if (kind == "ok" || kind == "cancel") {
            action.kind = kind == "ok" ? DialogAction::Kind::Ok : DialogAction::Kind::Cancel;
            *line += " " + kind;
        } else {
            *problem = at + "unknown kind \"" + kind + "\" (select, click, resize, ok, cancel)";
            return false;
        }
        // A later malformed action leaves the earlier ones in *actions, so the caller must discard
        // the list when this returns false, as Give does.
        actions->push_back(action);
    }
    return true;
}

} // namespace

std::optional<PageAnswers::Given> PageAnswers::Ask(Json question, std::string* reason) {
    std::unique_lock<std::mutex> lock(mutex);
    if (stopped) {
        *reason = "the workspace is closing";
        return std::nullopt;
    }
    // Without a page nobody could reply, so the default is taken at once instead of after the full
    // timeout.
    if (hub.Subscribers() == 0) {
        *reason = "no page is open";
        return std::nullopt;
    }
    // Every question gets a new number, so that a late reply to an earlier one is told apart in
    // Give.
    question["id"] = ++lastQuestion;
    pending = question;
    given.reset();
    // Published while the lock is held: a quick reply waits in Give until the wait below releases
    // it, and finds pending already set. Broken UTF-8 in the texts is replaced, since dump would
    // otherwise throw.
    hub.Publish("ask", question.dump(-1, ' ', false, Json::error_handler_t::replace));
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const auto ends = [&] { return given.has_value() || stopped || hub.Subscribers() == 0; };
    bool ended = false;
    // The end conditions are tested before the clock, so a reply that is there when the deadline
    // passes still counts.
    while (!(ended = ends()) && std::chrono::steady_clock::now() < deadline) {
        if (whileWaiting) {
            // The lock is released for the callback, so that Give, Pending and Stop can go on
            // meanwhile. A reply that arrives then is seen by the next loop test.
            lock.unlock();
            whileWaiting();
            lock.lock();
        }
        // Sleeps 20 ms at most, even with no notification, so that whileWaiting gets its turn
        // again; the last sleep is cut at the deadline.
        const auto soon = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
        changed.wait_until(lock, std::min(deadline, soon), ends);
    }
    pending = nullptr;
    std::optional<Given> answer = std::move(given);
    // Moving from an optional leaves it engaged, so it must be emptied explicitly.
    given.reset();
    if (!answer) {
        *reason = !ended    ? "no answer within " + std::to_string(timeout.count() / 1000) + " s"
                  : stopped ? "the workspace is closing"
                            : "the page was closed";
    }
    // Tells all pages that the question is over, so that those that did not reply can drop it too;
    // "default" is true when no reply came.
    hub.Publish("answered", Json{{"question", lastQuestion}, {"default", !answer}}.dump());
    return answer;
}

bool PageAnswers::AnswerAlert(const AlertQuestion& question, short* button) {
    Json buttons = question.buttons;
    const std::string name =
        question.alertId == 0 ? question.kind + " alert" : "alert " + std::to_string(question.alertId);
    std::string reason;
    std::optional<Given> answer = Ask({{"type", "alert"},
                                       {"alertId", question.alertId},
                                       {"kind", question.kind},
                                       {"largeText", question.largeText},
                                       {"smallText", question.smallText},
                                       {"buttons", buttons}},
                                      &reason);
    if (!answer) {
        // The notice names button 1 with its text when the alert has buttons. *button is left
        // untouched, and false tells the caller to take the default.
        const std::string first = question.buttons.empty() ? "" : " (" + question.buttons.front() + ")";
        Notice(name + " \"" + question.largeText + "\": " + reason + ": button 1" + first + " by default");
        return false;
    }
    *button = answer->button;
    answerLines.push_back("answer alert " + std::to_string(question.alertId) + " " +
                          std::to_string(answer->button));
    return true;
}

bool PageAnswers::AnswerDialog(const DialogQuestion& question, std::vector<DialogAction>* actions) {
    Json panel;
    // When the toolkit does not find the panel, the question goes out with a null "panel".
    if (const PanelState* state = Host::Get().toolkit.Find(question.panelId))
        panel = Host::Get().toolkit.Describe(*state);
    std::string reason;
    std::optional<Given> answer =
        Ask({{"type", "dialog"}, {"resId", question.resId}, {"title", question.title}, {"panel", panel}},
            &reason);
    if (!answer) {
        Notice("dialog " + std::to_string(question.resId) + " \"" + question.title + "\": " + reason +
               ": cancelled by default");
        return false;
    }
    *actions = answer->actions;
    answerLines.push_back(answer->line);
    return true;
}

std::string PageAnswers::Give(const Json& answer) {
    if (!answer.is_object() || !answer.contains("question") || !answer["question"].is_number_integer())
        return "an answer needs the \"question\" it answers";
    std::lock_guard<std::mutex> lock(mutex);
    // The null test comes first, because pending has an "id" only while a question waits.
    if (pending.is_null() || answer["question"].get<long long>() != pending["id"].get<long long>())
        return "question " + answer["question"].dump() + " is not waiting (answered already, or never asked)";
    // Ask may not have woken yet after the first reply; a second page's reply must not replace it.
    if (given) return "question " + answer["question"].dump() + " has been answered already";
    // The reply is built in a local and stored only once it is valid, so after a refused one the
    // question still waits and the page can try again.
    Given g;
    if (pending["type"] == "alert") {
        const long long count = static_cast<long long>(pending["buttons"].size());
        if (!answer.contains("button") || !answer["button"].is_number_integer() ||
            answer["button"].get<long long>() < 1 || answer["button"].get<long long>() > count)
            return "\"button\" must be a button of the alert, 1 to " + std::to_string(count);
        g.button = static_cast<short>(answer["button"].get<long long>());
    } else {
        std::string problem;
        if (!answer.contains("actions")) return "a dialog's answer needs its \"actions\"";
        if (!ReadDialogActions(answer["actions"], &g.actions, &g.line, &problem)) return problem;
    }
    given = std::move(g);
    changed.notify_all();
    return "";
}

std::vector<std::string> PageAnswers::TakeAnswerLines() {
    std::vector<std::string> lines;
    // The swap leaves the member empty, so each line is handed out once.
    lines.swap(answerLines);
    return lines;
}

Json PageAnswers::Pending() const {
    std::lock_guard<std::mutex> lock(mutex);
    // Null as soon as a reply is stored, even before Ask wakes and clears pending, so that a page
    // connecting then does not show a settled question.
    return given ? Json() : pending;
}

std::vector<std::string> PageAnswers::Notices() const {
    std::lock_guard<std::mutex> lock(mutex);
    return notices;
}

void PageAnswers::Notice(const std::string& text) {
    {
        // Takes the mutex itself, which is not recursive, so it may be called only after Ask has
        // returned. The block ends before the transcript and the hub are used.
        std::lock_guard<std::mutex> lock(mutex);
        notices.push_back(text);
        if (notices.size() > KeptNotices) notices.erase(notices.begin());
    }
    Host::Get().transcript.Emit("info", "workspace: " + text, {{"notice", text}});
    hub.Publish("notice", Json{{"text", text}}.dump(-1, ' ', false,
                                                              Json::error_handler_t::replace));
}

void PageAnswers::SubscribersChanged() {
    std::lock_guard<std::mutex> lock(mutex);
    // The woken wait counts the subscribers again. Holding the mutex keeps the signal from falling
    // between its test and its sleep.
    changed.notify_all();
}

void PageAnswers::Stop() {
    std::lock_guard<std::mutex> lock(mutex);
    stopped = true;
    changed.notify_all();
}

} // namespace Headless
