// ProjectReading.hpp - the project file reader's checks of single values, shared by the reader of the whole
// file and the session script's parameter values. Each check throws a Problem with its place; the entry
// points turn it into "file:place: problem", so nothing leaves the reader as an exception.
#pragma once

#include "JsonNode.hpp"
#include "ProjectFile.hpp"
#include "ProjectFormat.hpp"

#include <initializer_list>
#include <string>

namespace Headless::ProjectReading {

struct Problem {
    std::string place;
    std::string what;
};

[[noreturn]] void Fail(const std::string& place, const std::string& what);
std::string Quoted(const std::string& text);
std::string TypeName(const JsonNode& j);
void CheckKeys(const JsonNode& object, const std::string& place, std::initializer_list<const char*> allowed);
std::string Child(const std::string& place, const std::string& key);
std::string Child(const std::string& place, std::size_t index);

double Number(const JsonNode& j, const std::string& place); // "nan" and "inf" texts too
long long Integer(const JsonNode& j, const std::string& place, long long low, long long high);
std::string Text(const JsonNode& j, const std::string& place);
bool Bool(const JsonNode& j, const std::string& place);
JsonNode List(const JsonNode& j, const std::string& place);
API_Coord Point(const JsonNode& j, const std::string& place); // [x, y], both finite
// True, with *c, when j is such a point: the reading of many points asks this before it names a place.
bool PlainPoint(const JsonNode& j, API_Coord* c);

// One parameter value; declared: the library part's declaration, whose type a bare value takes.
// The common bare forms, an ASCII text or a number of a parameter the part declares so or not at all,
// straight into the builder; false for anything else, refusals included, which ReadParam then reads.
bool ReadSimpleParam(std::string_view name, const JsonNode& value, const ParamValue* declared,
                     ParamStore::Builder* out);
void ReadParam(const std::string& name, const JsonNode& value, const ParamValue* declared, ParamValue* p,
               const std::string& place);
Int16 ReadLayerFlags(const JsonNode& object, const std::string& place);

// Places in the text, for malformed JSON.
std::string LineOfOffset(const std::string& text, std::size_t offset);
std::size_t ErrorOffset(const std::string& text); // where a number out of range stands

} // namespace Headless::ProjectReading
