// SelectionActions.cpp - select and story: what the user has selected, and the story shown.
#include "Actions.hpp"

#include "ElementAssignments.hpp"
#include "ElementQueries.hpp"
#include "Host.hpp"
#include "NumberText.hpp"

namespace Headless {

namespace {

// Plain references replace the selection, with "add" they extend it, and "none" leaves refs empty.
struct SelectArgs {
    bool none = false; // select none
    bool add = false;  // select add: to the selection there is
    std::vector<std::string> refs;
};

// The keywords are tried before the references: "select add W1" gives add = true and refs = {W1},
// while anything after "none" makes the action fail to parse.
bool ParseSelect(ArgReader& a, SelectArgs& args) {
    if (a.TakeWord("none")) {
        args.none = true;
        return a.End();
    }
    args.add = a.TakeWord("add");
    return a.Refs(&args.refs);
}

bool RunSelect(ActionContext& c, const SelectArgs& args) {
    Model& model = c.host.model();
    if (args.none) {
        model.selection.clear();
        return true;
    }
    std::vector<API_Guid> guids;
    // References are resolved before the selection is touched, so one that cannot be resolved
    // fails the action and leaves the old selection standing.
    if (!ResolveElementList(model, args.refs, false, &guids, &c.problem)) return false;
    if (!args.add) model.selection.clear();
    for (const API_Guid& g : guids)
        model.selection.push_back(g); // the selection's own set keeps each element once
    c.host.transcript.Emit("info", std::to_string(model.selection.size()) + " element(s) selected",
                           {{"selected", model.selection.size()}});
    return true;
}

// The index is kept as typed as well as parsed, so that RunStory can quote the user's own text
// when it refuses.
struct StoryArgs {
    std::string text;
    long long index = 0;
};

bool ParseStory(ArgReader& a, StoryArgs& args) {
    const Token* t = nullptr;
    if (!a.Need("a story index", IsInt, &t)) return false;
    args.text = t->text;
    ParseInt(t->text, &args.index);
    return a.End();
}

bool RunStory(ActionContext& c, const StoryArgs& args) {
    Model& model = c.host.model();
    // The story is checked before currentStory is set, so a refused index leaves the shown story
    // unchanged.
    if (!StoryExists(model, args.index)) return c.Fail("story " + args.text + " does not exist");
    model.currentStory = static_cast<short>(args.index);
    return true;
}

} // namespace

ActionHandlers SelectAction() {
    return Handlers(ParseSelect, RunSelect);
}
ActionHandlers StoryAction() {
    return Handlers(ParseStory, RunStory);
}

} // namespace Headless
