// MemoCodec.hpp - model elements and parameters to and from the API's records, memos and param handles.
//
// Every handle made here belongs to the caller: a params handle is released with FreeParams (or
// ACAPI_DisposeAddParHdl), a memo with FreeMemo (or ACAPI_DisposeElemMemoHdls); both also free the array
// handles inside the records.
#pragma once

#include "Model.hpp"

namespace Headless {

// ---- parameters ----
// A new handle of one record per parameter, in list order; array values get handles of their own.
// An empty list gives a handle of size 0.
API_AddParType** EncodeParams(const ParamList& params);
// Reads a handle of records; a null handle is an empty list. Returns NoError, or APIERR_BADMEMO when the
// handle's size is not a multiple of the record size or a record is malformed (see DecodeParam); params is
// then left as it was.
GSErrCode DecodeParams(const API_AddParType* const* handle, ParamList* params);
GSErrCode DecodeParams(const API_AddParType* const* handle, ParamStore* params); // the same, into a store
void FreeParams(API_AddParType*** handle);

// One record. Encoding allocates the value's array handle for arrays (owned by the record's owner).
void EncodeParam(const ParamValue& value, API_AddParType* record);
// APIERR_BADMEMO when the name or a simple string lacks its terminator, the modifier is neither simple nor
// array, a dimension is negative, an array of reals holds fewer than dim1 x dim2 reals, or an array of
// strings does not hold dim1 terminated strings.
GSErrCode DecodeParam(const API_AddParType& record, ParamValue* value);

// ---- element records ----
void FillHeader(const Element& element, API_Elem_Head* header); // zeroed first
// The header and the type's own part: a label's or wall's part is zeroed first, a zone's texts are written
// up to their terminators and its other fields in full.
void FillRecord(const Element& element, API_Element* record);
// The memo parts that mask selects: APIMemoMask_Polygon gives coords, pends and vertexIDs of a zone with an
// outline; APIMemoMask_AddPars the params (null when the element has none). The memo is zeroed first.
void FillMemo(const Element& element, API_ElementMemo* memo, UInt64 mask);
void FreeMemo(API_ElementMemo* memo);
// Reads the memo's outline into the element: nCoords coordinates (1-based), nSubPolys subpolygon ends and
// the vertex ids when given. A count of 0 takes what the handle holds. APIERR_BADPARS when a handle holds
// fewer entries than the counts need or there are fewer than three coordinates.
GSErrCode DecodePolygon(const API_ElementMemo& memo, Int32 nCoords, Int32 nSubPolys, Element* element);

// Fixed-capacity UTF-16 fields: copy cut to capacity - 1 units (one fewer rather than split a surrogate
// pair); read up to the terminator or the capacity.
void CopyText(GS::uchar_t* target, std::size_t capacity, const std::u16string& text);
std::u16string ReadText(const GS::uchar_t* source, std::size_t capacity);

} // namespace Headless
