// StampRefresh.cpp - bringing one stamp up to date, and following an edit of its TOP ID.
#include "Flatcard.hpp"
#include "MemoGuard.hpp"
#include "Reservation.hpp"
#include "TempUnlocker.hpp"
#include "Vocabulary.hpp"

#include <algorithm>
#include <cstring>

namespace {

// The host's reasons for refusing to change an element that the user could resolve (a lock, a closed
// layer, a group, another member's reservation); a malformed parameter value is not among them.
bool IsRefusal(GSErrCode err) {
    return err == APIERR_LOCKEDELEM || err == APIERR_LOCKEDLAYER || err == APIERR_NOTMINE ||
           err == APIERR_HIDDENLAYER || err == APIERR_GROUPED;
}

// Writes the memo's parameters; the all-zero mask leaves every field of the record as it is.
GSErrCode ChangeParams(API_Element& element, const API_ElementMemo& memo) {
    API_Element mask = ZeroedElement();
    return ACAPI_Element_Change(&element, &mask, &memo, APIMemoMask_AddPars, true);
}

void SetStringParam(API_ElementMemo& memo, const char* name, const GS::UniString& value) {
    const Int32 count = GetParamCount(memo);
    for (Int32 i = 0; i < count; ++i) {
        API_AddParType& param = (*memo.params)[i];
        if (!IsParamNamed(param, name)) continue;
        const USize length = std::min<USize>(value.GetLength(), API_AddParStrLen - 1);
        std::memcpy(param.value.uStr, value.ToUStr(), length * sizeof(GS::uchar_t));
        param.value.uStr[length] = 0;
        return;
    }
}

// Whether the label is still drawn by the stamp part; the user may have given it another library part.
GSErrCode UsesStampPart(const API_Guid& label, bool& uses) {
    API_Element element = ZeroedElement();
    element.header.guid = label;
    if (GSErrCode err = ACAPI_Element_Get(&element, 0); err != NoError) return err;
    Int32 stampLibInd = 0;
    if (GSErrCode err = FindLibPart(StampLibPart, stampLibInd); err != NoError) return err;
    uses = IsStamp(element, stampLibInd);
    return NoError;
}

} // namespace

GSErrCode HandleLabelUpdate(API_Guid stamp) {
    API_Element element = ZeroedElement();
    element.header.guid = stamp;
    if (GSErrCode err = ACAPI_Element_Get(&element, 0); err != NoError) return err;
    GS::Array<API_Guid> rooms;
    if (GSErrCode err = ACAPI_Element_GetLinks(stamp, &rooms); err != NoError) return err;
    Int32 stampLibInd = 0;
    if (GSErrCode err = FindLibPart(StampLibPart, stampLibInd); err != NoError) return err;

    if (element.label.u_symbol.libInd != stampLibInd) {
        // The user gave the label another library part: it is an ordinary label from now on.
        ACAPI_Element_DetachObserver(stamp);
        // An unlink the host refuses is tried once more: no update reaches an ordinary label's links later.
        const auto unlink = [](const API_Guid& from, const API_Guid& to) {
            const GSErrCode err = ACAPI_Element_Unlink(from, to);
            if (err != NoError && err != APIERR_NOTLINKED) ACAPI_Element_Unlink(from, to);
        };
        for (const API_Guid& room : rooms) {
            unlink(room, stamp);
            unlink(stamp, room);
        }
        return FC_ERR_UNOFFICIAL_STAMP;
    }

    API_ElementMemo memo = {};
    MemoGuard memoGuard(memo);
    if (GSErrCode err = ACAPI_Element_GetMemo(stamp, &memo, APIMemoMask_AddPars); err != NoError) return err;
    GS::HashSet<int> usedCats;
    if (GSErrCode err = UpdateStampMemo(rooms, memo, usedCats); err != NoError) return err;
    const GSErrCode err = ChangeParams(element, memo);
    return IsRefusal(err) ? FC_ERR_STAMP_CHANGE_REFUSED : err;
}

GSErrCode HandleApartmentIDChangeInStamps(API_Guid stamp) {
    GS::UniString oldTopId;
    GSErrCode oldRead = NoError;
    if (GSErrCode err = GetPreviousStringParam(StampTopIdParam, oldTopId, oldRead); err != NoError)
        return err;
    if (oldRead != NoError) return oldRead;
    GS::UniString newTopId;
    if (GSErrCode err = GetSingleUniStringParam(stamp, StampTopIdParam, newTopId); err != NoError) {
        // A label switched to another part has no TOP ID to follow: the refresh detaches it.
        bool usesStampPart = true;
        if (err == FC_ERR_NO_SUCH_PARAM && UsesStampPart(stamp, usesStampPart) == NoError && !usesStampPart)
            return NoError;
        return err;
    }
    if (oldTopId == newTopId) return NoError;

    GS::Array<API_Guid> oldRooms;
    if (GSErrCode err = ACAPI_Element_GetLinks(stamp, &oldRooms); err != NoError) return err;
    GS::Array<API_Guid> allRooms;
    if (GSErrCode err = ACAPI_Element_GetElemList(API_ZoneID, &allRooms, APIFilt_None, APINULLGuid);
        err != NoError)
        return err;

    GS::Array<API_Guid> newRooms;
    bool roomWithoutTopId = false;
    for (const API_Guid& room : allRooms) {
        GS::UniString topId;
        if (GetSingleUniStringParam(room, RoomTopIdParam, topId) == FC_ERR_NO_SUCH_PARAM)
            roomWithoutTopId = true;
        else if (topId == newTopId)
            newRooms.Push(room);
    }
    TopTable newTop;
    newTop.Add(newTopId, newRooms);

    if (GSErrCode reservation = HandleNotReservedRooms(newTop); reservation != NoError) {
        // The new TOP's rooms may not be changed: the edit is taken back and the links stay as they are.
        API_ElementMemo memo = {};
        MemoGuard memoGuard(memo);
        if (GSErrCode err = ACAPI_Element_GetMemo(stamp, &memo, APIMemoMask_AddPars); err != NoError)
            return err;
        SetStringParam(memo, Vocabulary::StampTopId, oldTopId);
        API_Element element = ZeroedElement();
        element.header.guid = stamp;
        if (GSErrCode err = ACAPI_Element_Get(&element, 0); err != NoError) return err;
        // A locked or grouped stamp must take its TOP ID back as well, or it would keep the refused one.
        TempUnlocker unlocker(GS::Array<API_Guid>{stamp});
        if (GSErrCode err = ChangeParams(element, memo); err != NoError) return err;
        return reservation;
    }

    // A room that stays linked is neither linked twice nor unlinked: it carries the new TOP ID as well.
    GS::HashSet<API_Guid> linked;
    for (const API_Guid& room : oldRooms)
        linked.Add(room);
    GS::HashSet<API_Guid> keep;
    for (const API_Guid& room : newRooms) {
        keep.Add(room);
        if (linked.Contains(room)) continue;
        if (GSErrCode err = ACAPI_Element_Link(room, stamp, 0); err != NoError) return err;
        if (GSErrCode err = ACAPI_Element_Link(stamp, room, 0); err != NoError) return err;
    }
    for (const API_Guid& room : oldRooms) {
        if (keep.Contains(room)) continue;
        if (GSErrCode err = ACAPI_Element_Unlink(room, stamp); err != NoError && err != APIERR_NOTLINKED)
            return err;
        if (GSErrCode err = ACAPI_Element_Unlink(stamp, room); err != NoError && err != APIERR_NOTLINKED)
            return err;
    }
    return roomWithoutTopId ? FC_ERR_ROOM_WITHOUT_TOP_ID : NoError;
}
