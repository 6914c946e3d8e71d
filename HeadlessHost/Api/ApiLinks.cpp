// ApiLinks.cpp - one-way element links and element observers.
//
// Links are metadata: they are never refused for locks, layers or teamwork, only for a missing element.
#include "ACAPinc.hpp"
#include "Host.hpp"

#include <algorithm>

using Headless::Element;
using Headless::Host;
using Headless::Model;

// Stores the link on the from element alone, as the target's id plus flags; the target is only
// checked to be alive. Reading goes through the const element from FindAlive, and changes go
// through EditLinks.
GSErrCode ACAPI_Element_Link(const API_Guid& guid_linkFrom, const API_Guid& guid_linkTo, GSFlags linkFlags) {
    if (GSErrCode err = Host::Get().faults.Enter("ACAPI_Element_Link")) return err;
    Model& model = Host::Get().model();
    const Element* from = model.FindAlive(guid_linkFrom);
    if (from == nullptr || model.FindAlive(guid_linkTo) == nullptr) return APIERR_DELETED;
    // One link per pair: linking again only takes the new flags.
    auto same = [&](const Headless::Link& link) { return link.to == guid_linkTo; };
    auto it = std::find_if(from->links.begin(), from->links.end(), same);
    // A repeat with the same flags returns before EditLinks, so it does not count as an edit of
    // the element.
    if (it != from->links.end() && it->flags == linkFlags) return NoError;
    Element& edited = model.EditLinks(guid_linkFrom);
    // The search is repeated because the first iterator points into a const list and cannot be
    // written through; the change must go to the element EditLinks returned.
    auto target = std::find_if(edited.links.begin(), edited.links.end(), same);
    if (target != edited.links.end())
        target->flags = linkFlags;
    else
        edited.links.push_back(Headless::Link{guid_linkTo, linkFlags});
    return NoError;
}

GSErrCode ACAPI_Element_Unlink(const API_Guid& guid_linkFrom, const API_Guid& guid_linkTo) {
    if (GSErrCode err = Host::Get().faults.Enter("ACAPI_Element_Unlink")) return err;
    Model& model = Host::Get().model();
    const Element* from = model.FindAlive(guid_linkFrom);
    if (from == nullptr || model.FindAlive(guid_linkTo) == nullptr) return APIERR_DELETED;
    auto same = [&](const Headless::Link& link) { return link.to == guid_linkTo; };
    // Checked before EditLinks, so a missing link is reported without editing anything. Direction
    // matters: a link from B to A does not satisfy a request to unlink A from B.
    if (std::none_of(from->links.begin(), from->links.end(), same)) return APIERR_NOTLINKED;
    auto& links = model.EditLinks(guid_linkFrom).links;
    // remove_if only moves the kept links forward and returns the new end; erase then cuts off the
    // leftover tail.
    links.erase(std::remove_if(links.begin(), links.end(), same), links.end());
    return NoError;
}

GSErrCode ACAPI_Element_GetLinks(const API_Guid& guid_linkFrom, GS::Array<API_Guid>* guids_linkTo) {
    if (GSErrCode err = Host::Get().faults.Enter("ACAPI_Element_GetLinks")) return err;
    if (guids_linkTo == nullptr) return APIERR_BADPARS;
    const Model& model = Host::Get().model();
    // Find is used here and not FindAlive, because a deleted element may still have readable
    // links; LinksReadable makes that decision.
    const Element* from = model.Find(guid_linkFrom);
    // A deleted element's links stay readable until the batch in which it was deleted ends.
    if (from == nullptr || !model.LinksReadable(*from)) return APIERR_DELETED;
    // Emptied only after the checks, so an error leaves the caller's array as it was. An element
    // without links gives an empty array and NoError. Link flags are not passed on.
    guids_linkTo->Clear();
    guids_linkTo->EnsureCapacity(static_cast<USize>(from->links.size()));
    for (const Headless::Link& link : from->links)
        guids_linkTo->Push(link.to);
    return NoError;
}

GSErrCode ACAPI_Element_AttachObserver(const API_Guid& elemGuid, GSFlags /*notifyFlags*/) {
    if (GSErrCode err = Host::Get().faults.Enter("ACAPI_Element_AttachObserver")) return err;
    Model& model = Host::Get().model();
    const Element* found = model.FindAlive(elemGuid);
    if (found == nullptr) return APIERR_DELETED;
    // A second attach is an error, whereas detaching an element that is not observed succeeds
    // quietly.
    if (found->observed) return APIERR_OBSERVED;
    model.Edit(elemGuid).observed = true;
    return NoError;
}

GSErrCode ACAPI_Element_DetachObserver(const API_Guid& elemGuid) {
    if (GSErrCode err = Host::Get().faults.Enter("ACAPI_Element_DetachObserver")) return err;
    Model& model = Host::Get().model();
    const Element* found = model.FindAlive(elemGuid);
    if (found == nullptr) return APIERR_DELETED;
    // Edit is called only when the flag really changes.
    if (found->observed) model.Edit(elemGuid).observed = false;
    return NoError;
}
