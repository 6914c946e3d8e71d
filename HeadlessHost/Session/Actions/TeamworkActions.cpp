// TeamworkActions.cpp - hold, free and refuse-reservation: who holds elements in a shared project.
#include "Actions.hpp"

#include "ElementQueries.hpp"
#include "Host.hpp"

#include <algorithm>

namespace Headless {

namespace {

// Sets who holds elements in the team project and which reservations are to be refused. Hold and
// free share one argument struct and one run function, with an empty holder standing for free.
// References are resolved before anything is written, so an unknown element changes neither
// holders nor refusal lists.
struct HoldArgs {
    std::vector<std::string> refs;
    std::string holder; // empty: free
};

// The stop word keeps Refs from taking "by" as an element: "hold A B by me" gives the references A
// and B and the holder me.
bool ParseHold(ArgReader& a, HoldArgs& args) {
    return a.Refs(&args.refs, {"by"}) && a.Word("by") && a.Any("a team member", &args.holder) && a.End();
}

bool ParseFree(ArgReader& a, HoldArgs& args) {
    return a.Refs(&args.refs) && a.End();
}

bool RunHold(ActionContext& c, const HoldArgs& args) {
    Model& model = c.host.model();
    std::vector<API_Guid> guids;
    if (!ResolveElementList(model, args.refs, false, &guids, &c.problem)) return false;
    // "me" is replaced by the model's own member name first, so the check below and the stored
    // holder both use the real name. That name passes even if the member list lacks it, and so
    // does the empty holder of free.
    std::string holder = args.holder == "me" ? model.team.me : args.holder;
    const std::vector<std::string>& members = model.team.members;
    if (!holder.empty() && holder != model.team.me &&
        std::find(members.begin(), members.end(), holder) == members.end())
        return c.Fail("\"" + holder + "\" is not a team member");
    for (const API_Guid& g : guids)
        model.FindAlive(g)->holder = holder; // teamwork holders are not part of an undo step
    return true;
}

struct RefuseArgs {
    bool none = false; // refuse nothing any more
    bool once = false; // only the next request that asks for them
    std::vector<std::string> refs;
};

bool ParseRefuse(ArgReader& a, RefuseArgs& args) {
    if (a.TakeWord("none")) {
        args.none = true;
        return a.End();
    }
    if (!a.Refs(&args.refs, {"once"})) return false;
    args.once = a.TakeWord("once");
    return a.End();
}

bool RunRefuse(ActionContext& c, const RefuseArgs& args) {
    Model& model = c.host.model();
    if (args.none) {
        model.team.refuseReservation.clear();
        model.team.refuseNextReservation.clear();
        return true;
    }
    std::vector<API_Guid> guids;
    if (!ResolveElementList(model, args.refs, false, &guids, &c.problem)) return false;
    // New entries are added to those already there; only "none" empties the lists, and it empties
    // both.
    std::vector<API_Guid>& list = args.once ? model.team.refuseNextReservation : model.team.refuseReservation;
    list.insert(list.end(), guids.begin(), guids.end());
    return true;
}

} // namespace

ActionHandlers HoldAction() {
    return Handlers(ParseHold, RunHold);
}
ActionHandlers FreeAction() {
    return Handlers(ParseFree, RunHold);
}
ActionHandlers RefuseReservationAction() {
    return Handlers(ParseRefuse, RunRefuse);
}

} // namespace Headless
