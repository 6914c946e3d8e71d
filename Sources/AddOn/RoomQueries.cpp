// RoomQueries.cpp - rooms grouped by TOP ID, the selected and current-floor rooms, areas and categories.
#include "Flatcard.hpp"

GSErrCode GetRoomsInTopFromApartmentIDParam(const GS::Array<API_Guid>&, TopTable&) {
    return NoError;
}
GSErrCode GetSelectedRooms(GS::Array<API_Guid>&) {
    return NoError;
}
GSErrCode FilterTopsContainingRooms(const TopTable&, const GS::Array<API_Guid>&, TopTable&) {
    return NoError;
}
GSErrCode GetTopListOfCurrentFloor(GS::HashSet<GS::UniString>& tops) {
    tops.Clear();
    return NoError;
}
GSErrCode GetRoomAreasAndCats(const GS::Array<API_Guid>&, GS::Array<RoomAreas>&, GS::Array<int>&) {
    return NoError;
}
bool GreaterWithTol(double a, double b, double tol) {
    return a - b > -tol;
}
API_ElemType Neig_To_ElemID(API_NeigID) {
    return API_ElemType{};
}
