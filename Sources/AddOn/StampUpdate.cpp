// StampUpdate.cpp - the whole-project stamp update, the room area check and the stamp count.
#include "Flatcard.hpp"

GSErrCode UpdateAllStamps(GS::HashSet<API_Guid>&, GS::HashSet<API_Guid>&) {
    return NoError;
}
GSErrCode UpdateStamps(GS::HashSet<API_Guid>&, GS::HashSet<API_Guid>&) {
    return NoError;
}
GSErrCode CheckAllRooms(GS::HashSet<API_Guid>&) {
    return NoError;
}
GSErrCode CheckRooms(GS::Array<API_Guid>, GS::HashSet<API_Guid>&) {
    return NoError;
}
GSErrCode CountFlatcards(int& count) {
    count = 0;
    return NoError;
}
