// StampHandlers.cpp - turning hand-placed, copied and other members' labels into linked stamps.
#include "CreateStampDialog.hpp"
#include "Flatcard.hpp"
#include "MemoGuard.hpp"
#include "Preferences.hpp"
#include "Reservation.hpp"
#include "ResourceIds.hpp"
#include "TempUnlocker.hpp"

namespace {

// If the second link fails, the first one stays; undoing it is left to the caller.
GSErrCode LinkBothWays(const API_Guid& room, const API_Guid& stamp) {
    if (GSErrCode err = ACAPI_Element_Link(room, stamp, 0); err != NoError) return err;
    return ACAPI_Element_Link(stamp, room, 0);
}

// Cancelling and a dialog that did not open are kept apart because HandleNewFlatcard ends normally
// on the first and returns an error on the second.
enum class TopChoice { Chosen = 1, Cancelled = 2, DialogFailed = 3 };

TopChoice AskForTopId(GS::UniString& topId) {
    CreateStampDialog dialog;
    // Checked before Invoke, since an ID of 0 means there is no dialog to run.
    if (dialog.GetId() == 0) return TopChoice::DialogFailed;
    if (!dialog.Invoke()) return TopChoice::Cancelled;
    topId = dialog.chosenTopId;
    return TopChoice::Chosen;
}

} // namespace

// Takes one of three ways. A label drawn by another part is left alone; another member's stamp is
// kept and gets its missing links; a stamp placed here is read, deleted and made anew by
// CreateFlatcard, free-standing and linked. Only the second way can set markAsWrong.
GSErrCode HandleNewFlatcard(API_Guid label, bool& markAsWrong) {
    markAsWrong = false;
    API_Element element = ZeroedElement();
    element.header.guid = label;
    if (GSErrCode err = ACAPI_Element_Get(&element, 0); err != NoError) return err;
    Int32 stampLibInd = 0;
    if (GSErrCode err = FindLibPart(StampLibPart, stampLibInd); err != NoError) return err;
    if (element.label.u_symbol.libInd != stampLibInd) return NoError;

    // The host refuses an observer only on a stamp this add-on did not make here: another member's.
    if (GSErrCode err = ACAPI_Element_AttachObserver(label, 0); err == APIERR_OBSERVED) {
        const GSErrCode result = HandleNewStampByDifferentUser(element);
        // Rooms without a TOP ID are no fault of the stamp, so that result is passed on without
        // marking it.
        if (result != NoError && result != FC_ERR_ROOM_WITHOUT_TOP_ID) markAsWrong = true;
        return result;
    } else if (err != NoError) {
        return err;
    }

    API_ElementMemo memo = {};
    MemoGuard memoGuard(memo);
    // Has to come before the deletion, as the host can't deliver the memo of a deleted element.
    if (GSErrCode err = ACAPI_Element_GetMemo(label, &memo, APIMemoMask_All); err != NoError) return err;
    // From here on the placed label is gone whatever happens; its record and memo are the template.
    if (GSErrCode err = ACAPI_Element_Delete(GS::Array<API_Guid>{label}); err != NoError) return err;

    GS::UniString topId;
    bool askUser = true;
    bool roomWithoutTopIdShown = false;
    // A label attached to a zone takes that zone's TOP ID and spares the user the dialog. If the
    // zone has no such parameter, the user is warned and then asked.
    if (element.label.parent != APINULLGuid && element.label.parentType.typeID == API_ZoneID) {
        if (GetSingleUniStringParam(element.label.parent, RoomTopIdParam, topId) == FC_ERR_NO_SUCH_PARAM) {
            DG::Alert(ACAPI_GetOwnResModule(), FC_ALERT_ROOM_WO_TOP_ID_PARAM, GS::UniString(),
                      GS::UniString(), GS::UniString(), GS::UniString());
            roomWithoutTopIdShown = true;
        } else {
            askUser = false;
        }
    }
    if (askUser) {
        switch (AskForTopId(topId)) {
        case TopChoice::DialogFailed:
            return FC_ERR_OWN_STEP_FAILED;
        case TopChoice::Cancelled:
            // The placed label is already deleted, so cancelling leaves nothing behind.
            return NoError;
        case TopChoice::Chosen:
            break;
        }
    }

    // The new stamp stands free; the host gives it a GUID of its own.
    element.header.guid = APINULLGuid;
    element.label.parent = APINULLGuid;
    element.label.parentType = API_ElemType{API_ZombieElemID, APIVarId_Generic};
    element.header.hasMemo = true;

    // Zones of all stories and layers are fetched, because a TOP may reach beyond the floor where
    // the label was placed.
    GS::Array<API_Guid> rooms;
    if (GSErrCode err = ACAPI_Element_GetElemList(API_ZoneID, &rooms, APIFilt_None, APINULLGuid);
        err != NoError)
        return err;
    TopTable tops;
    const GSErrCode grouped = GetRoomsInTopFromApartmentIDParam(rooms, tops);
    if (grouped != NoError && grouped != FC_ERR_ROOM_WITHOUT_TOP_ID) return grouped;
    // One warning about missing TOP IDs per placement is enough.
    if (grouped == FC_ERR_ROOM_WITHOUT_TOP_ID && !roomWithoutTopIdShown) ShowRoomsWoApartmentIdWarning();

    // An ID that no room carries ends here with an error, as there would be nothing to link the
    // stamp to.
    const GS::Array<API_Guid>* topRooms = tops.GetPtr(topId);
    if (topRooms == nullptr) return FC_ERR_OWN_STEP_FAILED;
    TopTable top;
    top.Add(topId, *topRooms);
    // Declining is a normal end: the label is gone and no stamp takes its place.
    if (GSErrCode err = HandleNotReservedRooms(top); err == FC_ERR_ROOMS_NOT_RESERVED)
        return NoError;
    else if (err != NoError)
        return err;
    return CreateFlatcard(topId, top.Get(topId), element, memo);
}

// Compares the rooms carrying the stamp's TOP ID with those already linked and adds the missing
// links; existing ones are not removed. With rooms A, B and C of the TOP and links to A and B,
// only C is linked. When nothing is missing, the stamp is not touched.
GSErrCode HandleNewStampByDifferentUser(const API_Element& stamp) {
    const API_Guid guid = stamp.header.guid;
    GS::Array<API_Guid> links;
    if (GSErrCode err = ACAPI_Element_GetLinks(guid, &links); err != NoError) return err;
    GS::Array<API_Guid> rooms;
    if (GSErrCode err = ACAPI_Element_GetElemList(API_ZoneID, &rooms, APIFilt_None, APINULLGuid);
        err != NoError)
        return err;
    GS::UniString topId;
    if (GSErrCode err = GetSingleUniStringParam(guid, StampTopIdParam, topId); err != NoError) return err;

    GS::HashSet<API_Guid> linked;
    for (const API_Guid& room : links)
        linked.Add(room);
    GS::Array<API_Guid> missing;
    bool roomWithoutTopId = false;
    for (const API_Guid& room : rooms) {
        GS::UniString roomTopId;
        if (GetSingleUniStringParam(room, RoomTopIdParam, roomTopId) == FC_ERR_NO_SUCH_PARAM)
            roomWithoutTopId = true;
        else if (roomTopId == topId && !linked.Contains(room))
            missing.Push(room);
    }
    // Worked out once and returned even after full success, so FC_ERR_ROOM_WITHOUT_TOP_ID from
    // here is a notice about some zone, not a failed linking.
    const GSErrCode done = roomWithoutTopId ? FC_ERR_ROOM_WITHOUT_TOP_ID : NoError;
    if (missing.IsEmpty()) return done;

    GS::Array<API_Guid> reserved;
    GS::Array<API_Guid> notReserved;
    if (GSErrCode err = HandleNotReservedFlatcards(GS::Array<API_Guid>{guid}, reserved, notReserved);
        err != NoError)
        return err;
    // Lives until the function returns, so it spans both the linking and the label update below.
    TempUnlocker unlocker(GS::Array<API_Guid>{guid});
    TopTable top;
    top.Add(topId, missing);
    // Unlike in the other handlers, FC_ERR_ROOMS_NOT_RESERVED is passed on: the stamp stays
    // without the missing links, and HandleNewFlatcard marks it as wrong.
    if (GSErrCode err = HandleNotReservedRooms(top); err != NoError) return err;
    for (const API_Guid& room : missing) {
        if (GSErrCode err = LinkBothWays(room, guid); err != NoError) return err;
    }
    // Comes after the linking, so that the update finds the stamp with its full set of rooms.
    if (GSErrCode err = HandleLabelUpdate(guid); err != NoError) return err;
    return done;
}

// Gives the copy the same two-way links and observer as its source. The copy's parameters are not
// recomputed here.
GSErrCode HandleCopiedStamp(API_Guid copy, const API_Element& source) {
    // A copy of an ordinary label (a text label, a label of another part) is no stamp: it is left alone,
    // as a hand-placed one is. The copy is drawn by the same part as its source.
    Int32 stampLibInd = 0;
    if (GSErrCode err = FindLibPart(StampLibPart, stampLibInd); err != NoError) return err;
    if (!IsStamp(source, stampLibInd)) return NoError;

    GS::Array<API_Guid> rooms;
    if (GSErrCode err = ACAPI_Element_GetLinks(source.header.guid, &rooms); err != NoError) return err;
    GS::UniString topId;
    if (GSErrCode err = GetSingleUniStringParam(copy, StampTopIdParam, topId); err != NoError) return err;

    // The rooms are the source's, whatever TOP IDs they carry now; the TOP ID only heads the report.
    TopTable top;
    top.Add(topId, rooms);
    const GSErrCode reservation = HandleNotReservedRooms(top);
    if (reservation == FC_ERR_ROOMS_NOT_RESERVED) {
        // Without the rooms the copy can't be linked, so it is removed rather than left as a stamp
        // without rooms.
        ACAPI_Element_Delete(GS::Array<API_Guid>{copy});
        return NoError;
    }
    if (reservation != NoError) return reservation;
    for (const API_Guid& room : rooms) {
        if (GSErrCode err = LinkBothWays(room, copy); err != NoError) return err;
    }
    if (GSErrCode err = ACAPI_Element_AttachObserver(copy, 0); err != NoError && err != APIERR_OBSERVED)
        return err;
    return NoError;
}
