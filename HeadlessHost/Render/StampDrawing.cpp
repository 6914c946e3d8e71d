// StampDrawing.cpp - the stamp part's drawing rule and the rounding of displayed areas.
#include "StampDrawing.hpp"

#include "PartVocabulary.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace Headless {

namespace {

// "{GUID}" and "GUID" in any letter case name the same part.
std::string NormalisedUnId(std::string_view unId) {
    if (unId.size() >= 2 && unId.front() == '{' && unId.back() == '}') unId = unId.substr(1, unId.size() - 2);
    std::string out(unId);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

double RealOr(const ParamList& params, std::string_view name, double fallback) {
    const ParamValue* p = FindParam(params, name);
    return p == nullptr ? fallback : p->real;
}

const std::vector<double>& RealsOf(const ParamList& params, std::string_view name) {
    static const std::vector<double> none;
    const ParamValue* p = FindParam(params, name);
    return p == nullptr ? none : p->reals;
}

// Increments a string of decimal digits; "99" becomes "100".
void IncrementDigits(std::string& digits) {
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
}

} // namespace

Int32 FindStampLibIndex(const Model& model) {
    const std::string wanted = NormalisedUnId(StampPartUnId);
    for (const LibraryPart& part : model.library)
        if (NormalisedUnId(part.unId) == wanted) return part.index;
    return 0;
}

bool IsStamp(const Element& element, Int32 stampLibIndex) {
    return element.type == API_LabelID && stampLibIndex != 0 && element.libInd == stampLibIndex;
}

const ParamValue* FindParam(const ParamList& params, std::string_view name) {
    for (const ParamValue& p : params)
        if (p.name == name) return &p;
    return nullptr;
}

std::optional<ParamValue> FindParam(const ParamStore& params, std::string_view name) {
    return params.Find(name);
}

std::string FormatArea(double area_m2) {
    if (std::isnan(area_m2)) return "NaN";
    if (std::isinf(area_m2)) return area_m2 > 0 ? "inf" : "-inf";

    // The fixed form of the largest double has 309 digits, of the smallest 327 characters.
    char buffer[512];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, area_m2, std::chars_format::fixed);
    std::string_view text(buffer, ec == std::errc() ? static_cast<std::size_t>(end - buffer) : 0);
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    const std::size_t point = text.find('.');
    std::string whole(text.substr(0, point));
    std::string fraction =
        point == std::string_view::npos ? std::string() : std::string(text.substr(point + 1));
    if (whole.empty()) whole = "0";

    // Half away from zero on the magnitude: a third decimal of 5 or more rounds up, whatever follows.
    std::string digits = whole + (fraction + "00").substr(0, 2);
    if (fraction.size() > 2 && fraction[2] >= '5') IncrementDigits(digits);
    const bool zero = digits.find_first_not_of('0') == std::string::npos;
    std::string out = negative && !zero ? "-" : "";
    out += digits.substr(0, digits.size() - 2);
    out += '.';
    out += digits.substr(digits.size() - 2);
    return out;
}

StampDrawing DrawStamp(const ParamStore& store) {
    const ParamList params = store.List();
    StampDrawing drawing;
    if (const ParamValue* top = FindParam(params, Vocabulary::StampTopId)) drawing.topId = top->text;

    // A column outside 0 to 3 (or not a whole number) cannot be read from the area rows; the part then
    // falls back to its default, the net area.
    const double column = RealOr(params, Vocabulary::AreaColumn, 1.0);
    drawing.areaColumn =
        column >= 0.0 && column <= 3.0 && column == std::floor(column) ? static_cast<int>(column) : 1;

    const std::vector<double>& cats = RealsOf(params, Vocabulary::RoomCats);
    const std::vector<double>& areas = RealsOf(params, Vocabulary::RoomAreasInTop);
    // A stamp written by an older version may carry arrays of different lengths; only whole rooms count.
    drawing.roomCount = std::min(cats.size(), areas.size() / 4);
    auto sumWhere = [&](auto&& counts) {
        double sum = 0.0;
        for (std::size_t j = 0; j < drawing.roomCount; ++j)
            if (counts(cats[j])) sum += areas[4 * j + static_cast<std::size_t>(drawing.areaColumn)];
        return sum;
    };
    auto makeLine = [](std::u16string text, double category, double sum) {
        return StampLine{std::move(text), category, sum, FormatArea(sum)};
    };

    const ParamValue* linesParam = FindParam(params, Vocabulary::Lines);
    const ParamValue* textsParam = FindParam(params, Vocabulary::LineTexts);
    auto textOf = [&](std::size_t k) {
        return textsParam != nullptr && k < textsParam->texts.size() ? textsParam->texts[k]
                                                                     : std::u16string();
    };
    // A part without fc_lines draws as one with the default {-2}.
    drawing.linesUnset =
        linesParam == nullptr || (linesParam->reals.size() == 1 && linesParam->reals[0] == -2.0);
    if (drawing.linesUnset) {
        drawing.lines.push_back(makeLine(textOf(0), -2.0, sumWhere([](double) { return true; })));
    } else {
        // The category's name follows the line's text, when the stamp's category table has it.
        const ParamValue* namesParam = FindParam(params, Vocabulary::ZoneCatNames);
        const std::vector<double>& exists = RealsOf(params, Vocabulary::ZoneCatExists);
        auto nameOf = [&](double category) {
            if (namesParam == nullptr || category < 1.0 || category != std::floor(category))
                return std::u16string();
            const std::size_t i = static_cast<std::size_t>(category) - 1;
            if (i >= namesParam->texts.size() || i >= exists.size() || exists[i] == 0.0)
                return std::u16string();
            return namesParam->texts[i];
        };
        for (std::size_t k = 0; k < linesParam->reals.size(); ++k) {
            const double category = linesParam->reals[k];
            std::u16string text = textOf(k);
            const std::u16string name = nameOf(category);
            if (!name.empty()) text += (text.empty() ? u"" : u" (") + name + (text.empty() ? u"" : u")");
            drawing.lines.push_back(
                makeLine(std::move(text), category, sumWhere([&](double c) { return c == category; })));
        }
    }

    if (RealOr(params, Vocabulary::ShowTotal, 1.0) != 0.0)
        drawing.total = makeLine(u"Total", -2.0, sumWhere([](double) { return true; }));
    return drawing;
}

} // namespace Headless
