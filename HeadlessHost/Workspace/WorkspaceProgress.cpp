// WorkspaceProgress.cpp - progress reports published as the pages' "progress" events.
#include "WorkspaceProgress.hpp"

#include "Json.hpp"

namespace Headless {

WorkspaceProgress::WorkspaceProgress(EventHub& hub) : hub(hub) {
    // Registered only once the hub reference is bound, since a report may call Update from then
    // on; the hub must outlive this object.
    Progress::SetListener(this);
}

WorkspaceProgress::~WorkspaceProgress() {
    // Passes null rather than restoring an earlier listener, so two of these should not overlap in
    // lifetime.
    Progress::SetListener(nullptr);
}

void WorkspaceProgress::Update(const Progress::Report& report) {
    // dump() without an indent gives one line, with newlines in strings escaped; the event stream
    // writes it after a single "data: " prefix, where a raw line break would cut the event short.
    hub.Publish("progress", Json{{"work", report.work},
                                           {"stage", report.stage},
                                           {"done", report.done},
                                           {"total", report.total},
                                           {"unit", report.unit},
                                           {"elapsed_s", report.elapsed_s},
                                           {"left_s", report.left_s},
                                           {"finished", report.finished},
                                           {"stopped", report.stopped}}
                                .dump());
}

} // namespace Headless
