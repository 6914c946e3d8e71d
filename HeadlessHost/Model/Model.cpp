// Model.cpp - the project model: element storage and indexes, attributes, library, teamwork, undo steps.
#include "Model.hpp"

#include "PartVocabulary.hpp"
#include "Ring.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>
#include <unordered_set>

namespace Headless {

namespace {

// begin and end are 0-based, end exclusive. The absolute value makes the result independent of the
// direction in which the ring runs.
double RingArea(const std::vector<API_Coord>& points, std::size_t begin, std::size_t end) {
    return std::fabs(Geometry::TwiceSignedArea(points.data() + begin, points.data() + end)) / 2.0;
}

// The first four areas are the same derived figure and the last one is zero.
std::array<double, 5> AreasOf(double area) {
    return {area, area, area, area, 0.0};
}

// splitmix64: a fixed seed gives the same GUIDs on every run, and the bits look like real GUIDs.
UInt64 Mix(UInt64 x) {
    // Each step can be reversed, so different inputs give different outputs. NewGuid still checks
    // for repeats, because it overwrites some of the bits.
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

const char* IdPrefix(API_ElemTypeID type) {
    switch (type) {
    case API_ZoneID:
        return "zone-";
    case API_LabelID:
        return "label-";
    case API_WallID:
        return "wall-";
    default:
        return "element-";
    }
}

bool SameTextIgnoringCase(const std::string& a, const std::string& b) {
    // The sizes are compared first, since std::equal reads as many characters of b as a has. The
    // casts are needed because std::tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// ElementsOfType returns a reference, so a type without elements needs an empty list that outlives
// the call.
const std::vector<API_Guid> noElements;

// Exact comparison without tolerance: it tells whether a value was changed at all, not whether two
// points are close.
bool SameCoord(const API_Coord& a, const API_Coord& b) {
    return a.x == b.x && a.y == b.y;
}

bool SamePolygon(const std::vector<API_Coord>& a, const std::vector<API_Coord>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), SameCoord);
}

// Everything a user could see change, links and teamwork holder aside.
bool SameExceptLinks(const Element& a, const Element& b) {
    // SwapStep uses this to tell a links-only change from a real one. A field of Element that is
    // not compared here would let its undo be reported as RestoredLinks.
    return a.type == b.type && a.floor == b.floor && a.layer == b.layer && a.locked == b.locked &&
           a.group == b.group && a.life == b.life && a.observed == b.observed && a.number == b.number &&
           a.name == b.name && a.category == b.category && SameCoord(a.pos, b.pos) &&
           SamePolygon(a.polygon, b.polygon) && a.pends == b.pends && a.vertexIds == b.vertexIds &&
           a.areas == b.areas && a.areasGiven == b.areasGiven && a.labelClass == b.labelClass &&
           a.libInd == b.libInd && a.parent == b.parent && a.parentType == b.parentType &&
           SameCoord(a.begC, b.begC) && SameCoord(a.midC, b.midC) && SameCoord(a.endC, b.endC) &&
           SameCoord(a.wallBeg, b.wallBeg) && SameCoord(a.wallEnd, b.wallEnd) && a.thickness == b.thickness &&
           a.params == b.params;
}

} // namespace

std::array<double, 5> DeriveZoneAreas(const std::vector<API_Coord>& polygon) {
    return AreasOf(RingArea(polygon, 0, polygon.size()));
}

std::array<double, 5> DeriveZoneAreas(const std::vector<API_Coord>& polygon,
                                      const std::vector<Int32>& pends) {
    // Fewer than two ends describe no subpolygon, so all the points form one ring.
    if (pends.size() < 2) return DeriveZoneAreas(polygon);
    // pends index the 1-based coordinates: subpolygon k holds coordinates pends[k-1]+1 .. pends[k].
    double area = 0.0;
    for (std::size_t k = 1; k < pends.size(); ++k) {
        // The 1-based coordinate pends[k-1] + 1 is index pends[k-1] in the vector, so the ends
        // serve directly as a half-open range: {0, 5, 10} gives 0..5 and 5..10. Clamping keeps odd
        // values inside the polygon.
        std::size_t begin = static_cast<std::size_t>(std::max(pends[k - 1], 0));
        std::size_t end = std::min(static_cast<std::size_t>(std::max(pends[k], 0)), polygon.size());
        if (end <= begin) continue;
        double ring = RingArea(polygon, begin, end);
        // The first ring is the outline and later ones are holes: 20 with a hole of 3 gives 17.
        // Should the holes exceed the outline, the result is held at 0.
        area += k == 1 ? ring : -ring;
    }
    return AreasOf(std::max(area, 0.0));
}

// One undo step: before-images of what it touched, each taken once, at the first change. Undo and redo
// swap the images with the model, so the same record serves both directions.
struct Model::Step {
    std::string name;
    std::vector<std::pair<std::size_t, Element>> elements; // slot in Model::elements, image
    // Per image: it holds only the element's links (the step changed nothing else of it, so far).
    std::vector<bool> linksOnly;
    // Lets Record and RecordLinks see at once whether a slot already has its image, and which one.
    std::unordered_map<std::size_t, std::size_t> touched; // slot -> position in elements
    // An image without a value means the entry did not exist before the change, so swapping it in
    // erases the entry.
    std::vector<std::pair<API_AttributeIndex, std::optional<Layer>>> layers;
    std::vector<std::pair<API_AttributeIndex, std::optional<ZoneCategory>>> categories;
    std::optional<API_AttributeIndex> layerCombination;

    // Asks whether anything was recorded, not whether it differs: an Edit whose caller changes
    // nothing still makes the step count.
    bool Empty() const {
        return elements.empty() && layers.empty() && categories.empty() && !layerCombination.has_value();
    }
};

Model::Model() {
    // A new model starts with one story, one layer and the defaults for zones and labels. No step
    // is open here, so none of it can be undone.
    stories.push_back(Story{0, u"Ground floor", 0.0});
    layers[1] = Layer{1, "Base layer", 0};
    zoneDefault.type = API_ZoneID;
    zoneDefault.params.push_back(
        ParamValue{Vocabulary::RoomTopId, APIParT_CString, API_ParSimple, 0, 0, 0.0, u"", {}, {}});
    labelDefault.type = API_LabelID;
    labelDefault.labelClass = APILblClass_Text;
}

Model::~Model() = default;

// Finds deleted elements too, since deletion only sets their life; FindAlive leaves them out.
// Elements are held by pointer, so the result stays valid while the model grows.
Element* Model::Find(const API_Guid& guid) {
    const std::size_t* slot = byGuid.Find(guid);
    return slot == nullptr ? nullptr : elements[*slot].get();
}

const Element* Model::Find(const API_Guid& guid) const {
    const std::size_t* slot = byGuid.Find(guid);
    return slot == nullptr ? nullptr : elements[*slot].get();
}

Element* Model::FindAlive(const API_Guid& guid) {
    Element* element = Find(guid);
    return element != nullptr && element->IsAlive() ? element : nullptr;
}

const Element* Model::FindAlive(const API_Guid& guid) const {
    const Element* element = Find(guid);
    return element != nullptr && element->IsAlive() ? element : nullptr;
}

Element* Model::FindById(const std::string& id) {
    auto it = byId.find(id);
    return it == byId.end() ? nullptr : elements[it->second].get();
}

// In order of addition. Deletion leaves an element's entry in the list, so a caller that wants
// living ones must check, as AttachedLabels does.
const std::vector<API_Guid>& Model::ElementsOfType(API_ElemTypeID type) const {
    auto it = byType.find(type);
    return it == byType.end() ? noElements : it->second;
}

// Null stands for an unknown GUID. The element's life is not looked at, unlike in AliveParams.
API_AddParType** Model::EncodedParams(const API_Guid& guid) const {
    const std::size_t* slot = byGuid.Find(guid);
    return slot == nullptr ? nullptr : elements[*slot]->params.Encode();
}

bool Model::AliveParams(const API_Guid& guid, API_AddParType*** handle) const {
    const std::size_t* slot = byGuid.Find(guid);
    return slot != nullptr && AliveParamsAt(*slot, handle);
}

// The return value separates two cases that a null handle alone would blur: false is an element
// that is not alive, with the handle left untouched; true with a null handle is a living element
// without params.
bool Model::AliveParamsAt(std::size_t slot, API_AddParType*** handle) const {
    if (!AliveAt(slot)) return false;
    const ParamStore& params = elements[slot]->params;
    *handle = params.empty() ? nullptr : params.Encode();
    return true;
}

const std::vector<std::size_t>& Model::SlotsOfType(API_ElemTypeID type) const {
    static const std::vector<std::size_t> noSlots;
    auto it = slotsByType.find(type);
    return it == slotsByType.end() ? noSlots : it->second;
}

const std::vector<API_Guid>& Model::AllElements() const {
    return all;
}

// The count is the total to make room for, not a number to add to what is there.
void Model::Reserve(std::size_t count) {
    elements.reserve(count);
    alive.reserve(count);
    byGuid.Reserve(count);
    byId.reserve(count);
    all.reserve(count);
}

API_Guid Model::NewGuid() {
    for (;;) {
        // The counter moves on for rejected candidates too, so each round tries a new value, and
        // the sequence is the same on every run.
        UInt64 hi = Mix(++guidCounter);
        UInt64 lo = Mix(hi ^ 0x5DEECE66Dull);
        API_Guid guid;
        guid.time_low = static_cast<UInt32>(hi >> 32);
        guid.time_mid = static_cast<UInt16>(hi >> 16);
        // Keeps 12 bits and puts 4 in the top digit, the version of a random GUID: low bits 0xABCD
        // become 0x4BCD. The next line sets the variant the same way, giving a byte from 0x80 to
        // 0xBF.
        guid.time_hi_and_version = static_cast<UInt16>((hi & 0x0FFF) | 0x4000);
        guid.clock_seq_hi_and_reserved = static_cast<UInt8>(((lo >> 56) & 0x3F) | 0x80);
        guid.clock_seq_low = static_cast<UInt8>(lo >> 48);
        for (int i = 0; i < 6; ++i)
            guid.node[i] = static_cast<UInt8>(lo >> (8 * (5 - i)));
        if (byGuid.Find(guid) == nullptr && guid != APINULLGuid && reservedGuids.count(guid) == 0)
            return guid;
    }
}

// Keeps NewGuid from handing out a GUID that is promised to an element not yet added.
void Model::ReserveGuid(const API_Guid& guid) {
    reservedGuids.insert(guid);
}

void Model::ForgetReservedGuids() {
    // Once an element with the GUID exists, byGuid itself blocks it and the reservation is no
    // longer needed.
    std::erase_if(reservedGuids, [&](const API_Guid& guid) { return byGuid.Find(guid) != nullptr; });
}

Element& Model::Add(Element element) {
    if (element.guid == APINULLGuid) element.guid = NewGuid();
    // The slot is the position the element will take at the end of this method. Slots are shared
    // by elements, alive and the indexes, so the lists have to grow together.
    std::size_t slot = elements.size();
    auto [existingSlot, added] = byGuid.TryEmplace(element.guid, slot);
    if (!added) {
        // The same GUID again replaces the element in its place, as an edit.
        Record(existingSlot);
        Element& existing = *elements[existingSlot];
        // An element given without an id keeps the one its predecessor had, and byId needs no
        // change.
        if (element.id.empty() || element.id == existing.id)
            element.id = existing.id;
        else {
            byId.erase(existing.id);
            byId[element.id] = existingSlot;
        }
        existing = std::move(element);
        MarkLinksDirty(existingSlot);
        return existing;
    }
    if (element.id.empty() || byId.count(element.id) != 0) {
        std::string stem = element.id.empty() ? IdPrefix(element.type) : element.id + "-";
        // The counter belongs to the type, whatever the stem. After "zone-1" and "zone-2", another
        // zone whose id "A" is taken becomes "A-3"; the loop goes on past ids already in use.
        int& counter = idCounters[element.type];
        do
            element.id = stem + std::to_string(++counter);
        while (byId.count(element.id) != 0);
    }
    byId.emplace(element.id, slot);
    byType[element.type].push_back(element.guid);
    slotsByType[element.type].push_back(slot);
    all.push_back(element.guid);
    alive.push_back(element.IsAlive() ? 1 : 0);
    // The stub is copied before the element is moved into the store below. Undo swaps it in, which
    // makes the element deleted, and the full element becomes the image that a redo needs.
    if (openStep) {
        // Before the step the element did not exist: a deleted stub without links stands for that.
        Element stub = element;
        stub.life = Life::Deleted;
        stub.links.clear();
        openStep->touched.emplace(slot, openStep->elements.size());
        openStep->elements.emplace_back(slot, std::move(stub));
        openStep->linksOnly.push_back(false);
    }
    elements.push_back(std::make_unique<Element>(std::move(element)));
    // Without links there is nothing to index, and alive has been set above.
    if (!elements.back()->links.empty()) MarkLinksDirty(slot);
    return *elements.back();
}

// Must run before the element is changed, as it copies what is there now. Only the first whole
// image in a step is kept, so the undo goes back to the state before the step. Outside a step
// nothing is recorded.
void Model::Record(std::size_t slot) {
    if (!openStep) return;
    if (auto it = openStep->touched.find(slot); it != openStep->touched.end()) {
        if (!openStep->linksOnly[it->second]) return;
        // The links changed first: the whole image is the element now with the links it had then.
        Element& image = openStep->elements[it->second].second;
        Element whole = *elements[slot];
        whole.links = std::move(image.links);
        image = std::move(whole);
        openStep->linksOnly[it->second] = false;
        return;
    }
    openStep->touched.emplace(slot, openStep->elements.size());
    openStep->elements.emplace_back(slot, *elements[slot]);
    openStep->linksOnly.push_back(false);
}

void Model::RecordLinks(std::size_t slot) {
    // A slot already touched has its earlier links in either kind of image, so a second one would
    // only overwrite the older state.
    if (!openStep || openStep->touched.count(slot) != 0) return;
    Element image;
    // Only the GUID and the links are filled in; linksOnly keeps SwapStep from taking the other,
    // default fields for the element's content.
    image.guid = elements[slot]->guid;
    image.links = elements[slot]->links;
    openStep->touched.emplace(slot, openStep->elements.size());
    openStep->elements.emplace_back(slot, std::move(image));
    openStep->linksOnly.push_back(true);
}

// The caller may change nothing but the links: only those are saved, so any other change would be
// lost to undo. Edit is the way to change the rest.
Element& Model::EditLinks(const API_Guid& guid) {
    const std::size_t* found = byGuid.Find(guid);
    if (found == nullptr) throw std::out_of_range("Model::EditLinks: no element with that GUID");
    const std::size_t slot = *found;
    RecordLinks(slot);
    MarkLinksDirty(slot);
    return *elements[slot];
}

// Saves the image before handing out the element, so the caller changes it afterwards. The slot is
// marked even if the links stay as they are, because IndexLinks also refreshes the alive flag.
// Unknown GUIDs throw.
Element& Model::Edit(const API_Guid& guid) {
    const std::size_t* found = byGuid.Find(guid);
    if (found == nullptr) throw std::out_of_range("Model::Edit: no element with that GUID");
    const std::size_t slot = *found;
    Record(slot);
    MarkLinksDirty(slot);
    return *elements[slot];
}

void Model::Delete(const API_Guid& guid) {
    Edit(guid).life = Life::Deleted;
    NoteDeleted(guid);
    // An attached label goes with its element, as in the host: one left behind would name an element that
    // is gone. Both are edits of the same step, so one undo brings both back.
    for (const API_Guid& label : AttachedLabels(guid))
        Delete(label);
}

std::vector<API_Guid> Model::AttachedLabels(const API_Guid& guid) const {
    std::vector<API_Guid> attached;
    for (const API_Guid& label : ElementsOfType(API_LabelID))
        if (const Element* e = FindAlive(label); e != nullptr && e->parent == guid) attached.push_back(label);
    return attached;
}

// The set answers LinksReadable quickly and keeps a GUID from being listed twice; the vector keeps
// the order of deletion.
void Model::NoteDeleted(const API_Guid& guid) {
    if (pendingPurge.insert(guid).second) deletedSincePurge.push_back(guid);
}

// A deleted element's links can still be read until PurgeDeletedLinks runs.
bool Model::LinksReadable(const Element& element) const {
    return element.IsAlive() || pendingPurge.count(element.guid) != 0;
}

void Model::MarkLinksDirty(std::size_t slot) {
    if (slot >= isLinksDirty.size()) isLinksDirty.resize(std::max(slot + 1, elements.size() + 1), false);
    // The flag keeps a slot from being queued more than once, however many edits it gets before
    // IndexLinks.
    if (isLinksDirty[slot]) return;
    isLinksDirty[slot] = true;
    linksDirty.push_back(slot);
}

// Adds the slots of changed elements to the index of who links to whom. Entries for links since
// removed stay, so incoming names possible holders and a user must look at the actual links, as
// PurgeDeletedLinks does.
void Model::IndexLinks() {
    for (std::size_t slot : linksDirty) {
        isLinksDirty[slot] = false;
        alive[slot] = elements[slot]->IsAlive() ? 1 : 0;
        for (const Link& link : elements[slot]->links) {
            std::vector<std::size_t>& holders = incoming[link.to];
            if (std::find(holders.begin(), holders.end(), slot) == holders.end()) holders.push_back(slot);
        }
    }
    linksDirty.clear();
}

void Model::PurgeDeletedLinks() {
    if (deletedSincePurge.empty()) return;
    // Links set since the last pass must be in the index first, or their holders would be missed
    // below.
    IndexLinks();
    std::vector<API_Guid> gone;
    for (const API_Guid& guid : deletedSincePurge) {
        const Element* element = Find(guid);
        if (element == nullptr || element->IsAlive()) continue; // brought back in the meantime
        gone.push_back(guid);
        // Goes through EditLinks so that an open step keeps the old links and can bring them back.
        if (!element->links.empty()) EditLinks(guid).links.clear();
    }
    deletedSincePurge.clear();
    pendingPurge.clear();
    // Links into a gone element live on the other side: visit only the slots the index names for it.
    for (const API_Guid& guid : gone) {
        auto holders = incoming.find(guid);
        if (holders == incoming.end()) continue;
        auto dead = [&](const Link& link) { return link.to == guid; };
        for (std::size_t slot : holders->second) {
            const Element& element = *elements[slot];
            // The index may name a holder that has since dropped the link or been deleted. Passing
            // over it also avoids recording an image for an unchanged element.
            if (!element.IsAlive() || std::none_of(element.links.begin(), element.links.end(), dead))
                continue;
            // Recorded before the erase. The slot is not marked dirty, because links are only
            // taken away and no new holder has to be indexed.
            RecordLinks(slot);
            auto& links = elements[slot]->links;
            links.erase(std::remove_if(links.begin(), links.end(), dead), links.end());
        }
        // Whoever links to it again (an undo, a new link) is marked and indexed afresh.
        incoming.erase(holders);
    }
    IndexLinks();
}

// Returns the first reason that applies, in this order: the element's own lock, its layer, the
// workspace, the group. The own lock and the group matter only for ChangeKind::Edit, and a layer
// the model does not know refuses nothing.
Refusal Model::WhyRefused(const Element& element, ChangeKind kind) const {
    if (kind == ChangeKind::Edit && element.locked) return Refusal::Locked;
    if (auto it = layers.find(element.layer); it != layers.end()) {
        if (it->second.flags & APILay_Locked) return Refusal::LockedLayer;
        if (it->second.flags & APILay_Hidden) return Refusal::HiddenLayer;
    }
    if (!InMyWorkspace(element)) return Refusal::NotMine;
    if (kind == ChangeKind::Edit && element.group != APINULLGuid && !suspendGroups) return Refusal::Grouped;
    return Refusal::None;
}

bool Model::InMyWorkspace(const Element& element) const {
    // Without sharing, every element is one's own, whatever its holder says.
    return !team.shared || element.holder == team.me;
}

// ---- attributes ----

Layer& Model::EditLayer(API_AttributeIndex layer) {
    // The image is taken before the lookup below, which creates a missing layer; the other way
    // round the step would record the new layer as having existed.
    if (openStep) {
        auto& images = openStep->layers;
        bool seen = std::any_of(images.begin(), images.end(),
                                [&](const auto& image) { return image.first == layer; });
        if (!seen) {
            auto it = layers.find(layer);
            images.emplace_back(layer, it == layers.end() ? std::nullopt : std::optional<Layer>(it->second));
        }
    }
    Layer& target = layers[layer];
    target.index = layer;
    return target;
}

void Model::SetLayerFlags(API_AttributeIndex layer, Int16 flags) {
    EditLayer(layer).flags = flags;
}

void Model::ApplyLayerCombination(API_AttributeIndex combination) {
    auto it = layerCombinations.find(combination);
    // An unknown combination changes nothing, the current one included.
    if (it == layerCombinations.end()) return;
    // Only the first change in a step is saved, so after two combinations in one step the undo
    // returns to the one before both.
    if (openStep && !openStep->layerCombination.has_value())
        openStep->layerCombination = currentLayerCombination;
    // Layers that no longer exist are passed over, since SetLayerFlags would create them. Each
    // change goes through EditLayer and is recorded in the step.
    for (const auto& [layer, flags] : it->second.layerFlags)
        if (layers.count(layer) != 0) SetLayerFlags(layer, flags);
    currentLayerCombination = combination;
}

ZoneCategory& Model::EditZoneCategory(API_AttributeIndex index) {
    // As in EditLayer, the earlier state is saved before the lookup that may create the category.
    if (openStep) {
        auto& images = openStep->categories;
        bool seen = std::any_of(images.begin(), images.end(),
                                [&](const auto& image) { return image.first == index; });
        if (!seen) {
            auto it = zoneCategories.find(index);
            images.emplace_back(index, it == zoneCategories.end() ? std::nullopt
                                                                  : std::optional<ZoneCategory>(it->second));
        }
    }
    ZoneCategory& category = zoneCategories[index];
    category.index = index;
    // Follows the highest index used, not the number of entries: editing index 7 in an empty model
    // gives 7.
    zoneCategoryCount = std::max(zoneCategoryCount, index);
    return category;
}

// ---- library ----

LibraryPart* Model::FindLibPart(const std::string& unId) {
    for (LibraryPart& part : library)
        if (SameTextIgnoringCase(part.unId, unId)) return &part;
    return nullptr;
}

LibraryPart* Model::LibPartByIndex(Int32 index) {
    // Parts get index = position + 1 when added, so the direct look usually hits. The index is
    // compared all the same, and the scan finds parts that sit elsewhere.
    if (index >= 1 && static_cast<std::size_t>(index) <= library.size() && library[index - 1].index == index)
        return &library[index - 1];
    for (LibraryPart& part : library)
        if (part.index == index) return &part;
    return nullptr;
}

Int32 Model::AddLibraryPart(LibraryPart part) {
    // A part with the same unId, ignoring case, is updated in place and keeps its index. Its
    // params are always replaced; an empty name or a zero builtInResId leaves the existing value.
    if (LibraryPart* existing = FindLibPart(part.unId)) {
        existing->params = std::move(part.params);
        if (!part.name.empty()) existing->name = std::move(part.name);
        if (part.builtInResId != 0) existing->builtInResId = part.builtInResId;
        return existing->index;
    }
    part.index = static_cast<Int32>(library.size()) + 1;
    library.push_back(std::move(part));
    return library.back().index;
}

// ---- undo ----

void Model::BeginStep(const std::string& name) {
    // Steps nest: only the outermost call opens one and gives it its name, and changes of inner
    // calls are gathered in it.
    if (stepDepth++ == 0) {
        openStep = std::make_unique<Step>();
        openStep->name = name;
    }
}

void Model::EndStep() {
    // An EndStep without a BeginStep is ignored, and an inner one only lowers the depth.
    if (stepDepth == 0 || --stepDepth > 0) return;
    std::unique_ptr<Step> step = std::move(openStep);
    // Runs before the empty check, so pending link marks are worked off even when no step is kept.
    IndexLinks();
    if (step->Empty()) return; // a command that changed nothing leaves no step behind
    NoteStep(*step);
    undoSteps.push_back(std::move(step));
    // A new change makes the undone steps inapplicable: their images belong to a state the model
    // has left. An empty step returns earlier and keeps them.
    redoSteps.clear();
}

bool Model::InStep() const {
    return stepDepth > 0;
}

// Exchanges each image with the model's state, so the step then holds what is needed to go the
// other way. Calling it twice restores the model; Undo and Redo differ only in the list they take
// the step from.
bool Model::SwapStep(Step& step, std::vector<Restored>* restored) {
    for (std::size_t i = 0; i < step.elements.size(); ++i) {
        auto& [slot, image] = step.elements[i];
        Element& current = *elements[slot];
        // The image has no content besides its links, so copying it whole would wipe the element.
        if (step.linksOnly[i]) {
            std::swap(current.links, image.links);
            MarkLinksDirty(slot);
            if (restored != nullptr && current.IsAlive())
                restored->push_back(Restored{current.guid, RestoredLinks});
            continue;
        }
        bool wasAlive = current.IsAlive();
        // The image is copied into the element's own storage rather than swapped in: the project keeps its
        // memory where it was, and what the next action reads is not spread over the blocks the step made.
        Element previous = current;
        current = image;
        MarkLinksDirty(slot);
        // Reservations and observers belong to the team and the add-on, not to the model's history.
        current.holder = std::move(previous.holder);
        current.observed = previous.observed;
        previous.holder = std::move(image.holder);
        previous.observed = image.observed;
        image = std::move(previous);
        if (wasAlive && !current.IsAlive())
            NoteDeleted(current.guid); // readable links until the undo's batch ends, as for a deletion
        if (restored == nullptr) continue;
        int what = 0;
        // Judged by life before and after: back, removed, or alive both times and then compared.
        // An element dead on both sides is not reported.
        if (!wasAlive && current.IsAlive())
            what = RestoredBack;
        else if (wasAlive && !current.IsAlive())
            what = RestoredRemoved;
        else if (current.IsAlive())
            what = SameExceptLinks(current, image) ? RestoredLinks : RestoredChanged;
        if (what != 0) restored->push_back(Restored{current.guid, what});
    }
    // The present state is saved before the image is applied. A layer created in the step is
    // erased by undo, and the image then holds it for the redo.
    for (auto& [index, image] : step.layers) {
        auto it = layers.find(index);
        std::optional<Layer> current = it == layers.end() ? std::nullopt : std::optional<Layer>(it->second);
        if (image.has_value())
            layers[index] = *image;
        else if (it != layers.end())
            layers.erase(it);
        image = std::move(current);
    }
    for (auto& [index, image] : step.categories) {
        auto it = zoneCategories.find(index);
        std::optional<ZoneCategory> current =
            it == zoneCategories.end() ? std::nullopt : std::optional<ZoneCategory>(it->second);
        if (image.has_value())
            zoneCategories[index] = *image;
        else if (it != zoneCategories.end())
            zoneCategories.erase(it);
        image = std::move(current);
    }
    if (step.layerCombination.has_value()) std::swap(*step.layerCombination, currentLayerCombination);
    return true;
}

bool Model::Undo(std::vector<Restored>* restored, std::string* name) {
    // Refused while a step is open, as its images would mix with those being swapped in.
    if (InStep() || undoSteps.empty()) return false;
    std::unique_ptr<Step> step = std::move(undoSteps.back());
    undoSteps.pop_back();
    SwapStep(*step, restored);
    // SwapStep only marks the slots; the link index and alive flags are brought up to date here,
    // before the caller reads them.
    IndexLinks();
    if (name != nullptr) *name = step->name;
    NoteStep(*step);
    redoSteps.push_back(std::move(step));
    return true;
}

bool Model::Redo(std::vector<Restored>* restored, std::string* name) {
    if (InStep() || redoSteps.empty()) return false;
    std::unique_ptr<Step> step = std::move(redoSteps.back());
    redoSteps.pop_back();
    SwapStep(*step, restored);
    IndexLinks();
    if (name != nullptr) *name = step->name;
    NoteStep(*step);
    undoSteps.push_back(std::move(step));
    return true;
}

// Runs for a finished step and also for each undo and redo, so the counter grows in both
// directions and the slots are those of the latest action.
void Model::NoteStep(const Step& step) {
    ++stepsTaken;
    lastStepSlots.clear();
    for (const auto& [slot, image] : step.elements)
        lastStepSlots.push_back(slot);
}

// Includes elements that only had their links touched and elements that are now deleted.
std::vector<API_Guid> Model::LastStepElements() const {
    std::vector<API_Guid> guids;
    for (std::size_t slot : lastStepSlots)
        guids.push_back(elements[slot]->guid);
    return guids;
}

std::vector<std::string> Model::UndoNames() const {
    std::vector<std::string> names;
    // Newest first: the first name is the step that Undo would take next.
    for (auto it = undoSteps.rbegin(); it != undoSteps.rend(); ++it)
        names.push_back((*it)->name);
    return names;
}

std::vector<std::string> Model::RedoNames() const {
    std::vector<std::string> names;
    // The first name is the step that Redo would take next, the one undone last.
    for (auto it = redoSteps.rbegin(); it != redoSteps.rend(); ++it)
        names.push_back((*it)->name);
    return names;
}

} // namespace Headless
