// ParamValue.hpp - one library part parameter, decoded: the form declarations, memos and files are read into.
#pragma once

#include "APIdefs.hpp"

#include <string>
#include <vector>

namespace Headless {

// Arrays (typeMod API_ParArray) keep reals (non-string types) or texts (APIParT_CString); a simple value
// keeps real or text.
struct ParamValue {
    std::string name;
    API_AddParID type = APIParT_RealNum;
    Int32 typeMod = API_ParSimple;
    Int32 dim1 = 0;
    Int32 dim2 = 0;
    double real = 0.0;
    std::u16string text;
    std::vector<double> reals;
    std::vector<std::u16string> texts;

    bool operator==(const ParamValue&) const = default;
};
using ParamList = std::vector<ParamValue>;

} // namespace Headless
