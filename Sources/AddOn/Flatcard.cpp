// Flatcard.cpp - the built-in stamp part tables, the stamp part lookup and the parameter readers.
#include "Flatcard.hpp"

GS::HashTable<FCBuiltInLibParts, GS::Guid> builtInLibPartGuids;
GS::HashTable<FCBuiltInLibParts, Int64> builtInLibPartsResIDs;

GSErrCode FindLibPart(FCBuiltInLibParts, Int32& libInd) {
    libInd = 0;
    return NoError;
}

GSErrCode GetSingleUniStringParam(const API_Guid&, const GS::UniString&, GS::UniString&) {
    return NoError;
}

GSErrCode GetSingleUniStringParam(const API_ElementMemo&, const GS::UniString&, GS::UniString&) {
    return NoError;
}

Int32 GetParamCount(const API_ElementMemo&) {
    return 0;
}

bool IsParamNamed(const API_AddParType&, const char*) {
    return false;
}

bool IsStamp(const API_Element&, Int32) {
    return false;
}
