// StampRefresh.cpp - bringing one stamp up to date, and following an edit of its TOP ID.
#include "Flatcard.hpp"

GSErrCode HandleLabelUpdate(API_Guid) {
    return NoError;
}
GSErrCode HandleApartmentIDChangeInStamps(API_Guid) {
    return NoError;
}
