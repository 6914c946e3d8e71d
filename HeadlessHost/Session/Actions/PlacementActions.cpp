// PlacementActions.cpp - place and arrive: new zones and labels by the user, and another member's new stamp.
#include "Actions.hpp"

#include "ElementAssignments.hpp"
#include "ElementQueries.hpp"
#include "Host.hpp"
#include "UserActions.hpp"

#include <algorithm>

namespace Headless {

namespace {

struct PlaceArgs {
    bool arrive = false; // another member's stamp, not the user's own element
    bool zone = false;
    std::vector<Assignment> assignments;
};

bool ParsePlace(ArgReader& a, PlaceArgs& args) {
    std::string what;
    if (!a.OneOf("\"zone\" or \"label\"", {"zone", "label"}, &what)) return false;
    args.zone = what == "zone";
    return a.Assignments(false, &args.assignments);
}

bool ParseArrive(ArgReader& a, PlaceArgs& args) {
    args.arrive = true;
    return a.Assignments(false, &args.assignments);
}

// The new element from the tool's defaults, on the current story, mine; false when an assignment is wrong.
bool NewElement(ActionContext& c, const PlaceArgs& args, Element* out) {
    Model& model = c.host.model();
    const std::vector<Assignment>& given = args.assignments;
    Element e = args.zone ? model.zoneDefault : model.labelDefault;
    e.guid = APINULLGuid;
    e.type = args.zone ? API_ZoneID : API_LabelID;
    e.floor = model.currentStory;
    e.links.clear();
    e.observed = false;
    e.holder = model.team.shared ? model.team.me : std::string();
    e.id = Option(given, "id");
    if (args.zone && e.polygon.empty()) e.polygon = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}};
    bool partGiven = false;
    std::string part = Option(given, "part", &partGiven);
    if (args.arrive && !partGiven) part = "stamp", partGiven = true;
    if (partGiven && !Assign(model, e, "part", part, false, &c.problem)) // first: it brings the parameters
        return false;
    if (args.arrive) {
        // Another member's stamp: already observed (by their add-on), held by them, by nobody or by me.
        e.observed = true;
        bool byGiven = false;
        std::string by = Option(given, "by", &byGiven);
        const std::vector<std::string>& members = model.team.members;
        if (!byGiven) {
            for (const std::string& m : members)
                if (m != model.team.me && by.empty()) by = m;
            if (by.empty()) return c.Fail("arrive: the project has no other team member (give by=NAME)");
        } else if (by == "nobody") {
            by.clear();
        } else if (by == "me") {
            by = model.team.me;
        } else if (by != model.team.me && std::find(members.begin(), members.end(), by) == members.end()) {
            // A holder outside the team would be a project that no longer reads back.
            return c.Fail("arrive: by=" + by + ": \"" + by +
                          "\" is not a team member (give a member, me or nobody)");
        }
        e.holder = by;
    }
    bool onGiven = false;
    std::string on = Option(given, "on", &onGiven);
    if (onGiven) {
        std::vector<API_Guid> parent;
        if (!ResolveElements(model, on, false, &parent, &c.problem) || parent.size() != 1) {
            if (c.problem.empty()) c.problem = "on=" + on + " names no single element";
            return false;
        }
        const Element& p = *model.FindAlive(parent[0]);
        e.parent = p.guid;
        e.parentType = p.type;
        e.begC = e.midC = e.endC = p.type == API_ZoneID ? p.pos : p.begC;
    }
    if (!ApplyAssignments(model, e, given, {"id", "on", "by", "links", "part"}, &c.problem)) return false;
    if (args.zone && !e.areasGiven) e.areas = DeriveZoneAreas(e.polygon);
    *out = std::move(e);
    return true;
}

bool RunPlace(ActionContext& c, const PlaceArgs& args) {
    Element e;
    if (!NewElement(c, args, &e)) return false;
    Model& model = c.host.model();
    std::vector<API_Guid> linked;
    bool linksGiven = false;
    std::string links = Option(args.assignments, "links", &linksGiven);
    if (linksGiven && !ResolveElementList(model, Split(links, ','), false, &linked, &c.problem)) return false;
    if (!linked.empty()) {
        // As the other member's add-on made them: both ways, before the stamp reaches this host.
        e.guid = model.NewGuid();
        for (const API_Guid& g : linked)
            e.links.push_back(Link{g, 0});
        API_Guid made = e.guid;
        ChangeQuietly("Links", [&](Model& m) {
            for (const API_Guid& g : linked)
                m.Edit(g).links.push_back(Link{made, 0});
        });
    }
    std::vector<API_Guid> guids = PlaceElements(args.zone ? "Place Zone" : "Place Label", {e});
    const std::string& id = c.host.model().Find(guids[0])->id;
    c.host.transcript.Emit("info", std::string("placed ") + (args.zone ? "zone " : "label ") + id,
                           {{"id", id}});
    return true;
}

} // namespace

ActionHandlers PlaceAction() {
    return Handlers(ParsePlace, RunPlace);
}
ActionHandlers ArriveAction() {
    return Handlers(ParseArrive, RunPlace);
}

} // namespace Headless
