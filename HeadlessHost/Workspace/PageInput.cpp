// PageInput.cpp - the settings a person types into the page, checked before the line runs.
#include "PageInput.hpp"

#include "NumberText.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace Headless {

namespace {

// Checks the values in a command line that came from the page, and rewrites the line when a value
// has to take the script's form. CheckPageSettings walks the tokens and hands each key=value to
// CheckSetting, which refuses control characters and then picks the check for areas or coordinates
// by the key. The first refusal ends the walk with a problem text, in which FieldName names the
// setting. Quote and Bare decide how each token is written into the rebuilt line, which is used
// only when something changed.
std::string Quote(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\n' || c == '\t') {
            out += c == '\n' ? "\\n" : "\\t";
            continue;
        }
        if (c == '"' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    return out + "\"";
}

// A word that the script reads back as itself without quotes.
bool Bare(const std::string& text) {
    // An empty text needs quotes, or the word would vanish from the line.
    if (text.empty()) return false;
    for (char c : text)
        if (c == ' ' || c == '\t' || c == '"' || c == '\\' || c == '#') return false;
    return true;
}

// The first control character (C0, DEL, C1) or broken UTF-8 sequence in text, described; empty when none.
std::string ControlCharacter(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7f) {
            char code[8];
            std::snprintf(code, sizeof code, "U+%04X", c);
            return std::string("a control character (") + code + ")";
        }
        if (c < 0x80) continue;
        // The lead byte gives the length of the sequence. 0x80 to 0xc1 get 0: they are
        // continuation bytes or could only start an overlong form.
        const std::size_t length = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 ? 2 : 0;
        // The length is tested before any following byte is read. Leads above 0xf4 would lie
        // beyond U+10FFFF.
        if (length == 0 || i + length > text.size() || c > 0xf4) return "a broken UTF-8 sequence";
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xc0) != 0x80) return "a broken UTF-8 sequence";
        const auto next = static_cast<unsigned char>(text[i + 1]);
        // U+0080 to U+009F are written as 0xc2 and a second byte equal to the code: 0xc2 0x85 is
        // U+0085.
        if (c == 0xc2 && next < 0xa0) {
            char code[8];
            std::snprintf(code, sizeof code, "U+%04X", next);
            return std::string("a control character (") + code + ")";
        }
        // Goes to the last byte of the sequence; the loop's own step then reaches the next
        // character.
        i += length - 1;
    }
    return "";
}

bool IsAreaKey(const std::string& key) {
    // The digit test also keeps out "areas", which has five characters too, and lets FieldName use
    // the digit as an index.
    return key.size() == 5 && key.rfind("area", 0) == 0 && key[4] >= '0' && key[4] <= '4';
}

// The five areas of an areas= value: split at ';' when it has one (so that each may have a decimal
// comma), else at ','.
bool PageAreas(const std::string& value, std::string* canonical, std::string* problem) {
    // "15,5;12;0;0;0" gives five parts, the first with a decimal comma, while "15,5,12,0,0,0"
    // gives six and is refused.
    const char separator = value.find(';') != std::string::npos ? ';' : ',';
    std::vector<std::string> parts(1);
    for (char c : value)
        if (c == separator)
            parts.emplace_back();
        else
            parts.back().push_back(c);
    if (parts.size() != 5) {
        *problem = "Areas: five areas are needed (area0 to area4), separated by commas, or by semicolons "
                   "when they have decimal commas; " +
                   std::to_string(parts.size()) + " given";
        return false;
    }
    // CheckSetting passes one string as both value and canonical, so value must not be read from
    // here on; parts holds copies.
    canonical->clear();
    for (std::size_t k = 0; k < 5; ++k) {
        double area = 0;
        // A refusal here leaves *canonical half written, which does no harm as CheckPageSettings
        // then drops the value.
        if (!ParsePageArea("area" + std::to_string(k), parts[k], &area, problem)) return false;
        *canonical += (k ? "," : "") + NumberText(area);
    }
    return true;
}

// Coordinates (position=x,y, at=x,y, polygon=x,y;...): every number in them finite.
bool FiniteCoordinates(const std::string& key, const std::string& value, std::string* problem) {
    std::string number;
    for (std::size_t i = 0; i <= value.size(); ++i) {
        // One step past the end acts as a separator, so that the last number is checked as well.
        const char c = i < value.size() ? value[i] : ',';
        if (c != ',' && c != ';') {
            number.push_back(c);
            continue;
        }
        double v = 0;
        // Only numbers that are not finite are refused; text that does not parse as a number
        // passes here.
        if (ParseNumber(number, &v) && !std::isfinite(v)) {
            *problem = FieldName(key) + ": \"" + number + "\" is not a finite number of metres";
            return false;
        }
        number.clear();
    }
    return true;
}

// One key=value checked; *value normalised where the person's form differs from the script's.
bool CheckSetting(const std::string& key, std::string* value, std::string* problem) {
    // This comes first because the later refusals quote the text as it was typed.
    if (const std::string bad = ControlCharacter(*value); !bad.empty()) {
        *problem = FieldName(key) + ": the text has " + bad + ", which a field cannot hold";
        return false;
    }
    if (IsAreaKey(key)) {
        double area = 0;
        if (!ParsePageArea(key, *value, &area, problem)) return false;
        *value = NumberText(area);
        return true;
    }
    if (key == "areas") return PageAreas(*value, value, problem);
    if (key == "position" || key == "at" || key == "polygon") return FiniteCoordinates(key, *value, problem);
    return true;
}

} // namespace

std::string FieldName(const std::string& key) {
    static const std::array<const char*, 5> areas = {"Gross area (area0)", "Net area (area1)",
                                                      "Net area 2 (area2)", "Net area 3 (area3)",
                                                      "Area added to gross (area4)"};
    // The digit is the index, so the order of the names must follow area0 to area4.
    if (IsAreaKey(key)) return areas[static_cast<std::size_t>(key[4] - '0')];
    if (key == "top") return "TOP ID";
    if (key == "number") return "Number";
    if (key == "name") return "Name";
    if (key == "category") return "Category";
    if (key == "position") return "Position";
    if (key == "polygon") return "Outline";
    if (key == "at") return "Place";
    return key;
}

bool ParsePageArea(const std::string& key, const std::string& text, double* value, std::string* problem) {
    std::string number = text;
    while (!number.empty() && number.front() == ' ')
        number.erase(0, 1);
    while (!number.empty() && number.back() == ' ')
        number.pop_back();
    // A decimal comma, as German and Austrian users write: one comma and no point is the decimal sign.
    if (number.find(',') != std::string::npos && number.find('.') == std::string::npos &&
        number.find(',') == number.rfind(','))
        number[number.find(',')] = '.';
    // Words such as "nan" and "inf" fail this test before ParseNumber sees them. So does
    // "1,234.5": having a point, it kept its comma. "1,234" has become 1.234 by now.
    const bool plain = !number.empty() && number.find_first_not_of("+-0123456789.eE") == std::string::npos;
    double v = 0;
    if (!plain || !ParseNumber(number, &v)) {
        *problem = FieldName(key) + ": \"" + text + "\" is not a number of square metres";
        return false;
    }
    // A typed -0 passes, as it is not below 0, and is stored as plain 0 at the end.
    if (v < 0) {
        *problem = FieldName(key) + ": " + text + " m² is negative; an area is 0 or more";
        return false;
    }
    if (v > MostPlausibleArea) {
        *problem = FieldName(key) + ": " + text + " m² is more than a room can have (at most " +
                   std::to_string(static_cast<long long>(MostPlausibleArea)) + " m²)";
        return false;
    }
    if (v > 0 && v < LeastPlausibleArea) {
        *problem = FieldName(key) + ": " + text + " m² is too small to be measured (0, or at least 0.0001 m²)";
        return false;
    }
    *value = v == 0 ? 0.0 : v; // no -0
    return true;
}

bool CheckPageSettings(const Action& action, std::string* line, std::string* problem) {
    *line = action.source;
    const bool settings = action.verb == "set" || action.verb == "place" || action.verb == "arrive";
    const bool offsets = action.verb == "move" || action.verb == "copy";
    // Lines with other verbs pass unchecked, exactly as they came.
    if (!settings && !offsets) return true;
    bool changed = false;
    std::string rebuilt = action.verb;
    for (const Token& token : action.args) {
        std::string key, value;
        // The distances of move and copy are only checked, never rewritten: changed stays false
        // for them, so the source line is kept.
        if (offsets) {
            double v = 0;
            if (!token.Quoted() && ParseNumber(token.text, &v) && !std::isfinite(v)) {
                *problem = "\"" + token.text + "\" is not a finite distance in metres";
                return false;
            }
        }
        if (!settings || !SplitAssignment(token, &key, &value)) {
            rebuilt += " " + (token.Quoted() || !Bare(token.text) ? Quote(token.text) : token.text);
            continue;
        }
        // Kept for the comparison below, since CheckSetting may overwrite value.
        const std::string typed = value;
        if (!CheckSetting(key, &value, problem)) return false;
        // An area written anew is a number, which the script reads without quotes.
        const bool number = IsAreaKey(key) || key == "areas";
        // Quotes around an area count as a change even when the number stays the same, because the
        // rebuilt line leaves them out.
        changed = changed || value != typed || (number && token.Quoted());
        rebuilt += " " + key + "=" + ((token.Quoted() && !number) || !Bare(value) ? Quote(value) : value);
    }
    // Otherwise the line stays as typed, with its own spacing and quotes.
    if (changed) *line = rebuilt;
    return true;
}

} // namespace Headless
