// StampCreation.cpp - the creation command: one new stamp per TOP, linked to the TOP's rooms.
#include "Flatcard.hpp"

GSErrCode CreateFlatcardsForAllOnFloorOrSelected(GS::HashSet<API_Guid>&, GS::HashSet<API_Guid>&) {
    return NoError;
}
GSErrCode CreateFlatcard(const GS::UniString&, GS::Array<API_Guid>, API_Element&, API_ElementMemo&) {
    return NoError;
}
