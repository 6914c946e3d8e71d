// StampContent.cpp - computes a stamp's parameters from its rooms and the project's zone categories.
#include "Flatcard.hpp"
#include "ParamArrays.hpp"
#include "Vocabulary.hpp"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Three parallel lists: row k describes the zone category with attribute index k + 1, so a row has
// to be added to all three at once.
struct ZoneCategoryTables {
    std::vector<double> exists; // 1.0 or 0.0, as the stamp stores it
    GS::Array<GS::UniString> codes;
    GS::Array<GS::UniString> names;
};

// Adds one row per index from 1 to the host's count. A free index still gets a row: if index 2 of
// 3 was deleted, exists becomes 1, 0, 1 and category 3 keeps row 2. On another error the tables
// are left partly filled, and the caller drops them.
GSErrCode ReadZoneCategories(ZoneCategoryTables& tables) {
    API_AttributeIndex count = 0;
    GSErrCode err = ACAPI_Attribute_GetNum(API_ZoneCatID, &count);
    if (err != NoError) return err;

    for (API_AttributeIndex index = 1; index <= count; ++index) {
        API_Attribute attribute{};
        attribute.header.typeID = API_ZoneCatID;
        attribute.header.index = index;
        err = ACAPI_Attribute_Get(&attribute);
        if (err == APIERR_NOATTRIBUTE || err == APIERR_DELETED) {
            // A free index: the stamp keeps its place, with empty texts.
            tables.exists.push_back(0.0);
            tables.codes.Push(GS::UniString());
            tables.names.Push(GS::UniString());
            continue;
        }
        if (err != NoError) return err;

        // The code may fill its field without a terminator, so the scan is bounded by the field
        // length as well.
        const GS::uchar_t* code = attribute.zoneCat.catCode;
        USize codeLength = 0;
        while (codeLength < API_UniNumberLen && code[codeLength] != 0)
            ++codeLength;
        const std::string name(attribute.header.name, strnlen(attribute.header.name, API_UniLongNameLen));

        tables.exists.push_back(1.0);
        tables.codes.Push(GS::UniString(code, codeLength));
        tables.names.Push(GS::UniString(name.c_str(), CC_Default));
    }
    return NoError;
}

// Looks at area0 to area3 and leaves area4 out: a room with nothing but area4 does not make its
// category used.
bool HasArea(const RoomAreas& areas) {
    // Written as != so that a NaN counts as an area.
    return areas.area0 != 0.0 || areas.area1 != 0.0 || areas.area2 != 0.0 || areas.area3 != 0.0;
}

} // namespace

// Gathers all values first and writes the memo afterwards, so a failed read leaves the memo as it
// was. A failed write returns at once, with earlier parameters already changed. Parameters with
// other names are left alone.
GSErrCode UpdateStampMemo(const GS::Array<API_Guid>& rooms, API_ElementMemo& memo,
                          GS::HashSet<int>& usedCats) {
    ZoneCategoryTables categories;
    GSErrCode err = ReadZoneCategories(categories);
    if (err != NoError) return err;

    GS::Array<RoomAreas> areas;
    GS::Array<int> cats;
    err = GetRoomAreasAndCats(rooms, areas, cats);
    if (err != NoError) return err;

    // Collected in a local set, so usedCats stays untouched on failure. Two rooms of one category
    // give one entry.
    GS::HashSet<int> used;
    for (UIndex j = 0; j < areas.GetSize(); ++j)
        if (HasArea(areas[j])) used.Add(cats[j]);

    // Without rooms the arrays still get one row, with category -1 and zero areas. This comes
    // after the used categories are gathered, so -1 does not become one of them.
    if (areas.IsEmpty()) {
        areas.Push(RoomAreas{0.0, 0.0, 0.0, 0.0, 0.0});
        cats.Push(-1);
    }

    const Int32 n = static_cast<Int32>(areas.GetSize());
    const Int32 categoryCount = static_cast<Int32>(categories.exists.size());
    std::vector<double> roomCats;
    std::vector<double> roomAreasInTop;
    roomCats.reserve(static_cast<std::size_t>(n));
    roomAreasInTop.reserve(static_cast<std::size_t>(n) * 4);
    for (Int32 j = 0; j < n; ++j) {
        roomCats.push_back(static_cast<double>(cats[j]));
        const RoomAreas& room = areas[j];
        // Row by row: room j fills entries 4j to 4j + 3, matching the n by 4 array written below.
        // Two rooms give 8 values, the second starting at entry 4.
        roomAreasInTop.insert(roomAreasInTop.end(), {room.area0, room.area1, room.area2, room.area3});
    }

    const Int32 count = GetParamCount(memo);
    for (Int32 i = 0; i < count; ++i) {
        API_AddParType& param = (*memo.params)[i];
        GSErrCode writeErr = NoError;
        // Values held in a handle are only written to records declared as arrays: writing a handle into a
        // simple value, or a real over an array's handle, would corrupt the record.
        if (IsParamNamed(param, Vocabulary::Version)) {
            if (!ParamArrays::IsArray(param)) param.value.real = 2.0;
        } else if (IsParamNamed(param, Vocabulary::RoomCats)) {
            if (ParamArrays::IsArrayOfReals(param))
                writeErr = ParamArrays::WriteReals(param, n, 1, roomCats.data());
        } else if (IsParamNamed(param, Vocabulary::RoomAreas)) {
            if (ParamArrays::IsArrayOfReals(param)) writeErr = ParamArrays::WriteReals(param, 1, 1, nullptr);
        } else if (IsParamNamed(param, Vocabulary::RoomAreasInTop)) {
            if (ParamArrays::IsArrayOfReals(param))
                writeErr = ParamArrays::WriteReals(param, n, 4, roomAreasInTop.data());
        } else if (IsParamNamed(param, Vocabulary::ZoneCatExists)) {
            if (ParamArrays::IsArray(param))
                writeErr = ParamArrays::WriteReals(param, categoryCount, 1, categories.exists.data());
        } else if (IsParamNamed(param, Vocabulary::ZoneCatCodes)) {
            if (ParamArrays::IsArray(param)) writeErr = ParamArrays::WriteTexts(param, categories.codes);
        } else if (IsParamNamed(param, Vocabulary::ZoneCatNames)) {
            if (ParamArrays::IsArray(param)) writeErr = ParamArrays::WriteTexts(param, categories.names);
        }
        if (writeErr != NoError) return writeErr;
    }

    // The caller's former content is replaced, not added to.
    usedCats.Swap(used);
    return NoError;
}
