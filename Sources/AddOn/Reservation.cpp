// Reservation.cpp - reserving rooms and stamps that other team members hold, asking the user first.
#include "Reservation.hpp"

TopTable CheckRoomReservation(const TopTable&) {
    return TopTable();
}
GSErrCode HandleNotReservedRooms(const TopTable&) {
    return NoError;
}
GSErrCode HandleNotReservedFlatcards(const GS::Array<API_Guid>&, GS::Array<API_Guid>&, GS::Array<API_Guid>&) {
    return NoError;
}
GSErrCode FormatLockedRoomsListString(const TopTable&, GS::UniString&) {
    return NoError;
}
