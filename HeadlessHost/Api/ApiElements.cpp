// ApiElements.cpp - the element database: lists, reads, filters, defaults, quantities, create, change,
// delete and element tools.
#include "ACAPinc.hpp"
#include "ElementReadAhead.hpp"
#include "Host.hpp"
#include "MemoCodec.hpp"

#include <algorithm>
#include <cstring>

using Headless::Element;
using Headless::Host;
using Headless::Model;

namespace {

// Turns the model's reason for refusing a change into the error code handed to the add-on. A
// refusal without a case of its own comes out as NoError, and callers take NoError as leave to go
// on, so a new refusal kind needs its own case here.
GSErrCode RefusalCode(Headless::Refusal refusal) {
    switch (refusal) {
    case Headless::Refusal::Locked:
        return APIERR_LOCKEDELEM;
    case Headless::Refusal::LockedLayer:
        return APIERR_LOCKEDLAYER;
    case Headless::Refusal::HiddenLayer:
        return APIERR_HIDDENLAYER;
    case Headless::Refusal::NotMine:
        return APIERR_NOTMINE;
    case Headless::Refusal::Grouped:
        return APIERR_GROUPED;
    default:
        return NoError;
    }
}

// Each flag can only rule an element out, so an element passes when no flag is set. Flags other
// than the three tested here have no effect. Whether the element is alive is the caller's matter
// and has to be settled first.
bool PassesFilter(const Model& model, const Element& element, API_ElemFilterFlags flags) {
    // Every element of the headless host lies in the floor plan, so APIFilt_FromFloorplan always holds.
    // The floor first: it is a field of the element, where the layer is a look-up, and a list of one
    // floor's rooms turns most of the building away on it.
    if ((flags & APIFilt_OnActFloor) && element.floor != model.currentStory) return false;
    if (flags & APIFilt_OnVisLayer) {
        auto it = model.layers.find(element.layer);
        // An element whose layer is not in the model is treated like one on a hidden layer.
        if (it == model.layers.end() || (it->second.flags & APILay_Hidden)) return false;
    }
    if ((flags & APIFilt_InMyWorkspace) && !model.InMyWorkspace(element)) return false;
    return true;
}

// A field of the change mask selects when any of its bytes is nonzero.
template <class T>
bool Marked(const T& field) {
    // Looking at bytes rather than values lets one test serve numbers, GUIDs, coordinates and text
    // buffers alike. A 32-bit mask value of 256 has a single nonzero byte and still marks its
    // field.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&field);
    return std::any_of(bytes, bytes + sizeof(T), [](unsigned char b) { return b != 0; });
}

// The types ACAPI_Element_Create accepts. Each has a case in its switch; a type added here alone
// would be created with its header fields and nothing else.
bool IsBuildable(API_ElemTypeID type) {
    return type == API_ZoneID || type == API_LabelID || type == API_WallID;
}

// Layer of a new or changed element: it must exist and take changes.
GSErrCode CheckLayer(const Model& model, API_AttributeIndex layer) {
    // The checks run in a fixed order: a layer that is both locked and hidden is reported as
    // locked.
    auto it = model.layers.find(layer);
    if (it == model.layers.end()) return APIERR_BADINDEX;
    if (it->second.flags & APILay_Locked) return APIERR_LOCKEDLAYER;
    if (it->second.flags & APILay_Hidden) return APIERR_HIDDENLAYER;
    return NoError;
}

// Takes over only what the zone record itself holds. The outline and the parameters travel in the
// memo and are decoded separately.
void TakeZoneFields(const API_ZoneType& zone, Element* element) {
    element->name = Headless::ReadText(zone.roomName, API_UniLongNameLen);
    element->number = Headless::ReadText(zone.roomNoStr, API_UniNumberLen);
    element->category = zone.catInd;
    element->pos = zone.pos;
}

void TakeLabelFields(const API_LabelType& label, Element* element) {
    element->labelClass = label.labelClass;
    element->parentType = label.parentType.typeID;
    element->parent = label.parent;
    element->begC = label.begC;
    element->midC = label.midC;
    element->endC = label.endC;
    // Copied for every label class, but ACAPI_Element_Create looks the library part up only for a
    // symbol label.
    element->libInd = label.u_symbol.libInd;
}

// A label default with a library part yields the part's declared parameters; an index of 0, or one
// the model cannot resolve, falls back to the default's own. The result is a copy, so the caller
// may change it without touching the part or the tool.
Headless::ParamStore DefaultParamsOf(Model& model, const Element& defaults) {
    if (defaults.type == API_LabelID && defaults.libInd > 0)
        if (const Headless::LibraryPart* part = model.LibPartByIndex(defaults.libInd)) return part->params;
    return defaults.params;
}

// The alive element a read asks for: by the walked list's slot when the read follows it, else by the index.
const Element* FindAliveReading(const Model& model, const API_Guid& guid) {
    // NoSlot sends the read to the look-up by GUID. A slot that does come back is still tested,
    // because the element in it may have been deleted since the list was made.
    const std::size_t slot = Headless::ElementReadAhead::Get().Reading(model, guid);
    if (slot == Headless::ElementReadAhead::NoSlot) return model.FindAlive(guid);
    return model.AliveAt(slot) ? &model.At(slot) : nullptr;
}

// Areas marked as given are kept, so a caller that replaces the outline has to clear areasGiven
// first, as ACAPI_Element_Change does. The polygon and pends must already be in place, since the
// areas are derived from them.
void Rederive(Element& element) {
    if (element.type == API_ZoneID && !element.areasGiven)
        element.areas = Headless::DeriveZoneAreas(element.polygon, element.pends);
}

} // namespace

// Gathers the GUIDs of the alive elements for the add-on and, alongside, their slots for the
// read-ahead. ACAPI_Element_Get, ACAPI_Element_GetMemo and ACAPI_Element_GetQuantities ask the
// read-ahead later, so a walk over the list can reach its elements by slot instead of by GUID.
GSErrCode ACAPI_Element_GetElemList(API_ElemTypeID typeID, GS::Array<API_Guid>* elemList,
                                    API_ElemFilterFlags filterBits, const API_Guid& /*containerGuid*/) {
    // Comes before anything else, here and in the other calls that return a code, so an error from
    // it is returned before arguments are checked or the model is touched.
    if (GSErrCode err = Host::Get().faults.Enter("ACAPI_Element_GetElemList")) return err;
    if (elemList == nullptr) return APIERR_BADPARS;
    const Model& model = Host::Get().model();
    elemList->Clear();
    // The list is read by slot: without a filter that looks at the elements, a list of every room reads
    // the model's dense arrays only and never the rooms themselves.
    const bool looksAtElements =
        (filterBits & (APIFilt_OnVisLayer | APIFilt_OnActFloor | APIFilt_InMyWorkspace)) != 0;
    std::vector<std::size_t> listed;
    auto take = [&](std::size_t slot) {
        // The order matters: a dead slot is dropped before the filter sees its element, and the
        // element is fetched only when a flag needs it.
        if (model.AliveAt(slot) && (!looksAtElements || PassesFilter(model, model.At(slot), filterBits))) {
            elemList->Push(model.GuidAt(slot));
            // Pushed together with the GUID, so the n-th slot always belongs to the n-th GUID of
            // the list.
            listed.push_back(slot);
        }
    };
    // This type id asks for elements of every type, so all slots are walked. The capacity is an
    // upper bound, as dead slots are counted too.
    if (typeID == API_ZombieElemID) {
        elemList->EnsureCapacity(static_cast<USize>(model.SlotCount()));
        for (std::size_t slot = 0; slot < model.SlotCount(); ++slot)
            take(slot);
    } else {
        const std::vector<std::size_t>& slots = model.SlotsOfType(typeID);
        elemList->EnsureCapacity(static_cast<USize>(slots.size()));
        listed.reserve(slots.size());
        for (std::size_t slot : slots)
            take(slot);
    }
    // Handed over even when nothing was listed, and only after the walk is complete; the vector is
    // moved from and must not be used afterwards.
    Headless::ElementReadAhead::Get().Listed(std::move(listed));
    return NoError;
}

// The caller sets only the GUID in the header; the type is not consulted. A GUID the model never
// had and a deleted element give the same APIERR_DELETED.
GSErrCode ACAPI_Element_Get(API_Element* element, UInt32 /*mask*/) {
    if (GSErrCode err = Host::Get().faults.Enter("ACAPI_Element_Get")) return err;
    if (element == nullptr) return APIERR_BADPARS;
    const Model& model = Host::Get().model();
    const Element* found = FindAliveReading(model, element->header.guid);
    if (found == nullptr) return APIERR_DELETED;
    Headless::FillRecord(*found, element);
    return NoError;
}

GSErrCode ACAPI_Element_GetHeader(API_Elem_Head* header, UInt32 /*mask*/) {
    if (GSErrCode err = Host::Get().faults.Enter("ACAPI_Element_GetHeader")) return err;
    if (header == nullptr) return APIERR_BADPARS;
    // Goes straight to the look-up by GUID and leaves the read-ahead out of it.
    const Element* found = Host::Get().model().FindAlive(header->guid);
    if (found == nullptr) return APIERR_DELETED;
    Headless::FillHeader(*found, header);
    return NoError;
}

// Has two paths: a request for the parameters alone is served from the model without fetching the
// element, while any other mask fetches it and fills the memo part by part.
GSErrCode ACAPI_Element_GetMemo(const API_Guid& guid, API_ElementMemo* memo, UInt64 mask) {
    if (GSErrCode err = Host::Get().faults.Enter("ACAPI_Element_GetMemo")) return err;
    if (memo == nullptr) return APIERR_BADPARS;
    const Model& model = Host::Get().model();
    const std::size_t walked = Headless::ElementReadAhead::Get().Reading(model, guid);
    if (mask == APIMemoMask_AddPars) {
        // The parameters alone, the read of a pass over every room.
        API_AddParType** params = nullptr;
        const bool alive = walked != Headless::ElementReadAhead::NoSlot ? model.AliveParamsAt(walked, &params)
                                                                        : model.AliveParams(guid, &params);
        if (!alive) return APIERR_DELETED;
        // Clearing happens only once the element is known to be alive, so a failed read leaves the
        // memo as it was. It frees nothing: handles from an earlier read must be disposed of by
        // the caller beforehand or they are lost.
        std::memset(memo, 0, sizeof *memo);
        memo->params = params;
        return NoError;
    }
    const Element* found = model.FindAlive(guid);
    if (found == nullptr) return APIERR_DELETED;
    // The parameter bit is taken out because the parameters are set separately below. A mask of
    // polygon and parameters thus reaches FillMemo as polygon alone.
    Headless::FillMemo(*found, memo, mask & ~APIMemoMask_AddPars);
    // The parameters come from the image the model keeps of them: a read of an unchanged element copies.
    if ((mask & APIMemoMask_AddPars) && !found->params.empty()) memo->params = model.EncodedParams(guid);
    return NoError;
}

// The type id in the caller's header picks the tool, and only zones and labels have one here. The
// memo is optional; when given, it is filled with all its parts.
GSErrCode ACAPI_Element_GetDefaults(API_Element* element, API_ElementMemo* memo) {
    if (GSErrCode err = Host::Get().faults.Enter("ACAPI_Element_GetDefaults")) return err;
    if (element == nullptr) return APIERR_BADPARS;
    Model& model = Host::Get().model();
    const Element* defaults = nullptr;
    if (element->header.typeID == API_ZoneID)
        defaults = &model.zoneDefault;
    else if (element->header.typeID == API_LabelID)
        defaults = &model.labelDefault;
    else
        return APIERR_BADPARS;
    // Works on a copy, so that the null GUID, the current story and the substituted parameters
    // below never reach the stored default.
    Element tool = *defaults;
    tool.guid = APINULLGuid;
    tool.floor = model.currentStory;
    // A label tool that uses a library part hands out its own parameter values, as the label it places gets
    // them; only a tool without values of its own falls back to the part's declarations.
    if (defaults->type != API_LabelID || defaults->libInd <= 0 || defaults->params.empty())
        tool.params = DefaultParamsOf(model, *defaults);
    Headless::FillRecord(tool, element);
    if (memo != nullptr) Headless::FillMemo(tool, memo, APIMemoMask_All);
    return NoError;
}

// Hands out the areas stored with the zone; nothing is measured here. The caller must supply the
// zone structure the numbers are written into.
GSErrCode ACAPI_Element_GetQuantities(API_Guid elemGuid, const API_QuantityPar* /*params*/,
                                      API_Quantities* quantities, const API_QuantitiesMask* mask) {
    if (GSErrCode err = Host::Get().faults.Enter("ACAPI_Element_GetQuantities")) return err;
    if (quantities == nullptr || quantities->zone == nullptr) return APIERR_BADPARS;
    const Model& model = Host::Get().model();
    const Element* found = FindAliveReading(model, elemGuid);
    if (found == nullptr) return APIERR_DELETED;
    if (found->type != API_ZoneID) return APIERR_BADPARS;
    API_ZoneQuantity& zone = *quantities->zone;
    // Fields the mask leaves out therefore read 0 instead of whatever the caller's structure held.
    std::memset(&zone, 0, sizeof zone);
    // The member pointer names the same field in the mask and in the result, so the two cannot get
    // out of step. Without a mask every field is filled.
    auto take = [&](double API_ZoneQuantity::*place, double value) {
        if (mask == nullptr || Marked(mask->zone.*place)) zone.*place = value;
    };
    // The positions in the areas array are fixed: 0 area, 1 net, 2 reduced, 3 floor, 4 inset.
    // Whatever fills the array has to keep this order.
    take(&API_ZoneQuantity::area, found->areas[0]);
    take(&API_ZoneQuantity::netArea, found->areas[1]);
    take(&API_ZoneQuantity::reducedArea, found->areas[2]);
    take(&API_ZoneQuantity::floorArea, found->areas[3]);
    take(&API_ZoneQuantity::insetArea, found->areas[4]);
    return NoError;
}

// There is no error code to return, so false covers an injected error, an element that is not
// alive and one that fails the filter. With no flags set, the answer is simply whether the element
// is alive.
bool ACAPI_Element_Filter(const API_Guid& guid, API_ElemFilterFlags filterBits,
                          API_ElemVariationID /*variationID*/, const API_Guid& /*parentGuid*/) {
    if (Host::Get().faults.Enter("ACAPI_Element_Filter") != NoError) return false;
    const Model& model = Host::Get().model();
    const Element* found = model.FindAlive(guid);
    return found != nullptr && PassesFilter(model, *found, filterBits);
}

// Builds the element apart from the model and adds it as the very last step, so any error on the
// way leaves the model without a half-made element.
GSErrCode ACAPI_Element_Create(API_Element* element, API_ElementMemo* memo) {
    if (GSErrCode err = Host::Get().faults.Enter("ACAPI_Element_Create")) return err;
    if (element == nullptr || !IsBuildable(element->header.typeID)) return APIERR_BADPARS;
    Model& model = Host::Get().model();
    const API_Elem_Head& head = element->header;
    if (GSErrCode err = CheckLayer(model, head.layer)) return err;

    Element created;
    created.type = head.typeID;
    created.floor = head.floorInd;
    created.layer = head.layer;
    created.locked = head.lockFlag != 0;
    created.group = head.groupGuid;
    if (model.team.shared) created.holder = model.team.me; // what I place is mine
    switch (created.type) {
    case API_ZoneID:
        TakeZoneFields(element->zone, &created);
        // A zone cannot exist without an outline. The coordinates come from the memo, but their
        // counts come from the zone record, so the caller has to fill in both.
        if (memo == nullptr || memo->coords == nullptr) return APIERR_BADPARS;
        if (GSErrCode err = Headless::DecodePolygon(*memo, element->zone.poly.nCoords,
                                                    element->zone.poly.nSubPolys, &created))
            return err;
        // These are starting values. The memo's parameters are decoded into the same store further
        // down, which is why that step must follow the switch.
        created.params = model.zoneDefault.params;
        break;
    case API_LabelID:
        TakeLabelFields(element->label, &created);
        // Only a symbol label takes parameters from a library part; if the index finds none, the
        // store stays empty until the memo fills it.
        if (created.labelClass == APILblClass_Symbol)
            if (const Headless::LibraryPart* part = model.LibPartByIndex(created.libInd))
                created.params = part->params;
        break;
    case API_WallID:
        created.wallBeg = element->wall.begC;
        created.wallEnd = element->wall.endC;
        created.thickness = element->wall.thickness;
        break;
    default:
        break;
    }
    // A wall takes no parameters here, so any in the memo are passed over without an error.
    if (memo != nullptr && memo->params != nullptr && created.type != API_WallID)
        if (GSErrCode err = Headless::DecodeParams(memo->params, &created.params)) return err;
    Rederive(created);
    // The GUID is read from the element Add returns, as the local one has been moved from, and is
    // written back so the caller can address the new element.
    element->header.guid = model.Add(std::move(created)).guid;
    return NoError;
}

// The GUID in the element's header says what to change, the mask which record fields to take, and
// memoMask which memo parts. All of it is gathered in a copy that replaces the stored element in
// one assignment at the end.
GSErrCode ACAPI_Element_Change(API_Element* element, const API_Element* mask, const API_ElementMemo* memo,
                               UInt64 memoMask, bool /*withdel*/) {
    if (GSErrCode err = Host::Get().faults.Enter("ACAPI_Element_Change")) return err;
    if (element == nullptr) return APIERR_BADPARS;
    Model& model = Host::Get().model();
    const Element* found = model.FindAlive(element->header.guid);
    if (found == nullptr) return APIERR_DELETED;
    // Asked of the element as it is stored, before any new layer, lock or group is taken over.
    if (GSErrCode err = RefusalCode(model.WhyRefused(*found, Headless::ChangeKind::Edit))) return err;

    // Everything is decoded and checked before the element is touched: a refused change changes nothing.
    Element changed = *found;
    // A null handle leaves the parameters as they are, even with the bit set; it does not clear
    // them.
    if (memo != nullptr && (memoMask & APIMemoMask_AddPars) && memo->params != nullptr)
        if (GSErrCode err = Headless::DecodeParams(memo->params, &changed.params)) return err;
    bool outlineChanged = false;
    // The outline depends on memoMask alone: the counts are read from the element's record whether
    // or not the mask marks them, so they must be right whenever the polygon bit is set.
    if (memo != nullptr && (memoMask & APIMemoMask_Polygon) && memo->coords != nullptr &&
        found->type == API_ZoneID) {
        if (GSErrCode err = Headless::DecodePolygon(*memo, element->zone.poly.nCoords,
                                                    element->zone.poly.nSubPolys, &changed))
            return err;
        outlineChanged = true;
    }
    // Without a mask no record field changes, but the memo parts taken above still apply.
    if (mask != nullptr) {
        const API_Elem_Head& m = mask->header;
        const API_Elem_Head& h = element->header;
        if (Marked(m.layer)) {
            if (model.layers.count(h.layer) == 0) return APIERR_BADINDEX;
            changed.layer = h.layer;
        }
        if (Marked(m.floorInd)) changed.floor = h.floorInd;
        if (Marked(m.lockFlag)) changed.locked = h.lockFlag != 0;
        if (Marked(m.groupGuid)) changed.group = h.groupGuid;
        // The stored element's type, not the one in the caller's header, decides which part of the
        // record is read.
        if (found->type == API_ZoneID) {
            const API_ZoneType& z = mask->zone;
            if (Marked(z.roomName))
                changed.name = Headless::ReadText(element->zone.roomName, API_UniLongNameLen);
            if (Marked(z.roomNoStr))
                changed.number = Headless::ReadText(element->zone.roomNoStr, API_UniNumberLen);
            if (Marked(z.catInd)) changed.category = element->zone.catInd;
            if (Marked(z.pos)) changed.pos = element->zone.pos;
        } else if (found->type == API_LabelID) {
            const API_LabelType& l = mask->label;
            if (Marked(l.labelClass)) changed.labelClass = element->label.labelClass;
            // A parent and its type belong together, so marking either one takes both, and the
            // caller must fill in both.
            if (Marked(l.parentType) || Marked(l.parent)) {
                changed.parentType = element->label.parentType.typeID;
                changed.parent = element->label.parent;
            }
            if (Marked(l.begC)) changed.begC = element->label.begC;
            if (Marked(l.midC)) changed.midC = element->label.midC;
            if (Marked(l.endC)) changed.endC = element->label.endC;
            if (Marked(l.u_symbol.libInd)) changed.libInd = element->label.u_symbol.libInd;
        } else if (found->type == API_WallID) {
            const API_WallType& w = mask->wall;
            if (Marked(w.begC)) changed.wallBeg = element->wall.begC;
            if (Marked(w.endC)) changed.wallEnd = element->wall.endC;
            if (Marked(w.thickness)) changed.thickness = element->wall.thickness;
        }
    }
    // The flag has to be cleared first, or Rederive would keep the old areas. With no new outline
    // the areas stay untouched, given or derived.
    if (outlineChanged) {
        changed.areasGiven = false; // the host measures a new outline itself
        Rederive(changed);
    }
    model.Edit(found->guid) = std::move(changed);
    return NoError;
}

// Two passes make this all or nothing: the first checks every element, and one that is missing or
// refused stops the call before any is deleted. An empty list succeeds.
GSErrCode ACAPI_Element_Delete(const GS::Array<API_Guid>& elemGuids) {
    if (GSErrCode err = Host::Get().faults.Enter("ACAPI_Element_Delete")) return err;
    Model& model = Host::Get().model();
    for (const API_Guid& guid : elemGuids) {
        const Element* found = model.FindAlive(guid);
        if (found == nullptr) return APIERR_DELETED;
        if (GSErrCode err = RefusalCode(model.WhyRefused(*found, Headless::ChangeKind::Edit))) return err;
    }
    for (const API_Guid& guid : elemGuids)
        if (model.FindAlive(guid) != nullptr) // a GUID given twice is deleted once
            model.Delete(guid);
    return NoError;
}

GSErrCode ACAPI_Element_Tool(const GS::Array<API_Guid>& elemGuids, API_ToolCmdID command, void* /*par*/) {
    if (GSErrCode err = Host::Get().faults.Enter("ACAPI_Element_Tool")) return err;
    Model& model = Host::Get().model();
    // A toggle for the whole model: the element list is ignored, and a second call restores the
    // earlier state.
    if (command == APITool_SuspendGroups) {
        model.suspendGroups = !model.suspendGroups;
        return NoError;
    }
    if (command != APITool_Lock && command != APITool_Unlock) return APIERR_BADPARS;
    for (const API_Guid& guid : elemGuids) {
        const Element* found = model.FindAlive(guid);
        if (found == nullptr) return APIERR_DELETED;
        // Asks with the Tool kind, not the Edit kind of change and delete, so the model can judge
        // a lock or unlock by other rules.
        if (GSErrCode err = RefusalCode(model.WhyRefused(*found, Headless::ChangeKind::Tool))) return err;
    }
    bool lock = command == APITool_Lock;
    // The first loop has shown every GUID to be alive, so the look-up needs no null check.
    // Elements already in the wanted state are skipped and Edit is not called for them.
    for (const API_Guid& guid : elemGuids)
        if (model.Find(guid)->locked != lock) model.Edit(guid).locked = lock;
    return NoError;
}

// With no code to return, the result of Enter is dropped and the memo is freed in any case.
void ACAPI_DisposeElemMemoHdls(API_ElementMemo* memo) {
    Host::Get().faults.Enter("ACAPI_DisposeElemMemoHdls");
    Headless::FreeMemo(memo);
}
