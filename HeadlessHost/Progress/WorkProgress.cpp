// WorkProgress.cpp - the process's progress listener, the stop flag, and the pace at which work is told.
#include "WorkProgress.hpp"

#include <atomic>

namespace Headless::Progress {

namespace {

Listener* listening = nullptr;
std::atomic<bool> stop{false};
constexpr auto Pace = std::chrono::milliseconds(100); // how often a listener hears at most

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

} // namespace

void SetListener(Listener* listener) {
    listening = listener;
}

void RequestStop() {
    stop = true;
}

bool StopRequested() {
    return stop.load();
}

Work::Work(std::string work) {
    report.work = std::move(work);
    begun = stageBegun = lastTold = std::chrono::steady_clock::now();
    stop = false; // a stop asked for before the work began is no stop of it
}

Work::~Work() {
    report.finished = true;
    report.stopped = stopped;
    if (!stopped) report.done = report.total;
    report.left_s = 0;
    Tell(true);
}

void Work::Stage(const std::string& stage, std::uint64_t total, const std::string& unit) {
    report.stage = stage;
    report.total = total;
    report.unit = unit;
    report.done = 0;
    report.left_s = -1;
    stageBegun = std::chrono::steady_clock::now();
    Tell(true);
}

bool Work::Step(std::uint64_t done) {
    report.done = done;
    if (stop.exchange(false)) stopped = true;
    Tell(false);
    return !stopped;
}

void Work::Tell(bool always) {
    if (listening == nullptr) return;
    const auto now = std::chrono::steady_clock::now();
    if (!always && now - lastTold < Pace) return;
    lastTold = now;
    report.elapsed_s = Seconds(now - begun);
    const double stageSoFar = Seconds(now - stageBegun);
    if (!report.finished && report.done > 0 && report.total >= report.done && stageSoFar > 0.05)
        report.left_s =
            stageSoFar * static_cast<double>(report.total - report.done) / static_cast<double>(report.done);
    listening->Update(report);
}

} // namespace Headless::Progress
