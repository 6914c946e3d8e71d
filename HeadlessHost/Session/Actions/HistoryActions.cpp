// HistoryActions.cpp - undo and redo: the user taking steps back and again.
#include "Actions.hpp"

#include "Host.hpp"
#include "UserActions.hpp"

namespace Headless {

namespace {

struct UndoArgs {
    bool redo = false;
};

bool ParseUndo(ArgReader& a, UndoArgs&) {
    return a.End();
}

bool ParseRedo(ArgReader& a, UndoArgs& args) {
    // The flag is the only difference between the two actions; RunUndo serves both and takes its
    // wording from it.
    args.redo = true;
    return a.End();
}

// Having no step to take is not an error: the event says done: false and the session goes on. A
// check that needs to know must look at that field, as the action succeeds either way.
bool RunUndo(ActionContext& c, const UndoArgs& args) {
    std::string verb = args.redo ? "redo" : "undo";
    std::string name;
    if (!UndoLastStep(args.redo, &name))
        c.host.transcript.Emit("undo", "nothing to " + verb, {{"done", false}});
    else
        c.host.transcript.Emit("undo", verb + " \"" + name + "\"", {{"done", true}, {"step", name}});
    return true;
}

} // namespace

ActionHandlers UndoAction() {
    return Handlers(ParseUndo, RunUndo);
}
ActionHandlers RedoAction() {
    return Handlers(ParseRedo, RunUndo);
}

} // namespace Headless
