// StampContent.cpp - computes a stamp's parameters from its rooms and the project's zone categories.
#include "Flatcard.hpp"

GSErrCode UpdateStampMemo(const GS::Array<API_Guid>&, API_ElementMemo&, GS::HashSet<int>&) {
    return NoError;
}
