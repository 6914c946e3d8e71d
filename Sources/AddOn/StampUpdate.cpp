// StampUpdate.cpp - the whole-project stamp update, the room area check and the stamp count.
#include "Flatcard.hpp"
#include "Preferences.hpp"
#include "RS.hpp"
#include "Reservation.hpp"
#include "ResourceIds.hpp"
#include "TempUnlocker.hpp"

#include <functional>

namespace {

constexpr double AreaTolerance_m2 = 0.0001;

// Calls found(stamp) for every stamp of the project, in the order the host lists labels.
GSErrCode ForEachStamp(const std::function<void(const API_Guid&)>& found,
                       const std::function<void()>& listed) {
    Int32 libInd = 0;
    GSErrCode err = FindLibPart(StampLibPart, libInd);
    if (err != NoError) return err;

    GS::Array<API_Guid> labels;
    err = ACAPI_Element_GetElemList(API_LabelID, &labels, APIFilt_None, APINULLGuid);
    if (err != NoError) return err;
    listed();

    for (const API_Guid& label : labels) {
        API_Element element{};
        element.header.guid = label;
        err = ACAPI_Element_Get(&element, 0);
        if (err != NoError) return err;
        if (IsStamp(element, libInd)) found(label);
    }
    return NoError;
}

// True when the label no longer uses the stamp part (stampLibInd, 0 when unknown); it has then been
// detached. Unreadable labels are taken for stamps: their failure is met, and reported, further on.
bool DetachedAsNoStamp(const API_Guid& label, Int32 stampLibInd) {
    if (stampLibInd == 0) return false;
    API_Element element = ZeroedElement();
    element.header.guid = label;
    if (ACAPI_Element_Get(&element, 0) != NoError || IsStamp(element, stampLibInd)) return false;
    HandleLabelUpdate(label);
    return true;
}

using LinkingRooms = GS::HashTable<API_Guid, GS::Array<API_Guid>>;

// For every element a room links to, the rooms linking to it.
GSErrCode FindLinkingRooms(const GS::Array<API_Guid>& rooms, LinkingRooms& linking) {
    for (const API_Guid& room : rooms) {
        GS::Array<API_Guid> links;
        if (GSErrCode err = ACAPI_Element_GetLinks(room, &links); err != NoError) return err;
        for (const API_Guid& to : links) {
            if (GS::Array<API_Guid>* from = linking.GetPtr(to))
                from->Push(room);
            else
                linking.Add(to, GS::Array<API_Guid>{room});
        }
    }
    return NoError;
}

// Also drops the links of rooms that link to the stamp without a link back (an unlink the host carried out
// only one way), which no later update would otherwise see.
GSErrCode UnlinkAll(const API_Guid& stamp, const LinkingRooms& linking) {
    GS::Array<API_Guid> linked;
    GSErrCode err = ACAPI_Element_GetLinks(stamp, &linked);
    if (err != NoError) return err;
    for (const API_Guid& other : linked) {
        err = ACAPI_Element_Unlink(stamp, other);
        if (err == NoError || err == APIERR_NOTLINKED) err = ACAPI_Element_Unlink(other, stamp);
        if (err != NoError && err != APIERR_NOTLINKED) return err;
    }
    if (const GS::Array<API_Guid>* rooms = linking.GetPtr(stamp)) {
        for (const API_Guid& room : *rooms) {
            if (linked.Contains(room)) continue;
            err = ACAPI_Element_Unlink(room, stamp);
            if (err != NoError && err != APIERR_NOTLINKED) return err;
        }
    }
    return NoError;
}

bool LinkBothWays(const API_Guid& stamp, const GS::Array<API_Guid>& rooms) {
    for (const API_Guid& room : rooms) {
        if (ACAPI_Element_Link(stamp, room, 0) != NoError || ACAPI_Element_Link(room, stamp, 0) != NoError)
            return false;
    }
    return true;
}

GSErrCode UpdateStampsBody(GS::HashSet<API_Guid>& wrongStamps, GS::HashSet<API_Guid>& inconsistentRooms) {
    // A listed stamp may be gone since it was listed (an undo, a deletion while live updating was off):
    // nothing below, the reservation included, ever reads it, and it stays listed, without a row, for the
    // redo that may bring it back.
    // A listed label the user has since given another part is detached, as its refresh does, and leaves the
    // list: it has no TOP ID, and reading one would stop the update of every other stamp.
    Int32 stampLibInd = 0;
    if (FindLibPart(StampLibPart, stampLibInd) != NoError) stampLibInd = 0;
    GS::Array<API_Guid> stamps;
    GS::Array<API_Guid> gone;
    for (const API_Guid& stamp : wrongStamps) {
        if (IsGone(stamp)) continue;
        if (DetachedAsNoStamp(stamp, stampLibInd))
            gone.Push(stamp);
        else
            stamps.Push(stamp);
    }
    for (const API_Guid& stamp : gone)
        wrongStamps.Delete(stamp);

    GS::Array<API_Guid> rooms;
    GSErrCode err = ACAPI_Element_GetElemList(API_ZoneID, &rooms, APIFilt_None, APINULLGuid);
    if (err != NoError) return err;

    TopTable tops;
    err = GetRoomsInTopFromApartmentIDParam(rooms, tops);
    if (err == FC_ERR_ROOM_WITHOUT_TOP_ID)
        ShowRoomsWoApartmentIdWarning();
    else if (err != NoError)
        return err;

    LinkingRooms linking;
    err = FindLinkingRooms(rooms, linking);
    if (err != NoError) return err;

    GS::Array<API_Guid> reserved;
    GS::Array<API_Guid> notReserved;
    err = HandleNotReservedFlatcards(stamps, reserved, notReserved);
    if (err != NoError && err != FC_ERR_STAMPS_NOT_RESERVED) return err;

    err = HandleNotReservedRooms(tops);
    if (err != NoError) return err;

    TempUnlocker unlocker(reserved);
    for (const API_Guid& stamp : reserved) {
        err = UnlinkAll(stamp, linking);
        if (err != NoError) return err;

        GS::UniString topId;
        err = GetSingleUniStringParam(stamp, StampTopIdParam, topId);
        if (err != NoError) return err;

        const GS::Array<API_Guid>* found = tops.GetPtr(topId);
        const GS::Array<API_Guid> topRooms = found != nullptr ? *found : GS::Array<API_Guid>();

        if (!LinkBothWays(stamp, topRooms)) continue;
        if (HandleLabelUpdate(stamp) != NoError) continue;
        if (CheckRooms(topRooms, inconsistentRooms) != NoError) continue;
        wrongStamps.Delete(stamp);
    }
    return NoError;
}

} // namespace

GSErrCode UpdateAllStamps(GS::HashSet<API_Guid>& wrongStamps, GS::HashSet<API_Guid>& inconsistentRooms) {
    const GSErrCode err = ForEachStamp([&](const API_Guid& stamp) { wrongStamps.Add(stamp); }, [] {});
    if (err != NoError) return err;
    return UpdateStamps(wrongStamps, inconsistentRooms);
}

GSErrCode UpdateStamps(GS::HashSet<API_Guid>& wrongStamps, GS::HashSet<API_Guid>& inconsistentRooms) {
    GS::UniString undoName;
    RSGetIndString(&undoName, FC_MENU_UPDATE_ALL, 1, ACAPI_GetOwnResModule());
    return ACAPI_CallUndoableCommand(undoName,
                                     [&]() { return UpdateStampsBody(wrongStamps, inconsistentRooms); });
}

GSErrCode CheckAllRooms(GS::HashSet<API_Guid>& inconsistentRooms) {
    GS::Array<API_Guid> rooms;
    const GSErrCode err = ACAPI_Element_GetElemList(API_ZoneID, &rooms, APIFilt_None, APINULLGuid);
    if (err != NoError) return err;
    return CheckRooms(rooms, inconsistentRooms);
}

GSErrCode CheckRooms(GS::Array<API_Guid> rooms, GS::HashSet<API_Guid>& inconsistentRooms) {
    GS::Array<API_Guid> kept;
    for (const API_Guid& room : rooms) {
        API_Elem_Head header{};
        header.guid = room;
        const GSErrCode err = ACAPI_Element_GetHeader(&header, 0);
        if (err == APIERR_DELETED) continue;
        if (err != NoError) return err;
        kept.Push(room);
    }
    if (kept.IsEmpty()) return NoError;

    GS::Array<RoomAreas> areas;
    GS::Array<int> cats;
    const GSErrCode err = GetRoomAreasAndCats(kept, areas, cats);
    if (err != NoError) return err;

    // The j-th areas belong to the j-th kept room: nothing changes the model between the two reads.
    bool anyInconsistent = false;
    for (UIndex j = 0; j < areas.GetSize() && j < kept.GetSize(); ++j) {
        const RoomAreas& a = areas[j];
        const bool consistent = GreaterWithTol(a.area0 + a.area4, a.area1, AreaTolerance_m2) &&
                                GreaterWithTol(a.area1, a.area2, AreaTolerance_m2) &&
                                GreaterWithTol(a.area2, a.area3, AreaTolerance_m2);
        if (!consistent) {
            inconsistentRooms.Add(kept[j]);
            anyInconsistent = true;
        }
    }
    return anyInconsistent ? FC_ERR_INCONSISTENT_ROOMS : NoError;
}

GSErrCode CountFlatcards(int& count) {
    return ForEachStamp([&](const API_Guid&) { ++count; }, [&] { count = 0; });
}
