// ParamArrays.hpp - writing array values of library part parameter records in place (stamp engine only).
#pragma once

#include "ACAPinc.hpp"

#include <cstring>

namespace ParamArrays {

// A failed allocation leaves the record's old handle as it was.
constexpr GSErrCode OutOfMemory = APIERR_GENERAL;

inline bool IsArray(const API_AddParType& param) {
    return param.typeMod == API_ParArray;
}
inline bool IsArrayOfReals(const API_AddParType& param) {
    return param.typeMod == API_ParArray && param.typeID != APIParT_CString;
}

inline GSSize ValueBytes(const API_AddParType& param) {
    return param.value.array == nullptr ? 0
                                        : BMGetHandleSize(reinterpret_cast<GSConstHandle>(param.value.array));
}

// Resizes the record's array handle (old content kept as far as it reaches); makes one when there is none.
inline bool Resize(API_AddParType& param, GSSize nBytes) {
    GSHandle resized = param.value.array == nullptr ? BMAllocateHandle(nBytes, ALLOCATE_CLEAR, 0)
                                                    : BMReallocHandle(param.value.array, nBytes, 0, 0);
    if (resized == nullptr) return false;
    param.value.array = resized;
    return true;
}

// rows x columns reals; values may be null to resize without writing.
inline GSErrCode WriteReals(API_AddParType& param, Int32 rows, Int32 columns, const double* values) {
    const GSSize count = static_cast<GSSize>(rows) * columns;
    if (!Resize(param, count * static_cast<GSSize>(sizeof(double)))) return OutOfMemory;
    param.dim1 = rows;
    param.dim2 = columns;
    if (values != nullptr && count > 0)
        std::memcpy(*param.value.array, values, static_cast<std::size_t>(count) * sizeof(double));
    return NoError;
}

// One zero-terminated UTF-16 text per row, packed one after the other; one column.
inline GSErrCode WriteTexts(API_AddParType& param, const GS::Array<GS::UniString>& texts) {
    GSSize units = 0;
    for (const GS::UniString& text : texts)
        units += text.GetLength() + 1;
    if (!Resize(param, units * static_cast<GSSize>(sizeof(GS::uchar_t)))) return OutOfMemory;
    param.dim1 = static_cast<Int32>(texts.GetSize());
    param.dim2 = 1;
    GS::uchar_t* out = reinterpret_cast<GS::uchar_t*>(*param.value.array);
    for (const GS::UniString& text : texts) {
        const USize length = text.GetLength();
        if (length > 0) std::memcpy(out, text.ToUStr(), length * sizeof(GS::uchar_t));
        out[length] = 0;
        out += length + 1;
    }
    return NoError;
}

// The first text of a string array value, bounded by the handle's size.
inline GS::UniString FirstText(const API_AddParType& param) {
    const GSSize units = ValueBytes(param) / static_cast<GSSize>(sizeof(GS::uchar_t));
    if (units == 0) return GS::UniString();
    const GS::uchar_t* text = reinterpret_cast<const GS::uchar_t*>(*param.value.array);
    USize length = 0;
    while (static_cast<GSSize>(length) < units && text[length] != 0)
        ++length;
    return GS::UniString(text, length);
}

} // namespace ParamArrays
