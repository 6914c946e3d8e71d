// MemoCodec.cpp - encoding and decoding of param handles, element records and memos.
#include "MemoCodec.hpp"

#include "MemoryHandles.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace Headless {

namespace {

// The block comes back zero-filled, and FillMemo relies on that: it writes coordinates from entry
// 1 on and leaves entry 0 as allocated.
template <class T>
T** Allocate(std::size_t count) {
    return reinterpret_cast<T**>(BMAllocateHandle(static_cast<GSSize>(count * sizeof(T)), ALLOCATE_CLEAR, 0));
}

// For handles written in full at once: a pooled block is not cleared first.
template <class T>
T** AllocateUncleared(std::size_t count) {
    return reinterpret_cast<T**>(AllocateHandleUncleared(static_cast<GSSize>(count * sizeof(T))));
}

// Counts whole entries only: the division drops a remainder, so a caller that must reject a
// partial entry, as DecodeParams does, checks the byte size itself.
template <class T>
std::size_t CountOf(const T* const* handle) {
    return static_cast<std::size_t>(BMGetHandleSize(reinterpret_cast<GSConstHandle>(handle))) / sizeof(T);
}

// The API takes the address of an untyped handle, so the typed one goes through a local and is
// then nulled here. Without that the caller's field would keep pointing at the freed block.
template <class T>
void Kill(T**& handle) {
    GSHandle raw = reinterpret_cast<GSHandle>(handle);
    BMKillHandle(&raw);
    handle = nullptr;
}

// Decides which member of the value union is in use: text for this one type, a double for every
// other. Encoding and decoding both ask here, so they agree on the layout.
bool IsStringType(API_AddParID type) {
    return type == APIParT_CString;
}

} // namespace

void CopyText(GS::uchar_t* target, std::size_t capacity, const std::u16string& text) {
    // With no room even for the terminator nothing is written; capacity - 1 would also wrap round
    // to a huge size.
    if (capacity == 0) return;
    // One unit is kept for the terminator: "abcde" into a capacity of 4 becomes "abc" and a 0.
    // Units after the terminator are left untouched.
    std::size_t length = std::min(text.size(), capacity - 1);
    // A cut never ends in the first half of a surrogate pair: that would leave a lone surrogate.
    if (length < text.size() && length > 0 && text[length - 1] >= 0xD800 && text[length - 1] <= 0xDBFF &&
        text[length] >= 0xDC00 && text[length] <= 0xDFFF)
        --length;
    std::copy_n(text.data(), length, target);
    target[length] = 0;
}

std::u16string ReadText(const GS::uchar_t* source, std::size_t capacity) {
    std::size_t length = 0;
    // The capacity is tested before the unit is read, so a field without a terminator is read to
    // its end and no further.
    while (length < capacity && source[length] != 0)
        ++length;
    return std::u16string(source, length);
}

// ---- parameters ----

// Writes the record's name and fields in full and of its value the part in use (a text up to its
// terminator, a real, an array's handle): a memo of a dozen parameters is then a few hundred bytes of
// writing rather than the whole records' 560 bytes each.
void EncodeParam(const ParamValue& value, API_AddParType* record) {
    // Clears everything up to and including the first double of the value union. The later steps
    // count on it: the name needs no terminator of its own, and a type that stores a real has no
    // stale bytes in it.
    std::memset(record, 0, offsetof(API_AddParType, value) + sizeof(double));
    // At most API_NameLen - 1 bytes are copied, so a longer name is cut and the last byte stays
    // the zero written above.
    std::size_t nameLength = std::min(value.name.size(), static_cast<std::size_t>(API_NameLen - 1));
    std::memcpy(record->name, value.name.data(), nameLength);
    record->typeID = value.type;
    record->typeMod = value.typeMod;
    record->dim1 = value.dim1;
    record->dim2 = value.dim2;
    if (value.typeMod != API_ParArray) {
        if (IsStringType(value.type))
            CopyText(record->value.uStr, API_AddParStrLen, value.text);
        else
            record->value.real = value.real;
        return;
    }
    if (IsStringType(value.type)) {
        // dim1 strings packed, each with its terminator; missing rows are empty texts.
        std::size_t rows = static_cast<std::size_t>(std::max(value.dim1, 0));
        // The size is summed first because the strings share one block. With dim1 = 3 and texts
        // "ab" and "c", the units are 3 + 2 + 1 = 6, the last being the empty third row. Texts
        // beyond dim1 are dropped.
        std::size_t units = 0;
        for (std::size_t i = 0; i < rows; ++i)
            units += (i < value.texts.size() ? value.texts[i].size() : 0) + 1;
        GS::uchar_t** handle = AllocateUncleared<GS::uchar_t>(units);
        GS::uchar_t* out = *handle;
        for (std::size_t i = 0; i < rows; ++i) {
            if (i < value.texts.size()) out = std::copy(value.texts[i].begin(), value.texts[i].end(), out);
            *out++ = 0;
        }
        record->value.array = reinterpret_cast<GSHandle>(handle);
    } else {
        // Negative dimensions count as 0. For 2 x 3 and four given reals, count is 6: four are
        // copied and two zeroed. Reals beyond the count are ignored.
        std::size_t count = static_cast<std::size_t>(std::max(value.dim1, 0)) *
                            static_cast<std::size_t>(std::max(value.dim2, 0));
        // One copy from the value's block into a pooled handle; only rows the value lacks are cleared.
        double** handle = AllocateUncleared<double>(count);
        const std::size_t given = std::min(count, value.reals.size());
        if (given > 0) std::memcpy(*handle, value.reals.data(), given * sizeof(double));
        if (given < count) std::memset(*handle + given, 0, (count - given) * sizeof(double));
        record->value.array = reinterpret_cast<GSHandle>(handle);
    }
}

// Works on a local value and moves it out only at the end, so a malformed record leaves the
// caller's value as it was.
GSErrCode DecodeParam(const API_AddParType& record, ParamValue* value) {
    // The search is bounded by the field's size, so an unterminated name is reported instead of
    // being read past its end.
    const char* nameEnd = static_cast<const char*>(std::memchr(record.name, 0, API_NameLen));
    if (nameEnd == nullptr || record.dim1 < 0 || record.dim2 < 0) return APIERR_BADMEMO;
    if (record.typeMod != API_ParSimple && record.typeMod != API_ParArray) return APIERR_BADMEMO;
    ParamValue decoded;
    decoded.name.assign(record.name, nameEnd);
    decoded.type = record.typeID;
    decoded.typeMod = record.typeMod;
    decoded.dim1 = record.dim1;
    decoded.dim2 = record.dim2;
    if (record.typeMod == API_ParSimple) {
        if (IsStringType(record.typeID)) {
            const GS::uchar_t* text = record.value.uStr;
            // ReadText accepts a field that is full to its capacity, so a missing terminator has
            // to be caught before it is called.
            if (std::find(text, text + API_AddParStrLen, u'\0') == text + API_AddParStrLen)
                return APIERR_BADMEMO;
            decoded.text = ReadText(text, API_AddParStrLen);
        } else
            decoded.real = record.value.real;
        *value = std::move(decoded);
        return NoError;
    }
    GSConstHandle array = record.value.array;
    std::size_t bytes = static_cast<std::size_t>(BMGetHandleSize(array));
    if (IsStringType(record.typeID)) {
        std::size_t rows = static_cast<std::size_t>(record.dim1);
        // A size that is not a whole number of UTF-16 units cannot be a block of packed strings.
        if (bytes % sizeof(GS::uchar_t) != 0) return APIERR_BADMEMO;
        const GS::uchar_t* units = array != nullptr ? reinterpret_cast<const GS::uchar_t*>(*array) : nullptr;
        const GS::uchar_t* end = units + bytes / sizeof(GS::uchar_t);
        decoded.texts.reserve(rows);
        for (std::size_t i = 0; i < rows; ++i) {
            // Each search starts after the previous terminator. The units "ab", 0, "c", 0 satisfy
            // dim1 = 2; with dim1 = 3 the third search starts at the end, finds nothing and fails.
            // Units after the last needed string are ignored.
            const GS::uchar_t* terminator = std::find(units, end, u'\0');
            if (terminator == end) return APIERR_BADMEMO;
            decoded.texts.emplace_back(units, terminator);
            units = terminator + 1;
        }
    } else {
        // Both dimensions were checked to be non-negative, so the casts keep their values. A block
        // larger than count reals is accepted and its tail ignored.
        std::size_t count = static_cast<std::size_t>(record.dim1) * static_cast<std::size_t>(record.dim2);
        if (bytes < count * sizeof(double)) return APIERR_BADMEMO;
        // An array without entries is valid and its handle is not dereferenced.
        if (count > 0) {
            const double* reals = reinterpret_cast<const double*>(*array);
            decoded.reals.assign(reals, reals + count);
        }
    }
    *value = std::move(decoded);
    return NoError;
}

API_AddParType** EncodeParams(const ParamList& params) {
    // The block is not cleared as a whole; EncodeParam clears and writes the part of each record
    // that is in use, so bytes behind a short text have no defined content.
    auto** handle = reinterpret_cast<API_AddParType**>(
        AllocateHandleUncleared(static_cast<GSSize>(params.size() * sizeof(API_AddParType))));
    for (std::size_t i = 0; i < params.size(); ++i)
        EncodeParam(params[i], &(*handle)[i]);
    return handle;
}

GSErrCode DecodeParams(const API_AddParType* const* handle, ParamList* params) {
    GSSize bytes = BMGetHandleSize(reinterpret_cast<GSConstHandle>(handle));
    if (bytes % static_cast<GSSize>(sizeof(API_AddParType)) != 0) return APIERR_BADMEMO;
    std::size_t count = static_cast<std::size_t>(bytes) / sizeof(API_AddParType);
    // Records are decoded into a list of their own; the first bad one ends the loop and the
    // caller's list is untouched.
    ParamList decoded(count);
    for (std::size_t i = 0; i < count; ++i)
        if (GSErrCode err = DecodeParam((*handle)[i], &decoded[i])) return err;
    *params = std::move(decoded);
    return NoError;
}

GSErrCode DecodeParams(const API_AddParType* const* handle, ParamStore* params) {
    // Goes through a plain list so that the store is replaced only after every record has been
    // accepted.
    ParamList decoded;
    if (GSErrCode err = DecodeParams(handle, &decoded)) return err;
    *params = ParamStore(decoded);
    return NoError;
}

void FreeParams(API_AddParType*** handle) {
    if (handle == nullptr || *handle == nullptr) return;
    std::size_t count = CountOf(*handle);
    // The array handles are reachable only through the records, so they are freed before the block
    // that holds the records.
    for (std::size_t i = 0; i < count; ++i) {
        API_AddParType& record = (**handle)[i];
        // typeMod tells whether the union holds a handle. In a simple record the same bytes are a
        // real or text and must not be freed.
        if (record.typeMod == API_ParArray) BMKillHandle(&record.value.array);
    }
    Kill(*handle);
}

// ---- element records ----

void FillHeader(const Element& element, API_Elem_Head* header) {
    std::memset(header, 0, sizeof *header);
    header->typeID = element.type;
    header->variationID = APIVarId_Generic;
    header->guid = element.guid;
    header->floorInd = element.floor;
    header->layer = element.layer;
    header->lockFlag = element.locked ? 1 : 0;
    // Set from the params or the outline of any element type, whereas FillMemo gives an outline
    // for zones only.
    header->hasMemo = !element.params.empty() || !element.polygon.empty();
    header->groupGuid = element.group;
}

// The header and the element type's own part only: a zone's two texts up to their terminators and its
// fields, not the 664 bytes of the whole union, which a pass over every room would otherwise clear and
// write for each. The bytes after a text's terminator are the caller's, as they were.
void FillRecord(const Element& element, API_Element* record) {
    // Clearing comes before FillHeader, since wiping the whole record afterwards would take the
    // header with it. A zone is left out because its fields are assigned one by one below; a field
    // added to that case list must be written there.
    if (element.type == API_LabelID)
        std::memset(&record->label, 0, sizeof record->label);
    else if (element.type == API_WallID)
        std::memset(&record->wall, 0, sizeof record->wall);
    else if (element.type != API_ZoneID)
        std::memset(record, 0, sizeof *record);
    FillHeader(element, &record->header);
    switch (element.type) {
    case API_ZoneID: {
        API_ZoneType& zone = record->zone;
        CopyText(zone.roomName, API_UniLongNameLen, element.name);
        CopyText(zone.roomNoStr, API_UniNumberLen, element.number);
        zone.catInd = element.category;
        zone.pos = element.pos;
        zone.poly.nCoords = static_cast<Int32>(element.polygon.size());
        // pends starts with a 0 entry followed by one end per subpolygon, so {0, 5, 10} means two.
        // Without usable pends an outline counts as a single subpolygon.
        zone.poly.nSubPolys = element.pends.size() >= 2 ? static_cast<Int32>(element.pends.size() - 1)
                                                        : (element.polygon.empty() ? 0 : 1);
        zone.poly.nArcs = 0;
        break;
    }
    case API_LabelID: {
        API_LabelType& label = record->label;
        label.labelClass = element.labelClass;
        label.parentType.typeID = element.parentType;
        label.parent = element.parent;
        label.begC = element.begC;
        label.midC = element.midC;
        label.endC = element.endC;
        label.u_symbol.libInd = element.libInd;
        break;
    }
    case API_WallID:
        record->wall.begC = element.wallBeg;
        record->wall.endC = element.wallEnd;
        record->wall.thickness = element.thickness;
        break;
    default:
        break;
    }
}

void FillMemo(const Element& element, API_ElementMemo* memo, UInt64 mask) {
    std::memset(memo, 0, sizeof *memo);
    if ((mask & APIMemoMask_Polygon) && element.type == API_ZoneID && !element.polygon.empty()) {
        std::size_t n = element.polygon.size();
        // Coordinates are 1-based in the memo: n points take n + 1 entries, and point 1 goes to
        // entry 1.
        memo->coords = Allocate<API_Coord>(n + 1);
        std::copy(element.polygon.begin(), element.polygon.end(), *memo->coords + 1);
        // An element without its own ends gets one contour: for five points, {0, 5}.
        std::vector<Int32> pends =
            element.pends.size() >= 2 ? element.pends : std::vector<Int32>{0, static_cast<Int32>(n)};
        memo->pends = Allocate<Int32>(pends.size());
        std::copy(pends.begin(), pends.end(), *memo->pends);
        memo->vertexIDs = Allocate<UInt32>(n + 1);
        // Stored ids are used only when they match the outline, entry 0 included; otherwise the
        // points are numbered anew.
        if (element.vertexIds.size() == n + 1)
            std::copy(element.vertexIds.begin(), element.vertexIds.end(), *memo->vertexIDs);
        else {
            // Entry 0 holds the highest id; each point its own number.
            (*memo->vertexIDs)[0] = static_cast<UInt32>(n);
            for (std::size_t i = 1; i <= n; ++i)
                (*memo->vertexIDs)[i] = static_cast<UInt32>(i);
        }
    }
    if ((mask & APIMemoMask_AddPars) && !element.params.empty()) memo->params = element.params.Encode();
}

// Releases the parts that FillMemo allocates and leaves their fields null, so the memo keeps no
// pointer to freed blocks.
void FreeMemo(API_ElementMemo* memo) {
    if (memo == nullptr) return;
    Kill(memo->coords);
    Kill(memo->pends);
    Kill(memo->vertexIDs);
    FreeParams(&memo->params);
}

GSErrCode DecodePolygon(const API_ElementMemo& memo, Int32 nCoords, Int32 nSubPolys, Element* element) {
    std::size_t held = CountOf(memo.coords);
    if (held < 1) return APIERR_BADPARS;
    // Entry 0 is not a point: a handle of 6 entries with nCoords = 0 gives n = 5. A given nCoords
    // may be smaller than what the handle holds, and the rest is then ignored.
    std::size_t n = nCoords > 0 ? static_cast<std::size_t>(nCoords) : held - 1;
    if (n < 3 || held < n + 1) return APIERR_BADPARS;
    std::vector<Int32> pends;
    if (memo.pends != nullptr) {
        // Two subpolygons need three entries because of the leading 0.
        std::size_t count = nSubPolys > 0 ? static_cast<std::size_t>(nSubPolys) + 1 : CountOf(memo.pends);
        if (CountOf(memo.pends) < count) return APIERR_BADPARS;
        pends.assign(*memo.pends, *memo.pends + count);
    }
    std::vector<UInt32> vertexIds;
    if (memo.vertexIDs != nullptr) {
        if (CountOf(memo.vertexIDs) < n + 1) return APIERR_BADPARS;
        vertexIds.assign(*memo.vertexIDs, *memo.vertexIDs + n + 1);
    }
    // The element is changed only after all checks have passed. Ends or ids that the memo lacks
    // become empty, replacing those the element had before.
    element->polygon.assign(*memo.coords + 1, *memo.coords + 1 + n);
    element->pends = std::move(pends);
    element->vertexIds = std::move(vertexIds);
    return NoError;
}

} // namespace Headless
