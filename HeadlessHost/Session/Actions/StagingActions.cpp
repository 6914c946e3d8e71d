// StagingActions.cpp - notify and fault: what a test stages by hand, a notification or a failing host call.
#include "Actions.hpp"

#include "ElementQueries.hpp"
#include "Host.hpp"
#include "SessionRunner.hpp"
#include "UserActions.hpp"

#include <cstdio>

namespace Headless {

namespace {

struct NotifyArgs {
    long long id = 0;
    std::vector<std::string> refs;
};

bool ParseNotify(ArgReader& a, NotifyArgs& args) {
    return a.Int("a notification number", &args.id) && a.Refs(&args.refs) && a.End();
}

bool RunNotify(ActionContext& c, const NotifyArgs& args) {
    std::vector<API_Guid> guids;
    if (!ResolveElementList(c.host.model(), args.refs, true, &guids, &c.problem)) return false;
    NotifyByHand(static_cast<API_NotifyElementID>(args.id), guids);
    return true;
}

bool ParseFault(ArgReader& a, PendingFault& fault) {
    long long first = 0, second = 0;
    if (!a.Any("a host function name", &fault.function) || !a.Int("a code, or which call and a code", &first))
        return false;
    fault.code = static_cast<GSErrCode>(first);
    if (!a.AtEnd() && IsInt(a.Peek())) {
        a.Int("a code", &second);
        fault.nth = static_cast<int>(first);
        fault.code = static_cast<GSErrCode>(second);
    }
    fault.persistent = a.TakeWord("always");
    return a.End();
}

std::string Hex(GSErrCode code) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(code));
    return text;
}

bool RunFault(ActionContext& c, const PendingFault& fault) {
    c.session.ArmForNextAction(fault);
    c.host.transcript.Emit("info",
                           "the next action makes call " + std::to_string(fault.nth) + " of " +
                               fault.function + " answer " + Hex(fault.code) +
                               (fault.persistent ? ", and every call after it" : ""),
                           {{"function", fault.function}, {"nth", fault.nth}, {"code", fault.code}});
    return true;
}

} // namespace

ActionHandlers NotifyAction() {
    return Handlers(ParseNotify, RunNotify);
}
ActionHandlers FaultAction() {
    return Handlers(ParseFault, RunFault);
}

} // namespace Headless
