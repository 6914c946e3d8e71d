// ApiAttributes.cpp - zone categories, layers and layer combinations.
#include "ACAPinc.hpp"
#include "Host.hpp"
#include "MemoCodec.hpp"

#include <algorithm>
#include <cstring>

using Headless::Host;
using Headless::Model;

namespace {

// The target must have room for API_UniLongNameLen bytes. A longer name is cut to one byte less
// than that, so the terminator still fits; the cut counts bytes, not characters.
void CopyName(char* target, const std::string& name) {
    std::size_t length = std::min(name.size(), static_cast<std::size_t>(API_UniLongNameLen - 1));
    std::memcpy(target, name.data(), length);
    target[length] = '\0';
}

// Relies on the map keeping its keys in ascending order, so that the last entry has the highest
// index. Keys 1, 2 and 5 give 5, not 3; an empty map gives 0.
template <class Map>
API_AttributeIndex HighestIndex(const Map& map) {
    return map.empty() ? 0 : map.rbegin()->first;
}

} // namespace

GSErrCode ACAPI_Attribute_GetNum(API_AttrTypeID typeID, API_AttributeIndex* count) {
    // The fault check comes before the arguments are looked at, so an armed fault is returned even
    // for a null pointer, and nothing has been read or written by then.
    if (GSErrCode err = Host::Get().faults.Enter("ACAPI_Attribute_GetNum")) return err;
    if (count == nullptr) return APIERR_BADPARS;
    const Model& model = Host::Get().model();
    switch (typeID) {
    case API_ZoneCatID:
        // Indices run from 1 to the highest ever used; free ones among them stay counted.
        *count = std::max(model.zoneCategoryCount, HighestIndex(model.zoneCategories));
        return NoError;
    case API_LayerID:
        *count = HighestIndex(model.layers);
        return NoError;
    case API_LayerCombID:
        *count = HighestIndex(model.layerCombinations);
        return NoError;
    default:
        return APIERR_BADPARS;
    }
}

GSErrCode ACAPI_Attribute_Get(API_Attribute* attribute) {
    if (GSErrCode err = Host::Get().faults.Enter("ACAPI_Attribute_Get")) return err;
    if (attribute == nullptr) return APIERR_BADPARS;
    const Model& model = Host::Get().model();
    // Type and index are the caller's request and sit in the record that the answer overwrites, so
    // they are copied out before the memset and put back after it. On an error the record stays as
    // it was passed in.
    const API_AttrTypeID type = attribute->header.typeID;
    const API_AttributeIndex index = attribute->header.index;
    switch (type) {
    case API_ZoneCatID: {
        // This is the bound ACAPI_Attribute_GetNum reports. With a zoneCategoryCount of 5 and
        // entries 1 to 3, index 4 is free and gives APIERR_NOATTRIBUTE, while 6 gives
        // APIERR_BADINDEX.
        API_AttributeIndex count = std::max(model.zoneCategoryCount, HighestIndex(model.zoneCategories));
        if (index < 1 || index > count) return APIERR_BADINDEX;
        auto it = model.zoneCategories.find(index);
        if (it == model.zoneCategories.end()) return APIERR_NOATTRIBUTE; // a free index
        if (it->second.deleted) return APIERR_DELETED;
        std::memset(attribute, 0, sizeof *attribute);
        attribute->header.typeID = type;
        attribute->header.index = index;
        CopyName(attribute->header.name, it->second.name);
        Headless::CopyText(attribute->zoneCat.catCode, API_UniNumberLen, it->second.code);
        return NoError;
    }
    case API_LayerID: {
        // Layers know no free index: a gap in the numbering is answered like an index past the
        // end.
        auto it = model.layers.find(index);
        if (it == model.layers.end()) return APIERR_BADINDEX;
        std::memset(attribute, 0, sizeof *attribute);
        attribute->header.typeID = type;
        attribute->header.index = index;
        attribute->header.flags = it->second.flags;
        CopyName(attribute->header.name, it->second.name);
        return NoError;
    }
    case API_LayerCombID: {
        auto it = model.layerCombinations.find(index);
        if (it == model.layerCombinations.end()) return APIERR_BADINDEX;
        std::memset(attribute, 0, sizeof *attribute);
        attribute->header.typeID = type;
        attribute->header.index = index;
        CopyName(attribute->header.name, it->second.name);
        return NoError;
    }
    default:
        return APIERR_BADPARS;
    }
}

GSErrCode ACAPI_Attribute_Modify(API_Attribute* attribute, API_AttributeDefExt* /*defs*/) {
    if (GSErrCode err = Host::Get().faults.Enter("ACAPI_Attribute_Modify")) return err;
    if (attribute == nullptr) return APIERR_BADPARS;
    Model& model = Host::Get().model();
    const API_AttributeIndex index = attribute->header.index;
    // The length is bounded by the field, so a name that fills it without a terminator is not read
    // beyond its end.
    std::string name(attribute->header.name, strnlen(attribute->header.name, API_UniLongNameLen));
    switch (attribute->header.typeID) {
    case API_LayerID: {
        auto it = model.layers.find(index);
        if (it == model.layers.end()) return APIERR_BADINDEX;
        // The current layer combination stays current: re-applying it later brings its states back.
        if (it->second.flags != attribute->header.flags || (!name.empty() && name != it->second.name)) {
            // Reached only when the flags or a non-empty name differ, so sending a layer back
            // unchanged asks the model for no edit.
            Headless::Layer& layer = model.EditLayer(index);
            layer.flags = attribute->header.flags;
            if (!name.empty()) layer.name = name;
        }
        return NoError;
    }
    case API_ZoneCatID: {
        auto it = model.zoneCategories.find(index);
        if (it == model.zoneCategories.end()) return APIERR_NOATTRIBUTE;
        if (it->second.deleted) return APIERR_DELETED;
        Headless::ZoneCategory& category = model.EditZoneCategory(index);
        // The code is taken even when it is empty, whereas an empty name keeps the stored one.
        category.code = Headless::ReadText(attribute->zoneCat.catCode, API_UniNumberLen);
        if (!name.empty()) category.name = name;
        return NoError;
    }
    default:
        return APIERR_BADPARS;
    }
}
