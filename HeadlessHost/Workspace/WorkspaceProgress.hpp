// WorkspaceProgress.hpp - long work's progress as events to every open page ("progress"), for its bar.
#pragma once

#include "EventHub.hpp"
#include "WorkProgress.hpp"

namespace Headless {

// While it lives, it is the process's progress listener: each report becomes one "progress" event,
// {"work","stage","done","total","unit","elapsed_s","left_s","finished","stopped"}.
class WorkspaceProgress : public Progress::Listener {
public:
    explicit WorkspaceProgress(EventHub& hub);
    ~WorkspaceProgress() override;
    void Update(const Progress::Report& report) override;

private:
    EventHub& hub;
};

} // namespace Headless
