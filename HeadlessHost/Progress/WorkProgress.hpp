// WorkProgress.hpp - long work (an import, a render, an export) telling how far it is, and asked to stop.
//
// The work reports its steps; whoever shows progress (a bar on the terminal, the workspace's events)
// listens. A stop asked for (the workspace's Cancel) is seen at the next step: the work then gives up
// before it changes or writes anything.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace Headless::Progress {

struct Report {
    std::string work;  // "import", "render", "export"
    std::string stage; // what it does now: "reading", "references", "spaces", "plans", ...
    std::uint64_t done = 0, total = 0;
    std::string unit; // "bytes", "instances", "spaces", "stories"
    double elapsed_s = 0;
    double left_s = -1; // the time left, estimated from the stage so far; -1 while unknown
    bool finished = false;
    bool stopped = false; // finished because a stop was asked for
};

class Listener {
public:
    virtual ~Listener() = default;
    virtual void Update(const Report& report) = 0;
};

// The one listener of the process (nullptr: nobody listens); set while nothing works.
void SetListener(Listener* listener);

// A stop asked for from another thread; the work that sees it clears it.
void RequestStop();
bool StopRequested();

// One piece of work, from its construction to its end (its destruction reports it finished).
class Work {
public:
    explicit Work(std::string work);
    ~Work();
    Work(const Work&) = delete;
    Work& operator=(const Work&) = delete;

    // A stage of total units begins.
    void Stage(const std::string& stage, std::uint64_t total, const std::string& unit);
    // done units of the stage; false when a stop was asked for (the work gives up). Cheap: the listener
    // hears of it a few times a second.
    [[nodiscard]] bool Step(std::uint64_t done);
    bool Stopped() const { return stopped; }

private:
    Report report;
    std::chrono::steady_clock::time_point begun, stageBegun, lastTold;
    bool stopped = false;
    void Tell(bool always);
};

} // namespace Headless::Progress
