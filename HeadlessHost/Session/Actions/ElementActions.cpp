// ElementActions.cpp - set, unset, move, copy and delete: the user's edits of elements there are.
#include "Actions.hpp"

#include "ElementAssignments.hpp"
#include "ElementCoordinates.hpp"
#include "ElementQueries.hpp"
#include "Host.hpp"
#include "NumberText.hpp"
#include "ProjectFile.hpp"
#include "UserActions.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>

namespace Headless {

namespace {

// Edits elements that the model already has. A parse function reads the script's words into an
// argument struct without touching the model; the matching run function resolves the references to
// guids, does its checks, and then makes the change through ChangeElements, CopyElements or
// DeleteElements. Since the checks come before that call, a refused action leaves the elements as
// they were. The functions at the end pair the two halves with Handlers for the session.
struct SetArgs {
    std::vector<std::string> refs;
    std::vector<Assignment> assignments;
};

bool ParseSet(ArgReader& a, SetArgs& args) {
    return a.Refs(&args.refs) && a.Assignments(true, &args.assignments);
}

bool RunSet(ActionContext& c, const SetArgs& args) {
    Model& model = c.host.model();
    std::vector<API_Guid> guids;
    if (!ResolveElementList(model, args.refs, false, &guids, &c.problem)) return false;
    // The assignments are tried on copies first. When the third of five elements refuses a value,
    // the action fails with none of the five changed.
    std::unordered_map<API_Guid, Element> changed;
    for (const API_Guid& g : guids) {
        Element copy = *model.FindAlive(g);
        if (!ApplyAssignments(model, copy, args.assignments, {}, &c.problem))
            return c.Fail(ElementRef(copy) + ": " + c.problem);
        changed.emplace(g, std::move(copy));
    }
    // Puts the prepared copies in place of the elements, so nothing is left to fail here. The
    // copies are looked up by guid, so the order in which ChangeElements visits them does not
    // matter.
    ChangeElements("Change", guids, APINotifyElement_Change, [&](Element& e) { e = changed.at(e.guid); });
    return true;
}

struct UnsetArgs {
    std::string name; // a parameter, or "top" for the element's TOP ID
    std::vector<std::string> refs;
};

bool ParseUnset(ArgReader& a, UnsetArgs& args) {
    return a.Any("a parameter name", &args.name) && a.Word("from") && a.Refs(&args.refs) && a.End();
}

bool RunUnset(ActionContext& c, const UnsetArgs& args) {
    Model& model = c.host.model();
    std::vector<API_Guid> guids;
    if (!ResolveElementList(model, args.refs, false, &guids, &c.problem)) return false;
    // The word "top" is translated for each element separately, as TopParamName depends on the
    // element; one action may therefore remove differently named parameters.
    auto nameOf = [&](const Element& e) { return args.name == "top" ? TopParamName(model, e) : args.name; };
    // A first pass that only looks: one element without the parameter refuses the whole action
    // before anything is erased.
    for (const API_Guid& g : guids) {
        const Element& e = *model.FindAlive(g);
        std::string name = nameOf(e);
        if (e.params.IndexOf(name) == ParamStore::npos)
            return c.Fail(ElementRef(e) + " has no parameter \"" + name + "\"");
    }
    ChangeElements("Change", guids, APINotifyElement_Change, [&](Element& e) {
        // The name is worked out once, before the first Erase, so that it cannot depend on
        // parameters that are already gone.
        std::string name = nameOf(e);
        // Searches again after each Erase, because an index found earlier may no longer fit. It
        // ends when no parameter of that name is left, so duplicates go too.
        for (std::size_t i; (i = e.params.IndexOf(name)) != ParamStore::npos;)
            e.params.Erase(i);
    });
    return true;
}

// An offset or target is a finite number; NaN and the infinities are words a script may spell.
bool FiniteOffset(ArgReader& a, const API_Coord& c) {
    if (std::isfinite(c.x) && std::isfinite(c.y)) return true;
    // Names the x value when that is the one at fault, otherwise y: for (1, nan) the message shows
    // the y value.
    return a.Fail("a coordinate must be a finite number, not " + NumberText(std::isfinite(c.x) ? c.y : c.x));
}

// Every element stays within the numbers a coordinate can hold once moved (1e308 twice is infinite):
// the first that would not is named and nothing moves.
bool StaysFinite(ActionContext& c, const std::vector<API_Guid>& guids,
                 const std::function<API_Coord(const Element&)>& offsetOf) {
    for (const API_Guid& guid : guids) {
        // Works on a copy, so the trial move does not reach the model. The offset is computed from
        // the position before the move, as RunMove does later.
        Element moved = *c.host.model().FindAlive(guid);
        Translate(moved, offsetOf(moved));
        if (std::string at = NonFiniteCoordinate(moved); !at.empty())
            return c.Fail(ElementRef(moved) + " would leave the numbers a coordinate can hold (" + at +
                          "); nothing was changed");
    }
    return true;
}

struct MoveArgs {
    std::vector<std::string> refs;
    bool absolute = false; // to X Y; by DX DY otherwise
    API_Coord d{};
};

// The references end at `by` or `to`, which must follow. The two numbers go into the same field d
// either way; `absolute` tells RunMove how to read them.
bool ParseMove(ArgReader& a, MoveArgs& args) {
    std::string how;
    if (!a.Refs(&args.refs, {"by", "to"}) || !a.OneOf("\"by\" or \"to\"", {"by", "to"}, &how)) return false;
    args.absolute = how == "to";
    return a.Number("x", &args.d.x) && a.Number("y", &args.d.y) && FiniteOffset(a, args.d) && a.End();
}

bool RunMove(ActionContext& c, const MoveArgs& args) {
    std::vector<API_Guid> guids;
    if (!ResolveElementList(c.host.model(), args.refs, false, &guids, &c.problem)) return false;
    // Gives the offset for one element. For `to`, it is the target minus the element's reference
    // point: pos for a zone, begC for a label, wallBeg otherwise. A zone with pos (2, 3) moved to
    // 10 10 gets (8, 7), so several elements moved `to` one point all have their reference point
    // there.
    auto offsetOf = [&](const Element& e) {
        API_Coord from = e.type == API_ZoneID ? e.pos : e.type == API_LabelID ? e.begC : e.wallBeg;
        return args.absolute ? API_Coord{args.d.x - from.x, args.d.y - from.y} : args.d;
    };
    // The same offsetOf serves the check and the move, so what was checked is what is done.
    if (!StaysFinite(c, guids, offsetOf)) return false;
    ChangeElements("Move", guids, APINotifyElement_Edit, [&](Element& e) { Translate(e, offsetOf(e)); });
    return true;
}

struct CopyArgs {
    std::vector<std::string> refs;
    std::string copyId; // empty: made up
    // Used when no `by` is given: the copy lies one unit along x and y from its source.
    API_Coord offset{1, 1};
};

// `as` must come before `by`. In the other order the `as` is still unread when End is reached.
bool ParseCopy(ArgReader& a, CopyArgs& args) {
    if (!a.Refs(&args.refs, {"as", "by"})) return false;
    if (a.TakeWord("as") && !a.Any("the copy's id", &args.copyId)) return false;
    if (a.TakeWord("by") && !(a.Number("dx", &args.offset.x) && a.Number("dy", &args.offset.y) &&
                              FiniteOffset(a, args.offset)))
        return false;
    return a.End();
}

bool RunCopy(ActionContext& c, const CopyArgs& args) {
    std::vector<API_Guid> guids;
    if (!ResolveElementList(c.host.model(), args.refs, false, &guids, &c.problem)) return false;
    // References can resolve without an error and still give no element. The message then repeats
    // them as they were written, separated by spaces.
    if (guids.empty()) {
        std::string named;
        for (const std::string& ref : args.refs)
            named += (named.empty() ? "" : " ") + ref;
        return c.Fail("copy: " + named + " names no element; nothing to copy");
    }
    // One id cannot name several copies, so `as` needs references that resolve to exactly one
    // element.
    if (!args.copyId.empty() && guids.size() != 1)
        return c.Fail("copy ... as ID names one copy, of one element");
    if (!StaysFinite(c, guids, [&](const Element&) { return args.offset; })) return false;
    std::vector<API_Guid> made = CopyElements("Copy", guids, args.offset, args.copyId);
    std::string ids;
    std::vector<std::string> copies;
    for (const API_Guid& g : made) {
        // The ids are read from the model after copying, because an id is made up when none was
        // given.
        copies.push_back(c.host.model().Find(g)->id);
        ids += " " + copies.back();
    }
    c.host.transcript.Emit("info", "copies:" + ids, {{"copies", copies}});
    return true;
}

struct RefsArgs {
    std::vector<std::string> refs;
};

bool ParseRefs(ArgReader& a, RefsArgs& args) {
    return a.Refs(&args.refs) && a.End();
}

// Deletes the elements only when the whole list of references resolves; otherwise none goes.
bool RunDelete(ActionContext& c, const RefsArgs& args) {
    std::vector<API_Guid> guids;
    if (!ResolveElementList(c.host.model(), args.refs, false, &guids, &c.problem)) return false;
    DeleteElements("Delete", guids);
    return true;
}

} // namespace

ActionHandlers SetAction() {
    return Handlers(ParseSet, RunSet);
}
ActionHandlers UnsetAction() {
    return Handlers(ParseUnset, RunUnset);
}
ActionHandlers MoveAction() {
    return Handlers(ParseMove, RunMove);
}
ActionHandlers CopyAction() {
    return Handlers(ParseCopy, RunCopy);
}
ActionHandlers DeleteAction() {
    return Handlers(ParseRefs, RunDelete);
}

} // namespace Headless
