// AddOnActions.cpp - reload: the add-on taken out of the running host and started again.
#include "Actions.hpp"

#include "SessionRunner.hpp"

namespace Headless {

namespace {

struct ReloadArgs {};

bool ParseReload(ArgReader& a, ReloadArgs&) {
    return a.End();
}

bool RunReload(ActionContext& c, const ReloadArgs&) {
    return c.session.ReloadAddOn(&c.problem);
}

} // namespace

ActionHandlers ReloadAction() {
    return Handlers(ParseReload, RunReload);
}

} // namespace Headless
