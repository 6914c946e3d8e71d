// FaultSweep.cpp - the fault-injection sweep: one run per call site of an operation, and the oracle
// that judges each run.
//
// A run loads the add-on afresh (its palette and findings start empty), opens the fixture, plays the
// operation's setup and then the operation with one host call failing. Then the run is judged: handles,
// locks, layers and groups as before; no room or stamp lost that the run without the fault keeps; a
// different outcome told to the user through one of the operation's channels; and after an update of all
// stamps without faults, every stamp linked both ways to exactly the rooms of its TOP, with its content.
#include "FaultSweep.hpp"

#include "Host.hpp"
#include "MemoryHandles.hpp"
#include "SessionRunner.hpp"
#include "SessionScript.hpp"
#include "TextFormat.hpp"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>

namespace Sweep {

namespace {

using Headless::Element;
using Headless::Host;
using Headless::Model;
using Headless::ParamValue;

// Models store a plain index for the library part, so StampLibInd looks this unique ID up in the
// model and IsStamp compares the index it yields.
constexpr const char* StampPartUnId = "{013BD535-32AB-49CE-AAD9-580F3229FDAC}";
constexpr short PaletteStampsList = 8;
// Of these alerts, AlertError and AlertCommand are matched by the code in their first parameter;
// the other three are matched by number alone, so a run has to show more of them than the run
// without the fault.
constexpr int AlertError = 31001;
constexpr int AlertRefused = 31012;
constexpr int AlertCommand = 31016;
constexpr int AlertUnofficial = 31018;
constexpr int AlertLabelLayer = 31021;
// The casts are needed because these values lie above the positive range of a signed 32-bit
// integer: 0x810E0001 becomes -2129788927. The range includes both ends and still ascends after
// the cast, which the loop in IsOwnCode relies on.
constexpr GSErrCode FirstOwnCode = static_cast<GSErrCode>(0x810E0001);
constexpr GSErrCode LastOwnCode = static_cast<GSErrCode>(0x810E000A);

// The text serves as map key, set member and digest entry, so all snapshots must spell a GUID this
// way: upper case, no braces, zero-padded. Its 36 characters and the terminator fit the buffer of
// 40.
std::string GuidText(const API_Guid& guid) {
    char text[40];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", guid.time_low,
                  guid.time_mid, guid.time_hi_and_version, guid.clock_seq_hi_and_reserved, guid.clock_seq_low,
                  guid.node[0], guid.node[1], guid.node[2], guid.node[3], guid.node[4], guid.node[5]);
    return text;
}

// Signed decimal, because the alert parameters and the self-test's report lines are compared with
// this text as strings.
std::string CodeText(GSErrCode code) {
    return std::to_string(static_cast<Int32>(code));
}

// Compares texts instead of parsing, so an alert parameter that is empty or not a number simply
// does not match.
bool IsOwnCode(const std::string& text) {
    for (GSErrCode code = FirstOwnCode; code <= LastOwnCode; ++code)
        if (text == CodeText(code)) return true;
    return false;
}

// A script that does not parse raises an exception with the parser's first error, or with the
// script's name when the parser gave none; callers therefore do not have to check the result.
std::vector<Headless::Action> Parse(const std::string& text, const std::string& name) {
    std::vector<Headless::Action> actions;
    std::vector<std::string> errors;
    if (!Headless::ParseScript(text, name, &actions, &errors))
        throw std::runtime_error(errors.empty() ? name + ": malformed" : errors.front());
    return actions;
}

std::optional<ParamValue> Param(const Element& element, const std::string& name) {
    return element.params.Find(name);
}

// Rooms and stamps keep the TOP ID under different parameter names. A missing parameter gives no
// value, which is not the same as an empty text: two empty IDs compare equal, a missing one and an
// empty one do not.
std::optional<std::u16string> TopId(const Element& element) {
    const std::optional<ParamValue> value =
        Param(element, element.type == API_ZoneID ? "stApartmentId" : "fc_apartmentId");
    return value ? std::optional<std::u16string>(value->text) : std::nullopt;
}

// Answers -1 when the part is not in the model's library.
Int32 StampLibInd(Model& model) {
    const Headless::LibraryPart* part = model.FindLibPart(StampPartUnId);
    return part == nullptr ? -1 : part->index;
}

// Being a label is not enough: a label that has been switched to another library part stops being
// a stamp here, although the element lives on.
bool IsStamp(const Element& element, Int32 stampLibInd) {
    return element.IsAlive() && element.type == API_LabelID && element.libInd == stampLibInd;
}

// The pointers lead into the model, so callers use them at once and do not hold them across an
// action; snapshots that outlive an action store GUID texts instead.
std::vector<const Element*> Alive(const Model& model, API_ElemTypeID type) {
    std::vector<const Element*> alive;
    for (const API_Guid& guid : model.ElementsOfType(type))
        if (const Element* element = model.FindAlive(guid)) alive.push_back(element);
    return alive;
}

// Looks in one direction only. A two-way check needs a second call with the roles swapped, or a
// starting point in the other element's own links.
bool LinksTo(const Element& from, const API_Guid& to) {
    return std::any_of(from.links.begin(), from.links.end(),
                       [&](const Headless::Link& l) { return l.to == to; });
}

// Type, dimensions, scalar, text and both arrays all go in, so a change of shape shows as well as
// a change of value. std::to_string writes six decimals, so a smaller difference between two reals
// does not show.
std::string ValueText(const ParamValue& value) {
    std::string text = value.name + ":" + std::to_string(value.type) + "/" + std::to_string(value.typeMod) +
                       "/" + std::to_string(value.dim1) + "x" + std::to_string(value.dim2) + "=" +
                       std::to_string(value.real) + "'" + Headless::ToUtf8(value.text) + "'";
    for (double real : value.reals)
        text += "," + std::to_string(real);
    for (const std::u16string& t : value.texts)
        text += ",'" + Headless::ToUtf8(t) + "'";
    return text;
}

// The project as far as the add-on answers for it: the elements with their links and parameters.
std::string Digest(const Model& model) {
    std::string digest;
    // Judge takes equal digests as an absorbed fault. What is not written here, such as locks or a
    // room's areas and category, cannot make two runs differ; locks are covered by Guards.
    for (API_ElemTypeID type : {API_ZoneID, API_LabelID, API_WallID}) {
        for (const Element* element : Alive(model, type)) {
            digest += GuidText(element->guid) + " " + std::to_string(element->type) + " lib" +
                      std::to_string(element->libInd) + " links";
            // Links are sorted because their order carries no meaning for this comparison: two
            // runs that link the same rooms in a different order must give the same text.
            std::vector<std::string> links;
            for (const Headless::Link& link : element->links)
                links.push_back(GuidText(link.to));
            std::sort(links.begin(), links.end());
            for (const std::string& link : links)
                digest += " " + link;
            for (const ParamValue& value : element->params)
                digest += " " + ValueText(value);
            digest += "\n";
        }
    }
    return digest;
}

// Every element lock, layer flag word, the current layer combination and the suspend-groups mode.
struct Guards {
    // Keyed by GUID text, so that the snapshot stays valid when the operation deletes elements.
    std::map<std::string, bool> locks;
    std::map<API_AttributeIndex, Int16> layerFlags;
    API_AttributeIndex combination = 0;
    bool suspendGroups = false;
};

// Play takes this snapshot after the setup and again after the operation, and Repair takes it once
// more; both compare with the first one.
Guards TakeGuards(const Model& model) {
    Guards guards;
    for (API_ElemTypeID type : {API_ZoneID, API_LabelID, API_WallID})
        for (const Element* element : Alive(model, type))
            guards.locks[GuidText(element->guid)] = element->locked;
    for (const auto& [index, layer] : model.layers)
        guards.layerFlags[index] = layer.flags;
    guards.combination = model.currentLayerCombination;
    guards.suspendGroups = model.suspendGroups;
    return guards;
}

// What differs; elements that exist on one side only are not compared.
std::string GuardsChanged(const Guards& before, const Guards& after) {
    std::string changed;
    for (const auto& [guid, locked] : before.locks) {
        // An element the operation deleted has no lock to compare. Whether it was allowed to go is
        // decided in Judge, from the rooms and stamps alive.
        auto it = after.locks.find(guid);
        if (it != after.locks.end() && it->second != locked)
            changed += " element " + guid + (locked ? " left unlocked" : " left locked");
    }
    // Unlike an element, a layer that has disappeared is reported. A layer added by the operation
    // is not looked at, since the loop walks the earlier snapshot.
    for (const auto& [index, flags] : before.layerFlags) {
        auto it = after.layerFlags.find(index);
        if (it == after.layerFlags.end() || it->second != flags)
            changed += " layer " + std::to_string(index) + " flags " + std::to_string(flags) + " -> " +
                       (it == after.layerFlags.end() ? std::string("gone") : std::to_string(it->second));
    }
    if (before.combination != after.combination)
        changed += " layer combination " + std::to_string(before.combination) + " -> " +
                   std::to_string(after.combination);
    if (before.suspendGroups != after.suspendGroups)
        changed += std::string(" suspend-groups left ") + (after.suspendGroups ? "on" : "off");
    // An empty text means that nothing changed, which is what callers test. Each part begins with
    // a space, so callers can append it directly after a colon.
    return changed;
}

// Walls and ordinary labels are left out. A stamp that changes to another part therefore leaves
// this set while still alive, which Judge accepts if the run without the fault does the same.
std::set<std::string> RoomsAndStamps(Model& model) {
    std::set<std::string> alive;
    const Int32 stampLibInd = StampLibInd(model);
    for (const Element* zone : Alive(model, API_ZoneID))
        alive.insert(GuidText(zone->guid));
    for (const Element* label : Alive(model, API_LabelID))
        if (IsStamp(*label, stampLibInd)) alive.insert(GuidText(label->guid));
    return alive;
}

using Rows = std::multiset<std::vector<std::u16string>>;

// The multiset ignores the order of rows but keeps duplicates, so a second identical row can be
// told from the first. A palette that is not found and a list without rows both give an empty set.
Rows StampRows() {
    static const API_Guid paletteGuid = APIGuidFromString("45D7CAFB-970B-4D95-BF7A-697E894006AF");
    Rows rows;
    if (Headless::PanelState* palette = Host::Get().toolkit.FindPalette(paletteGuid))
        if (Headless::ItemState* list = palette->Item(PaletteStampsList))
            rows.insert(list->rows.begin(), list->rows.end());
    return rows;
}

// The code stays empty for an alert without parameters.
struct Alert {
    int id = 0;
    std::string code; // the first parameter
};

// What one run of the operation showed and left behind.
struct Outcome {
    // Set only in runs with a fault. The whole outcome consists of copies, because the one from
    // the run without a fault is compared with later runs, which have each reloaded the project by
    // then.
    bool fired = false;
    std::string digest;
    std::set<std::string> alive;
    std::vector<Alert> alerts;
    Rows stampRows;
    std::vector<GSErrCode> results;       // the menu handler's and the element handlers' nonzero results
    std::vector<std::string> reportLines; // the self-test's
    std::vector<std::string> calls;       // recorded in the run without a fault
};

// The mark is the number of events before the operation, so alerts shown during the setup do not
// count for it.
std::vector<Alert> AlertsSince(std::size_t mark) {
    std::vector<Alert> alerts;
    const std::vector<Headless::Event>& events = Host::Get().transcript.Events();
    for (std::size_t i = mark; i < events.size(); ++i) {
        if (events[i].kind != "alert" || !events[i].data.contains("id")) continue;
        Alert alert;
        alert.id = events[i].data["id"].get<int>();
        const auto& params = events[i].data["params"];
        if (params.is_array() && !params.empty()) alert.code = params[0].get<std::string>();
        alerts.push_back(alert);
    }
    return alerts;
}

// Zero results are dropped, so an entry here means that a menu command or a notification handler
// returned an error.
std::vector<GSErrCode> ResultsSince(std::size_t mark) {
    std::vector<GSErrCode> results;
    const std::vector<Headless::Event>& events = Host::Get().transcript.Events();
    for (std::size_t i = mark; i < events.size(); ++i)
        if ((events[i].kind == "menu" || events[i].kind == "notify") && events[i].data.contains("result") &&
            events[i].data["result"].get<GSErrCode>() != NoError)
            results.push_back(events[i].data["result"].get<GSErrCode>());
    return results;
}

int CountAlerts(const std::vector<Alert>& alerts, int id) {
    return static_cast<int>(
        std::count_if(alerts.begin(), alerts.end(), [id](const Alert& a) { return a.id == id; }));
}

bool ShowsCode(const std::vector<Alert>& alerts, int id, GSErrCode code) {
    return std::any_of(alerts.begin(), alerts.end(),
                       [&](const Alert& a) { return a.id == id && a.code == CodeText(code); });
}

// The channels through which this run told of its failure, beyond what the run without it showed.
unsigned ChannelsUsed(const Fault& fault, const Outcome& run, const Outcome& baseline) {
    // Collects channel bits without regard to which ones the operation is meant to use; Judge
    // masks them with the operation's own channels.
    unsigned used = 0;
    if (ShowsCode(run.alerts, AlertError, fault.code)) used |= ErrorAlert;
    // The add-on may turn the host's failure into a finding with a code of its own, so such an
    // alert counts although it does not name the injected code.
    for (const Alert& alert : run.alerts)
        if (alert.id == AlertError && IsOwnCode(alert.code)) used |= ErrorAlert;
    if (ShowsCode(run.alerts, AlertCommand, fault.code)) used |= CommandAlert;
    // These alerts are not matched by code, so only a surplus counts: one refusal here and one in
    // the run without the fault prove nothing, two against one set the bit.
    if (CountAlerts(run.alerts, AlertRefused) > CountAlerts(baseline.alerts, AlertRefused) ||
        CountAlerts(run.alerts, AlertUnofficial) > CountAlerts(baseline.alerts, AlertUnofficial))
        used |= RefusedAlert;
    // Counts are compared rather than mere presence, so a row that appears twice here and once in
    // the run without the fault is also a new entry.
    for (const auto& row : run.stampRows)
        if (run.stampRows.count(row) > baseline.stampRows.count(row)) used |= PaletteEntry;
    if (std::find(run.results.begin(), run.results.end(), fault.code) != run.results.end())
        used |= ReturnedCode;
    // This line of the self-test carries no error code, so it has to be counted against the run
    // without the fault, while the "Unexpected err" line can be matched by its code.
    const auto conditionFailed = [](const Outcome& o) {
        return std::count(o.reportLines.begin(), o.reportLines.end(), "Condition failed");
    };
    if (std::find(run.reportLines.begin(), run.reportLines.end(),
                  "Unexpected err: " + CodeText(fault.code)) != run.reportLines.end() ||
        conditionFailed(run) > conditionFailed(baseline))
        used |= ReportLine;
    if (CountAlerts(run.alerts, AlertLabelLayer) > CountAlerts(baseline.alerts, AlertLabelLayer))
        used |= CommandAlert; // the creation's own message: the label layer cannot take stamps
    return used;
}

// The checks after the update of all stamps: each stamp linked both ways to exactly the rooms of its TOP,
// with the content those rooms give; no room linked to anything else that is a label.
void CheckStampsRepaired(Model& model, const std::string& run, SweepResult& result) {
    const Int32 stampLibInd = StampLibInd(model);
    const std::vector<const Element*> zones = Alive(model, API_ZoneID);
    // Failures are collected and the checks go on, so one run can report several broken stamps.
    auto fail = [&](const std::string& what) {
        result.failures.push_back(run + ": after the update, " + what);
    };

    for (const Element* label : Alive(model, API_LabelID)) {
        ++result.checks;
        // A label that is no stamp must have no links at all; this is what catches links left
        // behind when a stamp was switched to another part.
        if (!IsStamp(*label, stampLibInd)) {
            if (!label->links.empty()) fail("the ordinary label " + label->id + " is still linked");
            continue;
        }
        const std::optional<std::u16string> top = TopId(*label);
        // A stamp without a TOP parameter wants no rooms. The test for a value comes first because
        // two missing values would otherwise compare equal and match rooms without an ID.
        std::set<std::string> wanted;
        for (const Element* zone : zones)
            if (top && TopId(*zone) == top)
                wanted.insert(GuidText(zone->guid));
        // The set holds every link target, rooms or not, so a link to a wall is reported twice: as
        // not a room, and as a mismatch with the wanted set. The rooms vector takes only live
        // rooms, in link order.
        std::set<std::string> linked;
        std::vector<const Element*> rooms;
        for (const Headless::Link& link : label->links) {
            linked.insert(GuidText(link.to));
            const Element* room = model.FindAlive(link.to);
            if (room == nullptr || room->type != API_ZoneID) {
                fail("stamp " + label->id + " is linked to " + GuidText(link.to) + ", not a room");
                continue;
            }
            if (!LinksTo(*room, label->guid))
                fail("room " + room->id + " does not link back to " + label->id);
            rooms.push_back(room);
        }
        if (linked != wanted) fail("stamp " + label->id + " is not linked to exactly the rooms of its TOP");

        // The expected arrays follow the order of the stamp's links, with one category and four
        // areas per room. Rooms of category 3 and 5 give {3, 5} and eight areas, the first four
        // belonging to the first room.
        std::vector<double> cats;
        std::vector<double> areas;
        for (const Element* room : rooms) {
            cats.push_back(room->category);
            areas.insert(areas.end(), room->areas.begin(), room->areas.begin() + 4);
        }
        // A stamp without rooms does not hold empty arrays but one placeholder room: category -1
        // and four zero areas.
        if (rooms.empty()) {
            cats = {-1};
            areas = {0, 0, 0, 0};
        }
        std::vector<double> exists;
        std::vector<std::u16string> codes;
        std::vector<std::u16string> names;
        // Position stands for the category index, so a free or deleted category keeps its place
        // with 0 and empty texts. With three categories of which the second is deleted, the flags
        // are {1, 0, 1}.
        for (API_AttributeIndex i = 1; i <= model.zoneCategoryCount; ++i) {
            auto it = model.zoneCategories.find(i);
            const bool there = it != model.zoneCategories.end() && !it->second.deleted;
            exists.push_back(there ? 1.0 : 0.0);
            codes.push_back(there ? it->second.code : u"");
            names.push_back(there ? std::u16string(it->second.name.begin(), it->second.name.end()) : u"");
        }
        const std::optional<ParamValue> version = Param(*label, "fc_version");
        const std::optional<ParamValue> roomCats = Param(*label, "fc_roomCats");
        const std::optional<ParamValue> roomAreas = Param(*label, "fc_roomAreasInTop");
        const std::optional<ParamValue> catExists = Param(*label, "fc_ZoneCatExists");
        const std::optional<ParamValue> catCodes = Param(*label, "fc_ZoneCatCodes");
        const std::optional<ParamValue> catNames = Param(*label, "fc_ZoneCatNames");
        // Whole vectors are compared, length included, and reals exactly: the stamp must hold the
        // rooms' values unrounded. A missing parameter counts as a mismatch and is tested before
        // its value is read.
        if (!version || version->real != 2.0 || !roomCats || roomCats->reals != cats ||
            !roomAreas || roomAreas->reals != areas || !catExists ||
            catExists->reals != exists || !catCodes || catCodes->texts != codes ||
            !catNames || catNames->texts != names)
            fail("stamp " + label->id + " does not show its rooms");
    }
    // The pass over the labels starts from stamps and cannot see a link that exists only on the
    // room's side, such as one to a deleted stamp; this second pass starts from the rooms.
    for (const Element* zone : zones) {
        ++result.checks;
        for (const Headless::Link& link : zone->links) {
            const Element* to = model.FindAlive(link.to);
            if (to == nullptr || !IsStamp(*to, stampLibInd) || !LinksTo(*to, zone->guid))
                fail("room " + zone->id + " links to " + GuidText(link.to) + ", which does not link back");
        }
    }
}

// Whether the host can answer the code from the function (the host's documented refusals).
std::vector<GSErrCode> TestedCodes(const std::string& function) {
    const std::vector<GSErrCode> refusals = {APIERR_LOCKEDELEM, APIERR_LOCKEDLAYER, APIERR_NOTMINE,
                                             APIERR_HIDDENLAYER, APIERR_GROUPED};
    // A function not named below keeps an empty list, so FaultsFor tests it with APIERR_GENERAL
    // alone.
    std::vector<GSErrCode> codes;
    if (function == "ACAPI_Element_AttachObserver") codes = {APIERR_OBSERVED, APIERR_DELETED};
    if (function == "ACAPI_Element_Unlink") codes = {APIERR_NOTLINKED, APIERR_DELETED};
    if (function == "ACAPI_Element_Link" || function == "ACAPI_Element_Get" ||
        function == "ACAPI_Element_GetHeader" || function == "ACAPI_Element_GetMemo" ||
        function == "ACAPI_Element_GetQuantities")
        codes = {APIERR_DELETED};
    if (function == "ACAPI_Element_Change" || function == "ACAPI_Element_Delete") {
        codes = refusals;
        codes.push_back(APIERR_DELETED);
    }
    if (function == "ACAPI_Element_Tool")
        codes = {APIERR_LOCKEDLAYER, APIERR_HIDDENLAYER, APIERR_NOTMINE, APIERR_DELETED};
    if (function == "ACAPI_Element_Create") codes = {APIERR_BADINDEX, APIERR_LOCKEDLAYER, APIERR_HIDDENLAYER};
    if (function == "ACAPI_Attribute_Get") codes = {APIERR_BADINDEX, APIERR_NOATTRIBUTE, APIERR_DELETED};
    if (function == "ACAPI_Attribute_Modify" || function == "ACAPI_Environment") codes = {APIERR_BADINDEX};
    if (function == "ACAPI_Selection_Get") codes = {APIERR_NOSEL};
    return codes;
}

// Functions whose failure nothing can answer: they return nothing, so the host only counts them.
bool CannotFail(const std::string& function) {
    return function == "ACAPI_DisposeElemMemoHdls" || function == "ACAPI_DisposeAddParHdl";
}

// Faults that the add-on's rules pass over without a message, whose effect the next update of all stamps
// takes back: (function, operation or "" for all) with the rule.
struct QuietRule {
    const char* function;
    // A rule for any code also covers APIERR_GENERAL, which FaultsFor injects at each call that
    // can fail; a rule with a code leaves that general failure to be told to the user.
    GSErrCode code;        // 0: any
    const char* operation; // "": any
    const char* rule;
};

// Judge turns to these rules last, after the digest has differed and no expected channel has
// spoken. A new entry therefore excuses silence, not a lost room or a wrong code in an alert.
const std::vector<QuietRule>& QuietRules() {
    static const std::vector<QuietRule> rules = {
        {"ACAPI_Attribute_Get", APIERR_NOATTRIBUTE, "",
         "a zone category that reads as free is shown as missing"},
        {"ACAPI_Attribute_Get", APIERR_DELETED, "",
         "a zone category that reads as deleted is shown as missing"},
        {"ACAPI_Element_Get", APIERR_DELETED, "",
         "a room that reads as gone is left out of its stamp's content"},
        {"ACAPI_Element_GetHeader", APIERR_DELETED, "", "an element that reads as gone is passed over"},
        {"ACAPI_Element_Filter", 0, "",
         "an element outside the workspace is another member's: its change is not followed, or it is "
         "reserved"},
        {"ACAPI_Element_GetMemo", 0, "", "a room's TOP ID that cannot be read is taken as the empty text"},
        {"ACAPI_Element_Unlink", APIERR_NOTLINKED, "",
         "the host says the pair is not linked: taken as unlinked"},
        {"ACAPI_Element_AttachObserver", APIERR_OBSERVED, "",
         "a new stamp the host will not let be observed is another member's: linked where it stands"},
        {"ACAPI_Element_GetElemList", 0, "StampNewFree",
         "the TOP dialog lists nothing when the floor's rooms cannot be listed: the user can only cancel"},
        {"ACAPI_CallUndoableCommand", 0, "SelfTest",
         "the self-test does not look at its room drawing's result"},
        {"*", APIERR_DELETED, "RoomDelete", "a stamp whose refresh answers 'deleted' went with the room"},
    };
    return rules;
}

// The first match wins, so order decides which text is reported: a deleted answer from
// ACAPI_Element_Get during RoomDelete finds the rule for that function before the "*" rule at the
// end. The pointer stays valid because the list is static.
const QuietRule* FindQuietRule(const Fault& fault, const std::string& operation) {
    for (const QuietRule& rule : QuietRules())
        if ((fault.function == rule.function || std::string(rule.function) == "*") &&
            (rule.code == 0 || rule.code == fault.code) &&
            (std::string(rule.operation).empty() || operation == rule.operation))
            return &rule;
    return nullptr;
}

// What an update cannot take back, where the host's answer contradicts the project: the add-on believes a
// linked pair unlinked, or the user's own stamp another member's, so a label that has left the stamp part
// keeps links to its rooms, and no update reaches an ordinary label. Reported, not counted as failures.
const char* KnownResidue(const Fault& fault, const std::string& operation) {
    // A non-null answer moves the failures of the update afterwards to the known list; failures
    // found by Play and Judge stay failures.
    if (operation != "StampOtherPart") return nullptr;
    if (fault.function == "ACAPI_Element_Filter")
        return "the host took the user's stamp for another member's: its change of part is not followed";
    if (fault.function == "ACAPI_Element_Unlink" && fault.code == APIERR_NOTLINKED)
        return "the host called a linked pair not linked";
    return nullptr;
}

class Run {
public:
    // Keeps a reference and a pointer, not copies, so the operation and the fault must outlive the
    // run. A null fault means the recording run.
    Run(const Operation& operation, const Fault* fault) : operation(operation), fault(fault) {}

    // Plays setup and operation; false with a failure when the setup itself does not run.
    Outcome Play(SweepResult& result);
    // The update of all stamps without faults, with everything reserved, and its checks.
    void Repair(SweepResult& result);
    std::string Name() const {
        return operation.name +
               (fault == nullptr ? std::string(" without a fault") : " with " + fault->Describe());
    }

    Guards before;
    // Read by Judge, which needs to know what existed before the operation as well as what both
    // runs left.
    std::set<std::string> aliveBefore;

private:
    const Operation& operation;
    const Fault* fault;
    // Held from Play to Repair, because the update must run in the same session on the project the
    // fault left behind. Repair therefore needs a Play before it.
    std::unique_ptr<Headless::SessionRunner> runner;
    // Counts taken after the setup; Play and Repair both expect to find them again.
    Int64 handles = 0;
    Int64 locations = 0;
};

Outcome Run::Play(SweepResult& result) {
    Host& host = Host::Get();
    // The host is shared by all runs in the process, so records, prepared answers and an armed
    // fault from an earlier run must go before this one starts.
    host.transcript.Clear();
    host.answers.Clear();
    host.faults.Disarm();
    host.reportLines.clear();
    host.debugLines.clear();

    Headless::RunnerOptions options;
    options.projectPath = FixturePath();
    runner = std::make_unique<Headless::SessionRunner>(options);
    // A setup that fails leaves by an exception and not as an entry in the result: without the
    // intended starting state, nothing judged afterwards would mean anything.
    if (!runner->Start() || !runner->Run(Parse(operation.setup, operation.name + " setup")) ||
        runner->Errors() != 0)
        throw std::runtime_error(Name() + ": the setup does not run");
    const std::vector<Headless::Action> action = Parse(operation.action, operation.name);
    // Faults are numbered by calls within a single action, so an operation script with several
    // actions, or none, is rejected.
    if (action.size() != 1) throw std::runtime_error(operation.name + ": one action is swept");

    // The snapshots and marks come after the setup, so what the setup itself locked, allocated,
    // showed or reported counts as the normal state.
    before = TakeGuards(host.model());
    aliveBefore = RoomsAndStamps(host.model());
    handles = Headless::LiveHandleCount();
    locations = Headless::LiveLocationCount();
    const std::size_t mark = host.transcript.Events().size();
    const std::size_t reportMark = host.reportLines.size();

    // Arming and recording begin at the same point, right before the action. That is what makes
    // the third recorded call of a function the one that a fault with nth 3 hits.
    if (fault != nullptr)
        host.faults.Arm(fault->function, fault->nth, fault->code);
    else
        host.faults.StartRecording();
    runner->RunAction(action[0]);
    Outcome outcome;
    if (fault != nullptr) {
        outcome.fired = host.faults.Fired();
    } else {
        for (const char* call : host.faults.StopRecording())
            outcome.calls.emplace_back(call);
    }
    // Repair goes on in this session and must meet no fault, not even one that has not fired yet.
    host.faults.Disarm();

    // Everything Judge needs is copied now, because Repair's update changes the same model,
    // palette and transcript.
    outcome.digest = Digest(host.model());
    outcome.alive = RoomsAndStamps(host.model());
    outcome.alerts = AlertsSince(mark);
    outcome.stampRows = StampRows();
    outcome.results = ResultsSince(mark);
    outcome.reportLines.assign(host.reportLines.begin() + static_cast<long>(reportMark),
                               host.reportLines.end());

    // Inequality catches both directions, handles left over and handles released too often. The
    // check also applies to the run without a fault.
    ++result.checks;
    if (Headless::LiveHandleCount() != handles || Headless::LiveLocationCount() != locations)
        result.failures.push_back(
            Name() + ": " + std::to_string(Headless::LiveHandleCount() - handles) + " handle(s) and " +
            std::to_string(Headless::LiveLocationCount() - locations) + " location(s) left alive");
    ++result.checks;
    if (std::string changed = GuardsChanged(before, TakeGuards(host.model())); !changed.empty())
        result.failures.push_back(Name() + ":" + changed);
    return outcome;
}

void Run::Repair(SweepResult& result) {
    Host& host = Host::Get();
    Model& model = host.model();
    // Elements another member holds could not be reserved by the update, so the user is made
    // holder of them all; otherwise a stamp could stay stale for a reason unrelated to the fault.
    for (API_ElemTypeID type : {API_ZoneID, API_LabelID, API_WallID})
        for (const API_Guid& guid : model.ElementsOfType(type))
            if (Element* element = model.FindAlive(guid)) element->holder = model.team.me;
    const std::size_t mark = host.transcript.Events().size();
    runner->RunAction(Parse("menu update-all", "repair")[0]);

    ++result.checks;
    // The update runs without faults, so an error, command or refusal alert here points to
    // something the operation left behind.
    for (const Alert& alert : AlertsSince(mark))
        if (alert.id == AlertError || alert.id == AlertCommand || alert.id == AlertRefused)
            result.failures.push_back(Name() + ": the update afterwards shows alert " +
                                      std::to_string(alert.id) + " " + alert.code);
    ++result.checks;
    if (!StampRows().empty())
        result.failures.push_back(Name() + ": the palette lists wrong stamps after the update");
    CheckStampsRepaired(model, Name(), result);
    ++result.checks;
    // Compared with the state before the operation, not with what the fault left, so the update
    // must not settle on a lock or layer flag that is still wrong.
    if (std::string changed = GuardsChanged(before, TakeGuards(model)); !changed.empty())
        result.failures.push_back(Name() + ": after the update," + changed);
    ++result.checks;
    if (Headless::LiveHandleCount() != handles || Headless::LiveLocationCount() != locations)
        result.failures.push_back(Name() + ": handles left alive after the update");
    // The session ends last, so the handle counts above are taken with it still open, as they were
    // in Play.
    runner->Finish();
}

// Belongs between Play and Repair. It reads the outcome copied by Play and adds failures or quiet
// entries to the result.
void Judge(const Operation& operation, const Fault& fault, const Run& run, const Outcome& outcome,
           const Outcome& baseline, SweepResult& result) {
    const std::string name = run.Name();
    ++result.checks;
    // Three conditions make a loss: the element existed before, the run without the fault keeps
    // it, and this run does not. A room that the operation is meant to delete is missing from the
    // baseline and so does not count.
    for (const std::string& guid : run.aliveBefore)
        if (baseline.alive.count(guid) != 0 && outcome.alive.count(guid) == 0)
            result.failures.push_back(name + ": " + guid + " is lost");

    ++result.checks;
    for (const Alert& alert : outcome.alerts) {
        if (alert.id != AlertError && alert.id != AlertCommand) continue;
        const bool inBaseline =
            std::any_of(baseline.alerts.begin(), baseline.alerts.end(),
                        [&](const Alert& a) { return a.id == alert.id && a.code == alert.code; });
        // Or one of the add-on's own codes, where its rules turn the failure into a finding of their own
        // (an unreadable TOP ID of a new stamp: a TOP without rooms, 0x810E0001).
        if (!inBaseline && alert.code != CodeText(fault.code) && !IsOwnCode(alert.code))
            result.failures.push_back(name + ": alert " + std::to_string(alert.id) + " shows " + alert.code +
                                      ", not the code " + CodeText(fault.code));
    }

    ++result.checks;
    // The checks for lost elements and wrong alert codes stand above this return, so they apply
    // even when the project ended up the same.
    if (outcome.digest == baseline.digest) return; // the failure was absorbed: nothing to tell
    const unsigned used = ChannelsUsed(fault, outcome, baseline);
    // One of the operation's channels is enough. A message through a channel that the operation
    // does not list does not count as telling the user.
    if ((used & operation.channels) != 0) return;
    if (const QuietRule* rule = FindQuietRule(fault, operation.name)) {
        result.quiet.push_back(name + ": " + rule->rule);
        return;
    }
    result.failures.push_back(name + ": the outcome differs from the run without the fault, and neither " +
                              operation.expected + " told of it (" + std::to_string(outcome.alerts.size()) +
                              " alert(s), " + std::to_string(outcome.stampRows.size()) +
                              " stamp row(s); without it " + std::to_string(baseline.alerts.size()) + ", " +
                              std::to_string(baseline.stampRows.size()) + ")");
}

} // namespace

std::string Fault::Describe() const {
    return function + " call " + std::to_string(nth) + " answering " + Headless::ErrorCodeHex(code);
}

std::string FixturePath() {
    return std::string(FC_SOURCE_DIR) + "/Tests/Reliability/fixtures/sweep.json";
}

// Plays the operation without a fault for its call list alone and drops the verdicts. Repair is
// still called because it finishes the session.
std::vector<std::string> RecordCalls(const Operation& operation) {
    SweepResult ignored;
    Run run(operation, nullptr);
    Outcome outcome = run.Play(ignored);
    run.Repair(ignored);
    return outcome.calls;
}

// Makes one fault per call and code. The calls Get, Get, Link of ACAPI_Element give six:
// APIERR_GENERAL and APIERR_DELETED for the first Get, the second Get and the Link.
std::vector<Fault> FaultsFor(const std::vector<std::string>& calls) {
    std::vector<Fault> faults;
    std::map<std::string, int> seen;
    for (const std::string& function : calls) {
        // Numbered per function, not over all calls, since a fault is armed with a function name
        // and its count.
        const int nth = ++seen[function];
        if (CannotFail(function)) continue;
        faults.push_back({function, nth, APIERR_GENERAL});
        for (GSErrCode code : TestedCodes(function))
            faults.push_back({function, nth, code});
    }
    return faults;
}

SweepResult SweepOperation(const Operation& operation) {
    SweepResult result;
    // The run without a fault must pass the same handle, guard and repair checks, and its failures
    // enter the same result. It comes first because its calls determine the faults.
    Run clean(operation, nullptr);
    const Outcome baseline = clean.Play(result);
    clean.Repair(result);

    for (const Fault& fault : FaultsFor(baseline.calls)) {
        Run run(operation, &fault);
        const Outcome outcome = run.Play(result);
        // A fault that did not fire means that the run did not reach the recorded call, so it no
        // longer repeats the baseline's path. It is reported, and the run is still judged.
        if (!outcome.fired) result.failures.push_back(run.Name() + ": the fault did not fire");
        ++result.injectedCalls;
        Judge(operation, fault, run, outcome, baseline, result);
        // Marks where Repair's failures begin. With three failures here and two more from Repair,
        // entries 3 and 4 move to the known list and the resize cuts the failures back to three.
        const std::size_t judged = result.failures.size();
        run.Repair(result);
        if (const char* why = KnownResidue(fault, operation.name)) {
            for (std::size_t i = judged; i < result.failures.size(); ++i)
                result.known.push_back(result.failures[i] + " (" + why + ")");
            result.failures.resize(judged);
        }
    }
    return result;
}

} // namespace Sweep
