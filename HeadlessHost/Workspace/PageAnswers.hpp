// PageAnswers.hpp - alerts and dialogs answered in the open pages: the host thread asks and waits.
#pragma once

#include "EventHub.hpp"
#include "UiAnswers.hpp"

#include "Json.hpp"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Headless {

class PageAnswers : public LiveAnswerer {
public:
    PageAnswers(EventHub& hub, std::chrono::milliseconds timeout) : hub(hub), timeout(timeout) {}

    // Host thread: pushes the question to the pages and waits for the first answer. No page open, every
    // page closed while waiting, the timeout or Stop: false, and the pages are told the default was taken.
    bool AnswerAlert(const AlertQuestion& question, short* button) override;
    bool AnswerDialog(const DialogQuestion& question, std::vector<DialogAction>* actions) override;

    // Any thread: a page's answer, {"question": id, "button": n} or {"question": id, "actions": [{"kind":
    // "select", "item": i, "row": r} | {"kind": "click", "item": i} | {"kind": "resize", "dh": h, "dv": v} |
    // {"kind": "ok"} | {"kind": "cancel"}]}. Empty when taken, else why not (nothing is then changed).
    std::string Give(const Json& answer);

    // Host thread: the script lines of the answers given since the last call, in the order given.
    std::vector<std::string> TakeAnswerLines();
    // The question waiting now (null when none), for a page that connects while it waits.
    Json Pending() const;
    // The last notices (default answers taken), newest last.
    std::vector<std::string> Notices() const;

    void SubscribersChanged(); // a page came or went: a waiting question checks whether any is left
    // Run on the host thread, often, while a question waits (the reads that pages send meanwhile).
    std::function<void()> whileWaiting;
    void Stop(); // a waiting question takes its default now, and so does every later one

private:
    struct Given {
        short button = 0;
        std::vector<DialogAction> actions;
        std::string line; // the answer as a script line
    };
    // Publishes question (its "id" set here) and waits; the answer, or none with *reason.
    std::optional<Given> Ask(Json question, std::string* reason);
    void Notice(const std::string& text);

    EventHub& hub;
    std::chrono::milliseconds timeout;
    mutable std::mutex mutex;
    std::condition_variable changed;
    long long lastQuestion = 0;
    Json pending; // null when nothing waits
    std::optional<Given> given;
    bool stopped = false;
    std::vector<std::string> notices;
    std::vector<std::string> answerLines; // host thread only
};

} // namespace Headless
