// StepFile.hpp - reading STEP physical files (ISO 10303-21): the entity instances of the data section.
//
// The reader knows the exchange structure only, nothing of IFC: every instance keeps its entity name and its
// parameters as written. A file that is not well formed, that ends early or that refers to an instance it
// does not have is refused with "file:line: problem".
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Headless::Ifc {

using StepId = std::uint64_t;

struct StepValue {
    enum class Kind {
        Null = 1,    // $
        Derived = 2, // *
        Integer = 3,
        Real = 4,
        Text = 5, // a string, decoded to UTF-8
        Enum = 6, // .NAME., the name without dots
        Ref = 7,  // #id
        List = 8,
        Typed = 9,   // NAME(value): items holds exactly one value, text the name
        Binary = 10, // "..." kept as written
        Part = 11    // one entity of a complex instance: text its name, items its values
    };
    Kind kind = Kind::Null;
    double number = 0.0; // Integer and Real
    std::string text;    // Text, Enum, Typed (the type name, upper case), Binary
    StepId ref = 0;
    std::vector<StepValue> items; // List, Typed

    bool IsNumber() const { return kind == Kind::Integer || kind == Kind::Real; }
};

struct StepEntity {
    StepId id = 0;
    std::string type; // upper case; "" for a complex instance, whose parts are Part values in args
    std::vector<StepValue> args;
    int line = 0; // where "#id" stands

    // The parameter at index i, or nullptr when the instance has fewer.
    const StepValue* Arg(std::size_t i) const { return i < args.size() ? &args[i] : nullptr; }
};

struct StepFile {
    std::string fileName;
    std::vector<std::string> schemas; // FILE_SCHEMA, upper case
    std::unordered_map<StepId, StepEntity> entities;
    std::vector<StepId> order; // file order
    StepId largestId = 0;
    std::size_t dataEnd = 0; // where the last DATA section's ENDSEC stands in the text
    // Strings holding bytes that are not UTF-8, read as Latin-1 (how many, and the line of the first).
    std::size_t latin1Strings = 0;
    int firstLatin1Line = 0;

    const StepEntity* Find(StepId id) const;
    // "file:line (#id)" for messages about one instance.
    std::string Where(const StepEntity& entity) const;
};

// Reads text (the file's whole content) into *file. false and *error ("file:line: problem") when it is not
// a well-formed exchange structure; then *file is left empty.
bool ParseStep(const std::string& text, const std::string& fileName, StepFile* file, std::string* error);
bool ReadStepFile(const std::string& path, StepFile* file, std::string* error);

} // namespace Headless::Ifc
