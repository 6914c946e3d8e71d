// RoomHandlers.cpp - keeping rooms linked to the stamps of their TOP when rooms are placed, copied,
// changed or deleted.
//
// Each handler reports through two sets the dispatcher passes in: related stamps (those that show the
// room afterwards) and failed stamps (those it set out to bring up to date and did not). A stamp enters
// the failed set when work on it starts and leaves it only once that work succeeded, so whatever an
// early return leaves unfinished is marked wrong by the dispatcher.
#include "Flatcard.hpp"
#include "MemoGuard.hpp"
#include "Reservation.hpp"
#include "TempUnlocker.hpp"

namespace {

GSErrCode LinkBothWays(const API_Guid& room, const API_Guid& stamp) {
    if (GSErrCode err = ACAPI_Element_Link(room, stamp, 0); err != NoError) return err;
    return ACAPI_Element_Link(stamp, room, 0);
}

GSErrCode UnlinkBothWays(const API_Guid& room, const API_Guid& stamp) {
    if (GSErrCode err = ACAPI_Element_Unlink(room, stamp); err != NoError && err != APIERR_NOTLINKED)
        return err;
    if (GSErrCode err = ACAPI_Element_Unlink(stamp, room); err != NoError && err != APIERR_NOTLINKED)
        return err;
    return NoError;
}

void AddAll(const GS::Array<API_Guid>& stamps, GS::HashSet<API_Guid>& relatedStamps,
            GS::HashSet<API_Guid>& failedStamps) {
    for (const API_Guid& stamp : stamps) {
        relatedStamps.Add(stamp);
        failedStamps.Add(stamp);
    }
}

// Links the room to each stamp the user could reserve and refreshes it. Returns the first failure, else
// FC_ERR_STAMPS_NOT_RESERVED when some stamps stayed with other members, else 0.
GSErrCode LinkAndRefresh(const API_Guid& room, const GS::Array<API_Guid>& stamps,
                         GS::HashSet<API_Guid>& failedStamps) {
    GS::Array<API_Guid> reserved;
    GS::Array<API_Guid> notReserved;
    if (GSErrCode err = HandleNotReservedFlatcards(stamps, reserved, notReserved);
        err != NoError && err != FC_ERR_STAMPS_NOT_RESERVED)
        return err;
    TempUnlocker unlocker(reserved);
    for (const API_Guid& stamp : reserved) {
        if (GSErrCode err = LinkBothWays(room, stamp); err != NoError) return err;
        if (GSErrCode err = HandleLabelUpdate(stamp); err != NoError) return err;
        failedStamps.Delete(stamp);
    }
    return notReserved.IsEmpty() ? NoError : FC_ERR_STAMPS_NOT_RESERVED;
}

} // namespace

GSErrCode RelinkZoneToFlatcards(API_Guid room, GS::HashSet<API_Guid>& relatedStamps,
                                GS::HashSet<API_Guid>& failedStamps) {
    GS::UniString topId;
    if (GetSingleUniStringParam(room, RoomTopIdParam, topId) == FC_ERR_NO_SUCH_PARAM)
        return FC_ERR_ROOM_WITHOUT_TOP_ID;

    Int32 stampLibInd = 0;
    if (GSErrCode err = FindLibPart(StampLibPart, stampLibInd); err != NoError) return err;
    GS::Array<API_Guid> labels;
    if (GSErrCode err = ACAPI_Element_GetElemList(API_LabelID, &labels, APIFilt_None, APINULLGuid);
        err != NoError)
        return err;
    GS::Array<API_Guid> links;
    if (GSErrCode err = ACAPI_Element_GetLinks(room, &links); err != NoError) return err;
    GS::HashSet<API_Guid> linked;
    for (const API_Guid& stamp : links)
        linked.Add(stamp);

    GS::Array<API_Guid> toLink;
    for (const API_Guid& label : labels) {
        API_Element element = ZeroedElement();
        element.header.guid = label;
        if (GSErrCode err = ACAPI_Element_Get(&element, 0); err != NoError) return err;
        if (element.label.u_symbol.libInd != stampLibInd) continue;
        GS::UniString stampTopId;
        if (GSErrCode err = GetSingleUniStringParam(label, StampTopIdParam, stampTopId); err != NoError)
            return err;
        if (stampTopId != topId) continue;
        relatedStamps.Add(label);
        if (!linked.Contains(label)) toLink.Push(label);
    }
    if (toLink.IsEmpty()) return NoError;
    for (const API_Guid& stamp : toLink)
        failedStamps.Add(stamp);

    TopTable top;
    top.Add(topId, GS::Array<API_Guid>{room});
    if (GSErrCode err = HandleNotReservedRooms(top); err != NoError) return err;
    return LinkAndRefresh(room, toLink, failedStamps);
}

GSErrCode HandleCopiedZone(API_Guid room, GS::HashSet<API_Guid>& relatedStamps,
                           GS::HashSet<API_Guid>& failedStamps) {
    // A copy carries its source's TOP ID, so it joins the source's stamps; its own TOP ID is not read.
    API_Element source = ZeroedElement();
    if (GSErrCode err = ACAPI_Notify_GetParentElement(&source, nullptr, 0, nullptr); err != NoError)
        return err;
    GS::Array<API_Guid> stamps;
    if (GSErrCode err = ACAPI_Element_GetLinks(source.header.guid, &stamps); err != NoError) return err;
    AddAll(stamps, relatedStamps, failedStamps);

    if (GSErrCode err = ACAPI_Element_AttachObserver(room, 0); err != NoError && err != APIERR_OBSERVED)
        return err;
    return LinkAndRefresh(room, stamps, failedStamps);
}

GSErrCode HandleZoneUpdate(API_Guid room, GS::HashSet<API_Guid>& relatedStamps,
                           GS::HashSet<API_Guid>& failedStamps) {
    GS::Array<API_Guid> stamps;
    if (GSErrCode err = ACAPI_Element_GetLinks(room, &stamps); err != NoError) return err;
    AddAll(stamps, relatedStamps, failedStamps);

    GS::UniString newTopId;
    const GSErrCode newRead = GetSingleUniStringParam(room, RoomTopIdParam, newTopId);
    if (newRead != NoError && newRead != FC_ERR_NO_SUCH_PARAM) return newRead;
    const bool hasNewTopId = newRead == NoError;

    GS::UniString oldTopId;
    GSErrCode oldRead = NoError;
    if (GSErrCode err = GetPreviousStringParam(RoomTopIdParam, oldTopId, oldRead); err != NoError) return err;
    const bool hasOldTopId = oldRead == NoError;
    const bool unchanged = hasNewTopId == hasOldTopId && (!hasNewTopId || newTopId == oldTopId);

    // Opened before the re-linking below, which opens its own; the two nest.
    TempUnlocker unlocker(stamps);
    // A refused refresh does not stop the others; it is reported even when a later stamp succeeded, so
    // that the user hears of every stamp the host would not change.
    bool refused = false;
    for (const API_Guid& stamp : stamps) {
        if (!unchanged) {
            if (GSErrCode err = UnlinkBothWays(room, stamp); err != NoError) return err;
            relatedStamps.Delete(stamp);
        }
        const GSErrCode err = HandleLabelUpdate(stamp);
        if (err == FC_ERR_STAMP_CHANGE_REFUSED)
            refused = true;
        else if (err != NoError)
            return err;
        else
            failedStamps.Delete(stamp);
    }

    if (!hasNewTopId) return FC_ERR_ROOM_WITHOUT_TOP_ID;
    if (!unchanged) {
        if (GSErrCode err = RelinkZoneToFlatcards(room, relatedStamps, failedStamps); err != NoError)
            return err;
    }
    return refused ? FC_ERR_STAMP_CHANGE_REFUSED : NoError;
}

GSErrCode HandleDeletedZone(API_Guid room, GS::HashSet<API_Guid>& relatedStamps,
                            GS::HashSet<API_Guid>& failedStamps) {
    // The deleted room's links stay readable for the rest of the batch; they are not removed here.
    GS::Array<API_Guid> stamps;
    if (GSErrCode err = ACAPI_Element_GetLinks(room, &stamps); err != NoError) return err;
    AddAll(stamps, relatedStamps, failedStamps);

    TempUnlocker unlocker(stamps);
    for (const API_Guid& stamp : stamps) {
        // A stamp deleted in the same action has nothing left to show.
        if (GSErrCode err = HandleLabelUpdate(stamp); err != NoError && err != APIERR_DELETED) return err;
        failedStamps.Delete(stamp);
    }
    return NoError;
}
