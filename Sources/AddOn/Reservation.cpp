// Reservation.cpp - reserving rooms and stamps that other team members hold, asking the user first.
#include "Reservation.hpp"

#include "DG.hpp"
#include "ResourceIds.hpp"

namespace {

// "Reserved" means no more than this: the host lets the user change the element. In an unshared project
// the host answers true for everything, so nothing is ever listed there.
bool InMyWorkspace(const API_Guid& guid) {
    return ACAPI_Element_Filter(guid, APIFilt_InMyWorkspace, APIVarId_Generic, APINULLGuid);
}

// The zone's fixed-size text fields need not be terminated when they are full.
template <USize N>
GS::UniString FixedText(const GS::uchar_t (&text)[N]) {
    USize length = 0;
    while (length < N && text[length] != 0)
        ++length;
    return GS::UniString(text, length);
}

} // namespace

TopTable CheckRoomReservation(const TopTable& tops) {
    TopTable pending;
    for (const auto& entry : tops) {
        for (const API_Guid& room : entry.value) {
            if (InMyWorkspace(room)) continue;
            if (GS::Array<API_Guid>* rooms = pending.GetPtr(entry.key))
                rooms->Push(room);
            else
                pending.Add(entry.key, GS::Array<API_Guid>{room});
        }
    }
    return pending;
}

GSErrCode FormatLockedRoomsListString(const TopTable& tops, GS::UniString& text) {
    for (const auto& entry : tops) {
        text.Append(entry.key);
        text.Append(":\n");
        for (const API_Guid& room : entry.value) {
            API_Element element = ZeroedElement();
            element.header.guid = room;
            if (GSErrCode err = ACAPI_Element_Get(&element, 0); err != NoError) return err;
            text.Append("\t ");
            text.Append(FixedText(element.zone.roomNoStr));
            text.Append(" - ");
            text.Append(FixedText(element.zone.roomName));
            text.Append("\n");
        }
        text.Append("\n");
    }
    return NoError;
}

GSErrCode HandleNotReservedRooms(const TopTable& tops) {
    TopTable pending = CheckRoomReservation(tops);
    while (!pending.IsEmpty()) {
        GS::UniString list;
        if (GSErrCode err = FormatLockedRoomsListString(pending, list); err != NoError) return err;
        if (DG::Alert(ACAPI_GetOwnResModule(), FC_ALERT_RESERVE_ROOMS, list, GS::UniString(), GS::UniString(),
                      GS::UniString()) != 1)
            return FC_ERR_ROOMS_NOT_RESERVED;

        GS::Array<API_Guid> rooms;
        for (const auto& entry : pending)
            rooms.Append(entry.value);
        if (GSErrCode err = ACAPI_TeamworkControl_ReserveElements(rooms, nullptr, true); err != NoError)
            return err;

        // What another member still holds stays pending, and the user is asked again about only that.
        pending = CheckRoomReservation(pending);
    }
    return NoError;
}

GSErrCode HandleNotReservedFlatcards(const GS::Array<API_Guid>& stamps, GS::Array<API_Guid>& reserved,
                                     GS::Array<API_Guid>& notReserved) {
    reserved.Clear();
    notReserved.Clear();
    for (const API_Guid& stamp : stamps)
        (InMyWorkspace(stamp) ? reserved : notReserved).Push(stamp);

    while (!notReserved.IsEmpty()) {
        GS::UniString list;
        for (const API_Guid& stamp : notReserved) {
            GS::UniString topId;
            if (GSErrCode err = GetSingleUniStringParam(stamp, StampTopIdParam, topId); err != NoError)
                return err;
            list.Append(topId);
            list.Append("\n");
        }
        if (DG::Alert(ACAPI_GetOwnResModule(), FC_ALERT_RESERVE_STAMPS, list, GS::UniString(),
                      GS::UniString(), GS::UniString()) != 1)
            return FC_ERR_STAMPS_NOT_RESERVED;

        if (GSErrCode err = ACAPI_TeamworkControl_ReserveElements(notReserved, nullptr, true); err != NoError)
            return err;

        GS::Array<API_Guid> stillMissing;
        for (const API_Guid& stamp : notReserved)
            (InMyWorkspace(stamp) ? reserved : stillMissing).Push(stamp);
        notReserved = std::move(stillMissing);
    }
    return NoError;
}
