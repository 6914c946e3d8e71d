// StampHandlers.cpp - turning hand-placed, copied and other members' labels into linked stamps.
#include "Flatcard.hpp"

GSErrCode HandleNewFlatcard(API_Guid, bool& markAsWrong) {
    markAsWrong = false;
    return NoError;
}
GSErrCode HandleNewStampByDifferentUser(const API_Element&) {
    return NoError;
}
GSErrCode HandleCopiedStamp(API_Guid, const API_Element&) {
    return NoError;
}
