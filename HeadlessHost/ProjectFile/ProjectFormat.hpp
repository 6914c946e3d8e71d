// ProjectFormat.hpp - what the project file's reader and writer share: the format's name and version, the
// parameter type names, element kinds and the bounds both sides keep.
#pragma once

#include "Model.hpp"

#include <cstddef>

namespace Headless::ProjectFormat {

inline constexpr const char* FormatName = "flatcard-project";
inline constexpr int FormatVersion = 1;

struct ParamType {
    const char* name;
    API_AddParID type;
    bool array;
};
inline constexpr ParamType ParamTypes[] = {
    {"real", APIParT_RealNum, false},       {"integer", APIParT_Integer, false},
    {"length", APIParT_Length, false},      {"boolean", APIParT_Boolean, false},
    {"string", APIParT_CString, false},     {"realarray", APIParT_RealNum, true},
    {"stringarray", APIParT_CString, true},
};

inline bool IsString(const ParamValue& p) {
    return p.type == APIParT_CString;
}
inline bool IsArray(const ParamValue& p) {
    return p.typeMod == API_ParArray;
}

// A simple text parameter holds API_AddParStrLen - 1 UTF-16 code units; a longer one could reach the
// add-on only cut (a TOP ID cut is another TOP's), so the file is refused. An array's rows and columns
// size the handle the host allocates on every memo read, so their product is bounded as well.
inline constexpr std::size_t MaxArrayValues = std::size_t{1} << 20;

inline const char* ElementKind(API_ElemTypeID type) {
    switch (type) {
    case API_ZoneID:
        return "zone";
    case API_LabelID:
        return "label";
    case API_WallID:
        return "wall";
    default:
        return "element";
    }
}

// The declaration of a parameter in a label's library part, as the reader looks it up: the first of
// that name. Null without a part or without such a declaration.
inline const ParamValue* Declared(const LibraryPart* part, std::string_view name) {
    if (part == nullptr) return nullptr;
    for (const ParamValue& d : part->params)
        if (d.name == name) return &d;
    return nullptr;
}

} // namespace Headless::ProjectFormat
