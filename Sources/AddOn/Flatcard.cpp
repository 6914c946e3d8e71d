// Flatcard.cpp - the built-in stamp part tables, the stamp part lookup and the parameter readers.
#include "Flatcard.hpp"

#include "IOLocation.hpp"
#include "MemoGuard.hpp"
#include "ResourceIds.hpp"
#include "Vocabulary.hpp"

#include <cstring>
#include <string>

// Filled by static initialisation of this file, before the host calls any entry point.
GS::HashTable<FCBuiltInLibParts, GS::Guid> builtInLibPartGuids = [] {
    GS::HashTable<FCBuiltInLibParts, GS::Guid> table;
    table.Add(StampLibPart, GS::Guid("013BD535-32AB-49CE-AAD9-580F3229FDAC"));
    return table;
}();

GS::HashTable<FCBuiltInLibParts, Int64> builtInLibPartsResIDs = [] {
    GS::HashTable<FCBuiltInLibParts, Int64> table;
    table.Add(StampLibPart, FC_RES_STAMP_LIBPART);
    return table;
}();

const GS::UniString RoomTopIdParam(Vocabulary::RoomTopId);
const GS::UniString StampTopIdParam(Vocabulary::StampTopId);

GSErrCode FindLibPart(FCBuiltInLibParts part, Int32& libInd) {
    const Int64* resId = builtInLibPartsResIDs.GetPtr(part);
    if (resId == nullptr) return APIERR_BADPARS;

    API_LibPart libPart{};
    GSErrCode err = ACAPI_Goodies(APIAny_GetBuiltInLibpartUnIdID,
                                  reinterpret_cast<void*>(static_cast<GS::IntPtr>(*resId)), libPart.ownUnID);
    if (err != NoError) return err;

    err = ACAPI_LibPart_Search(&libPart, false, false);
    // The location is ours whenever the host handed one out, also on a failed search.
    delete libPart.location;
    libPart.location = nullptr;
    if (err != NoError) return err;

    libInd = libPart.index;
    return NoError;
}

Int32 GetParamCount(const API_ElementMemo& memo) {
    if (memo.params == nullptr) return 0;
    return static_cast<Int32>(BMGetHandleSize(reinterpret_cast<GSConstHandle>(memo.params)) /
                              static_cast<GSSize>(sizeof(API_AddParType)));
}

bool IsStamp(const API_Element& element, Int32 stampLibInd) {
    return element.header.typeID == API_LabelID && element.label.u_symbol.libInd == stampLibInd;
}

bool IsGone(const API_Guid& element) {
    API_Elem_Head header = {};
    header.guid = element;
    return ACAPI_Element_GetHeader(&header, 0) == APIERR_DELETED;
}

GSErrCode GetSingleUniStringParam(const API_ElementMemo& memo, const GS::UniString& paramName,
                                  GS::UniString& value) {
    const Int32 count = GetParamCount(memo);
    if (count <= 0) return FC_ERR_NO_SUCH_PARAM;

    // Callers ask for the same few names over and over (a pass over all rooms or stamps): keep the last
    // name's 8-bit form instead of converting it every time. The add-on runs on one thread.
    // The two TOP ID names are the add-on's own constants: known by their address, without comparing texts.
    static const GS::UniString* lastConstant = nullptr;
    static GS::UniString lastName;
    static std::string lastNameText;
    const bool constant = &paramName == &RoomTopIdParam || &paramName == &StampTopIdParam;
    if (!(constant && &paramName == lastConstant) && (paramName != lastName || lastNameText.empty())) {
        lastNameText = paramName.ToCStr(CC_Default).Get();
        lastName = paramName;
    }
    lastConstant = constant ? &paramName : nullptr;
    const std::string_view wanted = lastNameText;
    const API_AddParType* params = *memo.params;
    for (Int32 i = 0; i < count; ++i) {
        if (!IsParamNamed(params[i], wanted)) continue;
        // Bounded by the value's capacity: a record without terminator must not be read past its end.
        const GS::uchar_t* text = params[i].value.uStr;
        USize length = 0;
        while (length < API_AddParStrLen && text[length] != 0)
            ++length;
        value = GS::UniString(text, length);
        return NoError;
    }
    return FC_ERR_NO_SUCH_PARAM;
}

GSErrCode GetSingleUniStringParam(const API_Guid& elemGuid, const GS::UniString& paramName,
                                  GS::UniString& value) {
    API_ElementMemo memo{};
    MemoGuard memoGuard(memo);
    const GSErrCode err = ACAPI_Element_GetMemo(elemGuid, &memo, APIMemoMask_AddPars);
    if (err != NoError) return err;
    return GetSingleUniStringParam(memo, paramName, value);
}

API_Element ZeroedElement() {
    API_Element element;
    std::memset(&element, 0, sizeof element);
    return element;
}

GSErrCode GetPreviousStringParam(const GS::UniString& paramName, GS::UniString& value,
                                 GSErrCode& readResult) {
    API_Element previous = ZeroedElement();
    API_ElementMemo previousMemo = {};
    MemoGuard previousGuard(previousMemo);
    if (GSErrCode err = ACAPI_Notify_GetParentElement(&previous, &previousMemo, APIMemoMask_AddPars, nullptr);
        err != NoError)
        return err;
    readResult = GetSingleUniStringParam(previousMemo, paramName, value);
    return NoError;
}
