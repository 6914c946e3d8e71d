// ApiSelection.cpp - the selection and the neig-to-element-type conversion.
#include "ACAPinc.hpp"
#include "Host.hpp"

using Headless::Host;

namespace {

// Gives ACAPI_Selection_Get the neig it stores beside each guid. ACAPI_Goodies_NeigIDToElemType
// turns the same three pairs back, so a type added in one switch needs its case in the other. An
// element of another type is still counted and pushed, with APINeig_None.
API_NeigID NeigOf(API_ElemTypeID type) {
    switch (type) {
    case API_WallID:
        return APINeig_Wall;
    case API_LabelID:
        return APINeig_Label;
    case API_ZoneID:
        return APINeig_Zone;
    default:
        return APINeig_None;
    }
}

} // namespace

GSErrCode ACAPI_Selection_Get(API_SelectionInfo* selectionInfo, GS::Array<API_Neig>* selNeigs,
                              bool onlyEditable, bool /*ignorePartialSelection*/,
                              API_SelRelativeTo /*relativeTo*/) {
    if (GSErrCode err = Host::Get().faults.Enter("ACAPI_Selection_Get")) return err;
    if (selectionInfo == nullptr) return APIERR_BADPARS;
    const Headless::Model& model = Host::Get().model();
    if (selNeigs != nullptr) selNeigs->Clear();
    Int32 count = 0;
    for (const API_Guid& guid : model.selection) {
        const Headless::Element* element = model.FindAlive(guid);
        // A selected guid whose element FindAlive does not give is passed over, so the count can
        // be smaller than model.selection.
        if (element == nullptr) continue;
        if (onlyEditable && model.WhyRefused(*element, Headless::ChangeKind::Edit) != Headless::Refusal::None)
            continue;
        ++count;
        if (selNeigs != nullptr) selNeigs->Push(API_Neig{NeigOf(element->type), guid, 0});
    }
    // The info is filled before APIERR_NOSEL is returned as well. Of three selected guids, one
    // gone and one refusing edits under onlyEditable, sel_nElem is 1; without the last one it is 0
    // with API_SelEmpty.
    selectionInfo->typeID = count > 0 ? API_SelElems : API_SelEmpty;
    selectionInfo->sel_nElem = count;
    return count > 0 ? NoError : APIERR_NOSEL;
}

GSErrCode ACAPI_Goodies_NeigIDToElemType(API_NeigID neigID, API_ElemTypeID& typeID) {
    if (GSErrCode err = Host::Get().faults.Enter("ACAPI_Goodies_NeigIDToElemType")) return err;
    switch (neigID) {
    case APINeig_Wall:
        typeID = API_WallID;
        return NoError;
    case APINeig_Label:
        typeID = API_LabelID;
        return NoError;
    case APINeig_Zone:
        typeID = API_ZoneID;
        return NoError;
    default:
        typeID = API_ZombieElemID;
        return APIERR_BADPARS;
    }
}
