// Model.hpp - the headless host's project model: elements, attributes, stories, library, team, undo.
//
// The model knows nothing of the API layer or the command line. Every change goes through Add() or Edit()
// (elements) or the attribute setters, so that the open undo step records a before-image first.
#pragma once

#include "APIdefs.hpp"
#include "GuidIndex.hpp"
#include "ParamStore.hpp"
#include "Selection.hpp"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Headless {

struct Link {
    API_Guid to;
    GSFlags flags;
    bool operator==(const Link&) const = default;
};

enum class Life { Alive = 1, Deleted = 2 };

struct Element {
    API_Guid guid = APINULLGuid;
    std::string id; // readable id from the project file or made up ("zone-12", "label-3")
    API_ElemTypeID type = API_ZombieElemID;
    short floor = 0;
    API_AttributeIndex layer = 1;
    bool locked = false;
    API_Guid group = APINULLGuid;
    std::string holder; // teamwork: "" free, else the member who holds it
    Life life = Life::Alive;
    bool observed = false;

    // zone
    std::u16string number;
    std::u16string name;
    API_AttributeIndex category = 0;
    API_Coord pos = {0, 0};
    std::vector<API_Coord> polygon;   // closed outline, first point repeated last
    std::vector<Int32> pends;         // memo form (entry 0 is 0); empty: one subpolygon of all points
    std::vector<UInt32> vertexIds;    // memo form, 1-based like the coordinates; empty: made up on read
    std::array<double, 5> areas = {}; // quantity places 1, 14, 17, 18, 26
    bool areasGiven = false;          // false: derived from the polygon

    // label
    API_LblClassID labelClass = APILblClass_Symbol;
    Int32 libInd = 0;
    API_Guid parent = APINULLGuid;
    API_ElemTypeID parentType = API_ZombieElemID;
    API_Coord begC = {0, 0};
    API_Coord midC = {0, 0};
    API_Coord endC = {0, 0};

    // wall
    API_Coord wallBeg = {0, 0};
    API_Coord wallEnd = {0, 0};
    double thickness = 0.3;

    ParamStore params;       // zone: its zone stamp's parameters; label: its library part's parameters
    std::vector<Link> links; // outgoing links, in the order they were made

    bool IsAlive() const { return life == Life::Alive; }
};

struct Layer {
    API_AttributeIndex index = 0;
    std::string name;
    Int16 flags = 0; // APILay_Hidden, APILay_Locked, further bits kept as they are
};

struct LayerCombination {
    API_AttributeIndex index = 0;
    std::string name;
    std::vector<std::pair<API_AttributeIndex, Int16>> layerFlags; // applied when made current
};

struct ZoneCategory {
    API_AttributeIndex index = 0;
    std::u16string code;
    std::string name;
    bool deleted = false; // the user deleted it: the index stays counted and reads as gone (0x8106012E)
};

struct Story {
    short index = 0;
    std::u16string name;
    double level = 0.0;
};

struct LibraryPart {
    Int32 index = 0;  // library index, from 1
    std::string unId; // "{GUID}"
    std::u16string name;
    ParamList params;         // declarations with defaults
    GSResID builtInResId = 0; // nonzero: brought by an add-on's resources
};

struct Team {
    bool shared = false;
    std::string me = "me";
    std::vector<std::string> members;
    // Elements a reservation request leaves with their holder although they are free (script-set).
    std::vector<API_Guid> refuseReservation;
    // The same for the next request that asks for them only; that request uses the refusal up.
    std::vector<API_Guid> refuseNextReservation;
};

// The area rule for zones whose areas are not given: the polygon's area A (shoelace, absolute) for places
// 1, 14, 17 and 18, and 0 for place 26, which makes every derived zone consistent.
std::array<double, 5> DeriveZoneAreas(const std::vector<API_Coord>& polygon);
// The same for an outline with holes: pends in memo form; the first subpolygon is the outline, the others
// are holes whose areas are taken off.
std::array<double, 5> DeriveZoneAreas(const std::vector<API_Coord>& polygon, const std::vector<Int32>& pends);

// Why the host refuses to change an element (Change, Delete, Tool); None when it may be changed.
enum class Refusal { None = 0, Locked = 1, LockedLayer = 2, HiddenLayer = 3, NotMine = 4, Grouped = 5 };
// Element_Tool only checks the layer and the workspace: it is how locks and groups are taken off.
enum class ChangeKind { Edit = 1, Tool = 2 };

class Model {
public:
    Model();

    // ---- elements: O(1) lookups; lists in creation order ----
    Element* Find(const API_Guid& guid); // alive or deleted; nullptr if never existed
    const Element* Find(const API_Guid& guid) const;
    Element* FindAlive(const API_Guid& guid);
    const Element* FindAlive(const API_Guid& guid) const;
    Element* FindById(const std::string& id);
    const std::vector<API_Guid>& ElementsOfType(API_ElemTypeID type) const; // alive and deleted
    const std::vector<API_Guid>& AllElements() const;                       // alive and deleted
    // Element lists by slot, for passes over a whole type that need not visit each element: slots are
    // numbered in creation order (slot i is AllElements()[i]), and whether a slot is alive is read from a
    // dense array kept beside the elements, not from the element.
    const std::vector<std::size_t>& SlotsOfType(API_ElemTypeID type) const; // alive and deleted
    std::size_t SlotCount() const { return all.size(); }
    bool AliveAt(std::size_t slot) const {
        // An element changed since the last refresh may have changed its life: it is asked itself.
        if (slot < isLinksDirty.size() && isLinksDirty[slot]) return elements[slot]->IsAlive();
        return alive[slot] != 0;
    }
    const API_Guid& GuidAt(std::size_t slot) const { return all[slot]; }
    const Element& At(std::size_t slot) const { return *elements[slot]; }
    // The element's parameters as a params handle (the caller's, FreeParams), copied from its store;
    // nullptr for a GUID that never existed.
    API_AddParType** EncodedParams(const API_Guid& guid) const;
    // The same for an alive element, found by its slot: false when the GUID names no alive element;
    // *handle is nullptr for an element without parameters.
    bool AliveParams(const API_Guid& guid, API_AddParType*** handle) const;
    bool AliveParamsAt(std::size_t slot, API_AddParType*** handle) const; // the same by slot
    // Adds an element; a null guid gets the next generated one, an empty id a made-up one. Records the
    // creation in the open undo step.
    Element& Add(Element element);
    // The element to change, after recording its before-image in the open undo step.
    Element& Edit(const API_Guid& guid);
    // The element whose links (and nothing else) are to change: the open step records only its links, a
    // small image where a whole one would copy every parameter. A later Edit in the same step records the
    // rest.
    Element& EditLinks(const API_Guid& guid);
    API_Guid NewGuid(); // never an element's GUID nor a reserved one
    // Keeps NewGuid from making this GUID: a reader reserves every GUID its file gives before it makes any.
    void ReserveGuid(const API_Guid& guid);
    // Drops the reservations that elements now hold (NewGuid avoids those anyway); others, such as group
    // GUIDs, stay reserved.
    void ForgetReservedGuids();
    void Reserve(std::size_t count); // room for count elements, for loading large projects
    // Marks the element deleted (recorded in the open step); its links stay readable until the next purge.
    void Delete(const API_Guid& guid); // and the labels attached to it, in the same undo step
    std::vector<API_Guid> AttachedLabels(const API_Guid& guid) const; // the living ones
    // Alive, or deleted and not yet purged: GetLinks may answer.
    bool LinksReadable(const Element& element) const;
    Refusal WhyRefused(const Element& element, ChangeKind kind) const;
    // A hint that the element at slot is read soon: its index entry and its record are asked into the
    // cache. A pass over a list reads elements far apart in memory, and its reads use fields all over the
    // record (header, texts, areas, parameters).
    void Prefetch(std::size_t slot) const {
        byGuid.Prefetch(all[slot]);
        const auto* record = reinterpret_cast<const char*>(elements[slot].get());
        for (std::size_t offset = 0; offset < sizeof(Element); offset += 64)
            __builtin_prefetch(record + offset);
    }

    // ---- attributes ----
    std::map<API_AttributeIndex, Layer> layers;
    std::map<API_AttributeIndex, ZoneCategory> zoneCategories;
    API_AttributeIndex zoneCategoryCount = 0; // N: highest index in use, free indices below allowed
    std::map<API_AttributeIndex, LayerCombination> layerCombinations;
    API_AttributeIndex currentLayerCombination = 0;
    void SetLayerFlags(API_AttributeIndex layer, Int16 flags); // records for undo
    Layer& EditLayer(API_AttributeIndex layer); // after recording its before-image; created when missing
    void ApplyLayerCombination(API_AttributeIndex combination); // records for undo
    // The category to change, after recording its before-image; created empty when missing.
    ZoneCategory& EditZoneCategory(API_AttributeIndex index);

    // ---- stories ----
    std::vector<Story> stories;
    short currentStory = 0;

    // ---- environment ----
    bool suspendGroups = false;
    Selection selection; // in the order selected, each element once

    // ---- library, defaults ----
    std::vector<LibraryPart> library;                  // library[i].index == i + 1
    LibraryPart* FindLibPart(const std::string& unId); // "{GUID}", letter case ignored
    LibraryPart* LibPartByIndex(Int32 index);
    // Adds the part unless one of its unique id is there (then only its declarations are refreshed);
    // returns its library index.
    Int32 AddLibraryPart(LibraryPart part);
    Element zoneDefault;  // type API_ZoneID
    Element labelDefault; // type API_LabelID

    Team team;
    // The IFC file this project was imported from, and a digest of its bytes when it was, so that an export
    // writes it back as it was; empty for a project opened or made otherwise.
    std::string importedIfcPath;
    std::size_t importedIfcDigest = 0;
    // The area profiles the project's schedule, workbook and report state figures by (shipped names or
    // profile files), and the settings it gives them, "PROFILE.SETTING" to a value (docs/areas.md).
    std::vector<std::string> areaProfiles;
    std::map<std::string, double> areaSettings;
    std::string areaProfileFolder; // a profile file the project names by a relative path is read from here
    bool InMyWorkspace(const Element& element) const; // true for every element of an unshared project

    // ---- undo ----
    // One step per user action or undoable command. Begin/End nest: only the outermost opens a step.
    void BeginStep(const std::string& name);
    void EndStep();
    bool InStep() const;
    // Take back the last step (true) or bring it again; the guids of elements that changed, with what
    // happened to them: 1 it came (back) into being (a deletion undone, a creation redone), 2 it changed,
    // 3 it went (a creation undone, a deletion redone), 4 only its links changed. Teamwork holders and
    // observers are not part of a step.
    static constexpr int RestoredBack = 1, RestoredChanged = 2, RestoredRemoved = 3, RestoredLinks = 4;
    struct Restored {
        API_Guid guid;
        int what;
    };
    bool Undo(std::vector<Restored>* restored, std::string* name);
    bool Redo(std::vector<Restored>* restored, std::string* name);
    // How many steps have been made, undone or redone, and the elements the last of them recorded: a reader
    // that noted the count before an action knows what the action changed when it grew by exactly one.
    UInt64 StepsTaken() const { return stepsTaken; }
    std::vector<API_Guid> LastStepElements() const;
    std::vector<std::string> UndoNames() const;
    std::vector<std::string> RedoNames() const;

    // Removes every link to or from elements deleted since the last purge (end of a batch or command). The
    // links into a gone element are found through the reverse-link index: only their holders are visited.
    void PurgeDeletedLinks();
    void NoteDeleted(const API_Guid& guid);
    // Brings the reverse-link index up to date with every element changed since its last refresh. Done at
    // the end of each step, undo and redo and before a purge; a reader that fills a new model calls it
    // once at the end, so that the first purge does not pay for the whole project.
    void IndexLinks();

private:
    struct Step;
    std::vector<std::unique_ptr<Element>> elements;
    GuidIndex byGuid;
    std::unordered_map<std::string, std::size_t> byId;
    std::map<API_ElemTypeID, std::vector<API_Guid>> byType;
    std::map<API_ElemTypeID, std::vector<std::size_t>> slotsByType; // byType's elements by slot
    std::vector<unsigned char> alive;     // by slot, as of the last refresh of linksDirty (or the slot's Add)
    std::vector<API_Guid> all;
    std::vector<API_Guid> deletedSincePurge;
    std::unordered_set<API_Guid> pendingPurge; // deletedSincePurge, for O(1) tests
    // Reverse links: for each linked-to GUID, the slots that hold or held a link to it (a superset: a holder
    // is checked before its links are touched). Slots whose links may have changed since the last refresh
    // wait in linksDirty; every change of an element goes through Add, Edit or an undo swap, which mark it.
    std::unordered_map<API_Guid, std::vector<std::size_t>> incoming;
    std::vector<std::size_t> linksDirty;
    std::vector<bool> isLinksDirty; // by slot
    void MarkLinksDirty(std::size_t slot);
    void Record(std::size_t slot);
    void RecordLinks(std::size_t slot);
    bool SwapStep(Step& step, std::vector<Restored>* restored);
    std::vector<std::unique_ptr<Step>> undoSteps;
    std::vector<std::unique_ptr<Step>> redoSteps;
    std::unique_ptr<Step> openStep;
    UInt64 stepsTaken = 0;
    std::vector<std::size_t> lastStepSlots;
    void NoteStep(const Step& step);
    int stepDepth = 0;
    UInt64 guidCounter = 0;
    std::unordered_set<API_Guid> reservedGuids;
    std::map<API_ElemTypeID, int> idCounters;

public:
    ~Model();
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;
};

} // namespace Headless
