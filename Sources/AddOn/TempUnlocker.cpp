// TempUnlocker.cpp - opens locked elements, their layers and groups for one scope and restores them.
#include "TempUnlocker.hpp"

#include <cstring>

namespace {

constexpr Int16 LayerClosedFlags = APILay_Hidden | APILay_Locked;

bool GetLayer(API_AttributeIndex index, API_Attribute& layer) {
    std::memset(&layer, 0, sizeof layer);
    layer.header.typeID = API_LayerID;
    layer.header.index = index;
    return ACAPI_Attribute_Get(&layer) == NoError;
}

void SwitchSuspendGroups() {
    ACAPI_Element_Tool(GS::Array<API_Guid>(), APITool_SuspendGroups, nullptr);
}

// The mode is asked for before each switch: a switch the host refused when the unlocker was made must not
// be undone by one at its end, and a refused switch at the end is made once more.
void SwitchSuspendGroupsOff() {
    bool on = true;
    if (ACAPI_Environment(APIEnv_IsSuspendGroupOnID, &on) == NoError && !on) return;
    SwitchSuspendGroups();
    on = false;
    if (ACAPI_Environment(APIEnv_IsSuspendGroupOnID, &on) == NoError && on) SwitchSuspendGroups();
}

// A refused restore is made once more: a lock or a layer left open is a state the user did not ask for,
// and no later update of the stamps puts it back.
template <class Restore>
bool Retried(Restore restore) {
    return restore() == NoError || restore() == NoError;
}

bool RestoreLayerFlags(API_AttributeIndex index, short flags) {
    return Retried([&]() {
        API_Attribute layer;
        if (!GetLayer(index, layer)) return APIERR_GENERAL;
        layer.header.flags = flags;
        return ACAPI_Attribute_Modify(&layer, nullptr);
    });
}

} // namespace

TempUnlocker::TempUnlocker(const GS::Array<API_Guid>& elements)
    : suspendGroupsWasOn(false), savedLayerCombination(0) {
    ACAPI_Environment(APIEnv_GetCurrLayerCombID, &savedLayerCombination);
    // A mode that could not be read is left as it is: the switch only flips it, so switching a mode of
    // unknown state could turn the user's suspended groups off, and nothing would turn them on again.
    // Taken as on, it is neither switched now nor at the end.
    if (ACAPI_Environment(APIEnv_IsSuspendGroupOnID, &suspendGroupsWasOn) != NoError)
        suspendGroupsWasOn = true;

    GS::HashSet<API_AttributeIndex> layers;
    for (const API_Guid& guid : elements) {
        API_Elem_Head header;
        std::memset(&header, 0, sizeof header);
        header.guid = guid;
        if (ACAPI_Element_GetHeader(&header, 0) != NoError) continue;
        layers.Add(header.layer);
        if (header.lockFlag != 0) lockedElements.Push(guid);
    }

    // A layer that an enclosing unlocker opened already has flags 0 and is left to that one to restore.
    for (API_AttributeIndex index : layers) {
        API_Attribute layer;
        if (!GetLayer(index, layer) || (layer.header.flags & LayerClosedFlags) == 0 ||
            savedLayerFlags.ContainsKey(index))
            continue;
        savedLayerFlags.Add(index, layer.header.flags);
        layer.header.flags = 0;
        ACAPI_Attribute_Modify(&layer, nullptr);
    }

    if (!lockedElements.IsEmpty()) ACAPI_Element_Tool(lockedElements, APITool_Unlock, nullptr);
    // With groups suspended, changing one element does not drag the rest of its group along.
    if (!suspendGroupsWasOn) SwitchSuspendGroups();
}

TempUnlocker::~TempUnlocker() {
    if (!suspendGroupsWasOn) SwitchSuspendGroupsOff();
    if (!lockedElements.IsEmpty())
        Retried([&]() { return ACAPI_Element_Tool(lockedElements, APITool_Lock, nullptr); });

    // Making the combination current again sets every layer as the combination defines it; when the host
    // refuses, the layers this object opened get their own flags back instead.
    if (savedLayerCombination != 0 &&
        Retried([&]() { return ACAPI_Environment(APIEnv_ChangeCurrLayerCombID, &savedLayerCombination); }))
        return;
    for (const auto& saved : savedLayerFlags)
        RestoreLayerFlags(saved.key, saved.value);
}
