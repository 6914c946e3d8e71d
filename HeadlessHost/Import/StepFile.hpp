// StepFile.hpp - reading STEP physical files (ISO 10303-21): the entity instances of the data section.
//
// The reader knows the exchange structure only, nothing of IFC: every instance keeps its entity name and its
// parameters as written. A file that is not well formed, that ends early or that refers to an instance it
// does not have is refused with "file:line: problem".
#pragma once

#include <cstdint>
#include <functional>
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

// A parsed file: its text, kept whole, and an index of its instances (where each stands, its line and its
// entity name). An instance's parameters are parsed when it is first asked for and kept until
// ForgetParsed(): a reader that walks a few instances of a large file holds little more than the file.
// What a reference to an instance the file does not have does: refuse the file, or be kept in
// StepFile::dangling for the reader to judge.
enum class DanglingRefs { Refuse, Keep };

// Told how far the reading is, a few times a second: the bytes of the text (stage "reading"), then the
// instances whose references are checked ("references"). false stops it: the file is refused with
// "file: stopped".
using StepProgress = std::function<bool(const char* stage, std::size_t done, std::size_t total)>;

class StepFile {
public:
    std::string fileName;
    std::vector<std::string> schemas; // FILE_SCHEMA, upper case
    StepId largestId = 0;
    std::size_t dataEnd = 0; // where the last DATA section's ENDSEC stands in the text
    // Strings holding bytes that are not UTF-8, read as Windows-1252 (how many, and the line of the first).
    std::size_t latin1Strings = 0;
    int firstLatin1Line = 0;
    // References to instances the file does not have, one per instance that makes one (its first), in
    // file order: only when parsed with DanglingRefs::Keep, else such a file is refused.
    struct Dangling {
        std::size_t index = 0;
        StepId missing = 0;
    };
    std::vector<Dangling> dangling;

    // The instances in file order: their number, entity name ("" for a complex instance) and line.
    std::size_t Count() const { return offsets.size(); }
    StepId IdAt(std::size_t index) const;
    const std::string& TypeAt(std::size_t index) const { return types[typeCodes[index]]; }
    int LineAt(std::size_t index) const;
    // Entity names as small numbers, for walks over every instance that compare names: the number of the
    // instance at index, and of a name (upper case; NoType when no instance of the file has it).
    static constexpr std::uint16_t NoType = 0xFFFF;
    std::uint16_t TypeCodeAt(std::size_t index) const { return typeCodes[index]; }
    std::uint16_t TypeCode(const std::string& name) const {
        for (std::size_t i = 0; i < types.size(); ++i)
            if (types[i] == name) return static_cast<std::uint16_t>(i);
        return NoType;
    }
    // Where the instance's "#" stands in Text().
    std::size_t OffsetAt(std::size_t index) const { return offsets[index]; }
    // The instance at index, parsed (nullptr only if the file changed under it, which it cannot).
    const StepEntity* At(std::size_t index) const;

    const StepEntity* Find(StepId id) const; // nullptr when the file has no such instance
    bool Has(StepId id) const { return IndexOf(id) != NoIndex; }
    // Drops the parsed instances; pointers to them are then no longer valid.
    void ForgetParsed() const;
    std::size_t ParsedCount() const { return parsed.size(); }
    const std::string& Text() const { return text; }

    // "file:line (#id)" for messages about one instance.
    std::string Where(const StepEntity& entity) const;

    // A reader that followed a reference of `from` to `missing`, which the file does not have, says so
    // here; the first one is kept (0 while none).
    void NoteMissing(StepId from, StepId missing) const {
        if (missingFrom == 0) missingFrom = from, missingRef = missing;
    }
    StepId MissingFrom() const { return missingFrom; }
    StepId MissingRef() const { return missingRef; }

private:
    friend class StepReader;
    friend bool ParseStep(std::string text, const std::string& fileName, StepFile* file, std::string* error,
                          DanglingRefs dangling, const StepProgress& progress);
    static constexpr std::uint32_t NoIndex = 0xFFFFFFFFu;
    // Lines are kept for every LineStride-th instance only; the others' are counted from there.
    static constexpr std::size_t LineStride = 4;
    std::string text;
    // Each instance's place (of its '#') and entity name (in types), apart: 6 bytes an instance, not 8.
    std::vector<std::uint32_t> offsets;
    std::vector<std::uint16_t> typeCodes;
    std::vector<std::uint32_t> lineMarks; // the line of instance k * LineStride
    std::vector<std::string> types;
    // id -> index in offsets: dense (by id) where the numbers are, else sorted pairs.
    std::vector<std::uint32_t> dense;
    std::vector<std::pair<StepId, std::uint32_t>> sparse;
    using Parsed = std::unordered_map<StepId, StepEntity>;
    mutable Parsed parsed;
    // Entries of dropped instances, kept (up to SpareKept) for the next ones parsed.
    static constexpr std::size_t SpareKept = 4096;
    mutable std::vector<Parsed::node_type> spare;
    mutable StepId missingFrom = 0, missingRef = 0;

    std::uint32_t IndexOf(StepId id) const;
};

// Reads text (the file's whole content, kept by *file) into *file. false and *error ("file:line: problem")
// when it is not a well-formed exchange structure; then *file is left empty. Files of 4 GiB and more are
// refused.
[[nodiscard]] bool ParseStep(std::string text, const std::string& fileName, StepFile* file, std::string* error,
               DanglingRefs dangling = DanglingRefs::Refuse, const StepProgress& progress = {});
[[nodiscard]] bool ReadStepFile(const std::string& path, StepFile* file, std::string* error);
// The whole content of a file, read in one piece. false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string* text);

} // namespace Headless::Ifc
