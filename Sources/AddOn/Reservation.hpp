// Reservation.hpp - reservation of rooms and stamps that other team members hold.
#pragma once

#include "Flatcard.hpp"

TopTable CheckRoomReservation(const TopTable& tops);
GSErrCode HandleNotReservedRooms(const TopTable& tops);
GSErrCode HandleNotReservedFlatcards(const GS::Array<API_Guid>& stamps, GS::Array<API_Guid>& reserved,
                                     GS::Array<API_Guid>& notReserved);
GSErrCode FormatLockedRoomsListString(const TopTable& tops, GS::UniString& text);
