// RoomHandlers.cpp - keeping rooms linked to the stamps of their TOP when rooms are placed, copied,
// changed or deleted.
#include "Flatcard.hpp"

GSErrCode RelinkZoneToFlatcards(API_Guid, GS::HashSet<API_Guid>&, GS::HashSet<API_Guid>&) {
    return NoError;
}
GSErrCode HandleCopiedZone(API_Guid, GS::HashSet<API_Guid>&, GS::HashSet<API_Guid>&) {
    return NoError;
}
GSErrCode HandleZoneUpdate(API_Guid, GS::HashSet<API_Guid>&, GS::HashSet<API_Guid>&) {
    return NoError;
}
GSErrCode HandleDeletedZone(API_Guid, GS::HashSet<API_Guid>&, GS::HashSet<API_Guid>&) {
    return NoError;
}
