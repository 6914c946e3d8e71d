// StagingActions.cpp - notify, fault, default and zone-categories: what a test stages by hand, a
// notification, a failing host call, tool defaults and attributes that a tidy host would never leave so.
#include "Actions.hpp"
#include "TextFormat.hpp"

#include "ElementAssignments.hpp"
#include "ElementQueries.hpp"
#include "Host.hpp"
#include "NumberText.hpp"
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

bool RunFault(ActionContext& c, const PendingFault& fault) {
    c.session.ArmForNextAction(fault);
    c.host.transcript.Emit("info",
                           "the next action makes call " + std::to_string(fault.nth) + " of " +
                               fault.function + " answer " + ErrorCodeHex(fault.code) +
                               (fault.persistent ? ", and every call after it" : ""),
                           {{"function", fault.function}, {"nth", fault.nth}, {"code", fault.code}});
    return true;
}

struct DefaultArgs {
    bool zone = false;
    std::vector<Assignment> assignments;
};

bool ParseDefault(ArgReader& a, DefaultArgs& args) {
    std::string what;
    if (!a.OneOf("\"zone\" or \"label\"", {"zone", "label"}, &what)) return false;
    args.zone = what == "zone";
    return a.Assignments(true, &args.assignments);
}

// The tool's defaults change as the user's settings dialog of the tool would change them, and further: the
// layer may be an index the project has no layer of (the tool then places nothing until there is one).
bool RunDefault(ActionContext& c, const DefaultArgs& args) {
    Model& model = c.host.model();
    Element e = args.zone ? model.zoneDefault : model.labelDefault;
    bool partGiven = false, layerGiven = false;
    std::string part = Option(args.assignments, "part", &partGiven);
    std::string layer = Option(args.assignments, "layer", &layerGiven);
    if (partGiven && !Assign(model, e, "part", part, false, &c.problem))
        return false; // brings the parameters
    bool missingLayer = false;
    if (layerGiven && !LayerIndex(model, layer, &e.layer)) {
        long long index = 0;
        if (!ParseInt(layer, &index) || index < 1 || index > (1 << 20))
            return c.Fail("layer \"" + layer + "\" does not exist (a missing layer is given by its index)");
        e.layer = static_cast<API_AttributeIndex>(index);
        missingLayer = true;
    }
    if (!ApplyAssignments(model, e, args.assignments, {"part", "layer"}, &c.problem)) return false;
    if (args.zone && !e.areasGiven) e.areas = DeriveZoneAreas(e.polygon);
    (args.zone ? model.zoneDefault : model.labelDefault) = std::move(e);
    const Element& now = args.zone ? model.zoneDefault : model.labelDefault;
    std::string text = std::string("the ") + (args.zone ? "zone" : "label") + " tool's defaults: layer " +
                       std::to_string(now.layer) + (missingLayer ? " (no such layer)" : "");
    if (!args.zone)
        text += now.libInd > 0 ? ", library part " + std::to_string(now.libInd) : ", no library part";
    c.host.transcript.Emit("info", text,
                           {{"tool", args.zone ? "zone" : "label"},
                            {"layer", now.layer},
                            {"layerExists", !missingLayer},
                            {"libInd", now.libInd}});
    return true;
}

struct ZoneCategoriesArgs {};

bool ParseZoneCategories(ArgReader& a, ZoneCategoriesArgs&) {
    return a.Word("none") && a.End();
}

// Every zone category goes, and the count with them; zones keep the index they carry, which now names no
// category (reads of it answer as for an index past the count).
bool RunZoneCategories(ActionContext& c, const ZoneCategoriesArgs&) {
    Model& model = c.host.model();
    std::size_t carrying = 0;
    for (const API_Guid& g : model.ElementsOfType(API_ZoneID))
        if (const Element* zone = model.FindAlive(g); zone != nullptr && zone->category != 0) ++carrying;
    model.zoneCategories.clear();
    model.zoneCategoryCount = 0;
    c.host.transcript.Emit("info",
                           "no zone categories any more; " + std::to_string(carrying) +
                               " zone(s) still carry a category index",
                           {{"zonesWithCategory", carrying}});
    return true;
}

} // namespace

ActionHandlers NotifyAction() {
    return Handlers(ParseNotify, RunNotify);
}
ActionHandlers FaultAction() {
    return Handlers(ParseFault, RunFault);
}
ActionHandlers DefaultAction() {
    return Handlers(ParseDefault, RunDefault);
}
ActionHandlers ZoneCategoriesAction() {
    return Handlers(ParseZoneCategories, RunZoneCategories);
}

} // namespace Headless
