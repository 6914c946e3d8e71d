// ParamStore.cpp - the parameter block: building it, reading it, and writing memo records from it.
#include "ParamStore.hpp"

#include "MemoryHandles.hpp"
#include "ParamNames.hpp"

#include <algorithm>
#include <cstring>

namespace Headless {

namespace {

// Rounds up to a multiple of 8, so 18 becomes 24 and 8 stays 8. Parts sized this way keep the
// doubles behind them on 8-byte boundaries, which Reals() relies on when it hands out a pointer
// into the block.
constexpr std::size_t Aligned(std::size_t bytes) {
    return (bytes + 7) & ~std::size_t{7};
}

// Copies the bytes instead of casting the pointer, so reading a number out of the raw byte block
// breaks no aliasing rule.
std::uint32_t ReadU32(const unsigned char* at) {
    std::uint32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

void WriteU32(unsigned char* at, std::uint32_t value) {
    std::memcpy(at, &value, sizeof value);
}

// Eight bytes of head (full length, then field length) and the units, rounded up: 5 units take 8 +
// 10 = 18 bytes, stored as 24.
constexpr std::size_t TextPartBytes(std::size_t length) {
    return Aligned(8 + length * sizeof(char16_t));
}
// Needs no rounding: an 8-byte head and 8-byte values are a multiple of 8 already.
constexpr std::size_t RealsPartBytes(std::size_t count) {
    return 8 + count * sizeof(double);
}
// The head and one 4-byte length per row, then the packed units, each half rounded by itself.
// packedUnits counts a terminator per row: rows of 2 and 1 units pack into 5, giving 16 + 16 = 32
// bytes.
constexpr std::size_t TextsPartBytes(std::size_t rows, std::size_t packedUnits) {
    return Aligned(8 + rows * 4) + Aligned(packedUnits * sizeof(char16_t));
}

// The units of a simple text as a memo's field keeps them: cut to the field, up to the first terminator,
// and never in the first half of a surrogate pair (as CopyText cuts).
std::size_t FieldUnits(std::u16string_view text) {
    std::size_t units = 0;
    const std::size_t limit = std::min(text.size(), static_cast<std::size_t>(API_AddParStrLen - 1));
    while (units < limit && text[units] != 0)
        ++units;
    // Tested only when the field's limit did the cutting. If the last unit kept is a high
    // surrogate and the next one its low half, the pair is dropped whole. The result never exceeds
    // API_AddParStrLen - 1, so Encode() has room for the terminator.
    if (units == limit && limit < text.size() && units > 0 && text[units - 1] >= 0xD800 &&
        text[units - 1] <= 0xDBFF && text[units] >= 0xDC00 && text[units] <= 0xDFFF)
        --units;
    return units;
}

} // namespace

// ---- building ----

void ParamStore::Builder::Begin(std::string_view name, API_AddParID type, Int32 typeMod, Int32 dim1,
                                Int32 dim2, double real) {
    Pending p;
    // The record's own position serves as the hint for Intern, which finds the name without taking
    // the lock when the previous list on this thread had the same name at the same place.
    p.name = ParamNames::Intern(name, records.size());
    p.type = static_cast<Int32>(type);
    p.typeMod = typeMod;
    p.dim1 = dim1;
    p.dim2 = dim2;
    p.real = real;
    records.push_back(p);
}

// Like the other setters, works on the record begun last, so a Begin() must come first.
void ParamStore::Builder::SetReal(double real) {
    records.back().real = real;
}

void ParamStore::Builder::SetDims(Int32 dim1, Int32 dim2) {
    records.back().dim1 = dim1;
    records.back().dim2 = dim2;
}

void ParamStore::Builder::SetText(std::u16string_view text) {
    // The record keeps an offset into the shared unit pool, not a pointer, because the pool may
    // move as it grows. An empty text still marks a text part here, of length 0. A second call
    // points the record at the new units, and Finish() then leaves the earlier ones out.
    Building& b = records.back().parts;
    b.textAt = units.size();
    b.textLength = text.size();
    units.insert(units.end(), text.begin(), text.end());
}

void ParamStore::Builder::SetAsciiText(std::string_view text) {
    // Unlike SetText(), an empty text leaves the record without a text part.
    if (text.empty()) return;
    Building& b = records.back().parts;
    b.textAt = units.size();
    b.textLength = text.size();
    // Widens each char to one UTF-16 unit, which is right for ASCII only; other text goes through
    // SetText().
    units.insert(units.end(), text.begin(), text.end());
}

// The vectors keep their capacity, so a builder used for many lists stops allocating once it has
// met its largest.
void ParamStore::Builder::Clear() {
    records.clear();
    units.clear();
    reals.clear();
    rows.clear();
    rowUnits.clear();
}

void ParamStore::Builder::AddReal(double real) {
    Building& b = records.back().parts;
    // The first value fixes where the record's run starts. Values are added to the last record
    // only, so the run stays contiguous and a start and a count describe it.
    if (b.realsAt == npos) b.realsAt = reals.size();
    reals.push_back(real);
    ++b.realCount;
}

void ParamStore::Builder::AddText(std::u16string_view text) {
    Building& b = records.back().parts;
    if (b.textsAt == npos) {
        b.textsAt = rows.size();
        b.rowUnitsAt = rowUnits.size();
    }
    // Rows are kept as lengths plus units without terminators; Finish() adds the terminators. An
    // empty text still counts as a row, of length 0, so later rows keep their numbers.
    rows.push_back(static_cast<std::uint32_t>(text.size()));
    rowUnits.insert(rowUnits.end(), text.begin(), text.end());
    ++b.textRows;
}

void ParamStore::Builder::Add(const ParamValue& value) {
    Begin(value.name, value.type, value.typeMod, value.dim1, value.dim2, value.real);
    // An empty text makes no part, and Text() then gives an empty view, so the value reads back
    // the same.
    if (!value.text.empty()) SetText(value.text);
    for (double real : value.reals)
        AddReal(real);
    for (const std::u16string& text : value.texts)
        AddText(text);
}

// Works in two passes: the first adds up the exact size, the second fills one block with the
// header, the records, and then each record's parts in the order dims, text, reals, texts. Both
// passes must use the same conditions and size functions, or the second would write past the
// block. Part() and Encode() depend on the same order.
ParamStore ParamStore::Builder::Finish() {
    ParamStore store;
    // An empty list has no block at all, which the copy constructor tests for.
    if (records.empty()) return store;
    std::size_t bytes = sizeof(BlockHeader) + records.size() * sizeof(Record);
    for (const Pending& p : records) {
        const Building& b = p.parts;
        if (p.dim1 != 0 || p.dim2 != 0) bytes += 8;
        if (b.textAt != npos) bytes += TextPartBytes(b.textLength);
        if (b.realsAt != npos) bytes += RealsPartBytes(b.realCount);
        if (b.textsAt != npos) {
            std::size_t packed = 0;
            for (std::size_t r = 0; r < b.textRows; ++r)
                packed += rows[b.textsAt + r] + 1;
            bytes += TextsPartBytes(b.textRows, packed);
        }
    }
    store.block.reset(new unsigned char[bytes]);
    unsigned char* base = store.block.get();
    std::memset(base, 0, bytes); // padding too: blocks of equal stores are equal bytes
    BlockHeader header{static_cast<std::uint32_t>(records.size()), static_cast<std::uint32_t>(bytes)};
    std::memcpy(base, &header, sizeof header);
    std::size_t at = sizeof(BlockHeader) + records.size() * sizeof(Record);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Pending& p = records[i];
        const Building& b = p.parts;
        // The offset is that of the record's first part, whichever it is. The flags set below tell
        // which parts follow; a record without parts gets an offset that is never followed.
        Record r{p.real, p.type, p.typeMod, p.name, static_cast<std::uint32_t>(at)};
        // Dimensions of 0 and 0 are not stored: Dim1() and Dim2() give 0 when the part is missing.
        // With either nonzero, both are stored.
        if (p.dim1 != 0 || p.dim2 != 0) {
            r.nameAndParts |= HasDims;
            std::memcpy(base + at, &p.dim1, sizeof p.dim1);
            std::memcpy(base + at + 4, &p.dim2, sizeof p.dim2);
            at += 8;
        }
        if (b.textAt != npos) {
            r.nameAndParts |= HasText;
            const std::u16string_view text(units.data() + b.textAt, b.textLength);
            WriteU32(base + at, static_cast<std::uint32_t>(text.size()));
            // The cut length is worked out once here, so that Encode() copies a simple text
            // without scanning it. The full text stays in the block for Text().
            WriteU32(base + at + 4, static_cast<std::uint32_t>(FieldUnits(text)));
            std::memcpy(base + at + 8, text.data(), text.size() * sizeof(char16_t));
            at += TextPartBytes(text.size());
        }
        if (b.realsAt != npos) {
            r.nameAndParts |= HasReals;
            WriteU32(base + at, static_cast<std::uint32_t>(b.realCount));
            std::memcpy(base + at + 8, reals.data() + b.realsAt, b.realCount * sizeof(double));
            at += RealsPartBytes(b.realCount);
        }
        if (b.textsAt != npos) {
            r.nameAndParts |= HasTexts;
            std::size_t packed = 0;
            for (std::size_t k = 0; k < b.textRows; ++k) {
                // Row lengths exclude the terminator while packed includes it, so readers step by
                // length + 1.
                WriteU32(base + at + 8 + 4 * k, rows[b.textsAt + k]);
                packed += rows[b.textsAt + k] + 1;
            }
            WriteU32(base + at, static_cast<std::uint32_t>(b.textRows));
            // The total lets Encode() copy all rows at once when none has to be left off.
            WriteU32(base + at + 4, static_cast<std::uint32_t>(packed));
            unsigned char* out = base + at + Aligned(8 + b.textRows * 4);
            const char16_t* in = rowUnits.data() + b.rowUnitsAt;
            for (std::size_t k = 0; k < b.textRows; ++k) {
                const std::size_t length = rows[b.textsAt + k];
                std::memcpy(out, in, length * sizeof(char16_t));
                out += (length + 1) * sizeof(char16_t); // the terminator is the block's cleared unit
                in += length;
            }
            at += TextsPartBytes(b.textRows, packed);
        }
        // Copied in last, because the part flags are complete only now.
        std::memcpy(base + sizeof(BlockHeader) + i * sizeof(Record), &r, sizeof r);
    }
    // Leaves the builder ready for another list.
    Clear();
    return store;
}

ParamStore::ParamStore(const ParamList& list) {
    Builder builder;
    for (const ParamValue& value : list)
        builder.Add(value);
    *this = builder.Finish();
}

ParamStore::ParamStore(std::initializer_list<ParamValue> list) {
    Builder builder;
    for (const ParamValue& value : list)
        builder.Add(value);
    *this = builder.Finish();
}

// A byte copy is enough: the block holds offsets rather than pointers, and its name numbers hold
// for the whole process.
ParamStore::ParamStore(const ParamStore& other) {
    if (!other.block) return;
    block.reset(new unsigned char[other.Bytes()]);
    std::memcpy(block.get(), other.block.get(), other.Bytes());
}

ParamStore& ParamStore::operator=(const ParamStore& other) {
    // The copy is complete before this store's own block is given up, so a failed allocation
    // leaves the store as it was.
    if (this != &other) *this = ParamStore(other);
    return *this;
}

// ---- reading ----

const unsigned char* ParamStore::Part(std::size_t i, std::uint32_t part) const {
    // Finds a part by stepping over those stored before it, in the order Finish() wrote them. With
    // dims and a 5-unit text present, the reals start 8 + 24 = 32 bytes after r.at. Returns
    // nullptr when the record lacks the part.
    const Record& r = At(i);
    if ((r.nameAndParts & part) == 0) return nullptr;
    const unsigned char* at = block.get() + r.at;
    if (part == HasDims) return at;
    if (r.nameAndParts & HasDims) at += 8;
    if (part == HasText) return at;
    if (r.nameAndParts & HasText) at += TextPartBytes(ReadU32(at));
    if (part == HasReals) return at;
    if (r.nameAndParts & HasReals) at += RealsPartBytes(ReadU32(at));
    return at;
}

Int32 ParamStore::Dim1(std::size_t i) const {
    const unsigned char* at = Part(i, HasDims);
    return at == nullptr ? 0 : static_cast<Int32>(ReadU32(at));
}

Int32 ParamStore::Dim2(std::size_t i) const {
    const unsigned char* at = Part(i, HasDims);
    return at == nullptr ? 0 : static_cast<Int32>(ReadU32(at + 4));
}

const std::string& ParamStore::Name(std::size_t i) const {
    // The mask takes off the part flags that share the word. The string belongs to the process's
    // name table, so the reference outlives this store.
    return ParamNames::Name(At(i).nameAndParts & NameMask);
}

// The view points into the block and ends with it: any edit of the store builds a new block. The
// same holds for Reals() and TextAt(). The length is the full one, not the one cut for a memo
// field.
std::u16string_view ParamStore::Text(std::size_t i) const {
    const unsigned char* at = Part(i, HasText);
    if (at == nullptr) return {};
    return {reinterpret_cast<const char16_t*>(at + 8), ReadU32(at)};
}

std::span<const double> ParamStore::Reals(std::size_t i) const {
    const unsigned char* at = Part(i, HasReals);
    if (at == nullptr) return {};
    return {reinterpret_cast<const double*>(at + 8), ReadU32(at)};
}

std::size_t ParamStore::TextCount(std::size_t i) const {
    const unsigned char* at = Part(i, HasTexts);
    return at == nullptr ? 0 : ReadU32(at);
}

// row must be below TextCount(i). Rows have no stored offsets, so reaching one walks the lengths
// before it: after rows of 2 and 1 units, row 2 starts at unit 3 + 2 = 5.
std::u16string_view ParamStore::TextAt(std::size_t i, std::size_t row) const {
    const unsigned char* at = Part(i, HasTexts);
    const std::size_t count = ReadU32(at);
    const char16_t* units = reinterpret_cast<const char16_t*>(at + Aligned(8 + count * 4));
    for (std::size_t k = 0; k < row; ++k)
        units += ReadU32(at + 8 + 4 * k) + 1;
    return {units, ReadU32(at + 8 + 4 * row)};
}

ParamValue ParamStore::Decode(std::size_t i) const {
    const Record& r = At(i);
    ParamValue value;
    value.name = Name(i);
    value.type = static_cast<API_AddParID>(r.type);
    value.typeMod = r.typeMod;
    value.dim1 = Dim1(i);
    value.dim2 = Dim2(i);
    value.real = r.real;
    value.text = Text(i);
    const std::span<const double> reals = Reals(i);
    value.reals.assign(reals.begin(), reals.end());
    const std::size_t rows = TextCount(i);
    // Walks the rows with one running pointer; calling TextAt() for each would start from the
    // first row every time.
    if (rows > 0) {
        const unsigned char* at = Part(i, HasTexts);
        const char16_t* units = reinterpret_cast<const char16_t*>(at + Aligned(8 + rows * 4));
        value.texts.reserve(rows);
        for (std::size_t k = 0; k < rows; ++k) {
            const std::size_t length = ReadU32(at + 8 + 4 * k);
            value.texts.emplace_back(units, length);
            units += length + 1;
        }
    }
    return value;
}

// Returns a decoded value, not a reference into the store. Being const, it makes an attempt to
// assign to one of its fields fail to compile rather than change a temporary; changes go through
// Set().
const ParamValue ParamStore::operator[](std::size_t i) const {
    return Decode(i);
}

ParamList ParamStore::List() const {
    ParamList list;
    list.reserve(size());
    for (std::size_t i = 0; i < size(); ++i)
        list.push_back(Decode(i));
    return list;
}

// Linear and case-sensitive; of several records with one name the first is found.
std::size_t ParamStore::IndexOf(std::string_view name) const {
    for (std::size_t i = 0; i < size(); ++i)
        if (Name(i) == name) return i;
    return npos;
}

std::optional<ParamValue> ParamStore::Find(std::string_view name) const {
    const std::size_t i = IndexOf(name);
    if (i == npos) return std::nullopt;
    return Decode(i);
}

// Compares by value, not by bytes, since the part offsets differ between records at different
// places. A missing part equals an empty one. A NaN makes records unequal, even a record and
// itself.
bool ParamStore::SameRecord(std::size_t i, const ParamStore& other, std::size_t j) const {
    const Record& a = At(i);
    const Record& b = other.At(j);
    if (a.real != b.real || a.type != b.type || a.typeMod != b.typeMod || Dim1(i) != other.Dim1(j) ||
        Dim2(i) != other.Dim2(j) || Name(i) != other.Name(j) || Text(i) != other.Text(j))
        return false;
    const std::span<const double> ra = Reals(i), rb = other.Reals(j);
    if (!std::equal(ra.begin(), ra.end(), rb.begin(), rb.end())) return false;
    const std::size_t rows = TextCount(i);
    // Comes before the loop so that TextAt() is asked only for rows both records have.
    if (rows != other.TextCount(j)) return false;
    for (std::size_t k = 0; k < rows; ++k)
        if (TextAt(i, k) != other.TextAt(j, k)) return false;
    return true;
}

bool ParamStore::operator==(const ParamStore& other) const {
    if (size() != other.size()) return false;
    for (std::size_t i = 0; i < size(); ++i)
        if (!SameRecord(i, other, i)) return false;
    return true;
}

bool ParamStore::operator==(const ParamList& list) const {
    // Builds a whole store from the list for the comparison, which also interns the list's names
    // for good.
    return *this == ParamStore(list);
}

// ---- edits ----

void ParamStore::push_back(const ParamValue& value) {
    // Like the other edits, decodes the whole list and builds a new block, so each call costs as
    // much as the full list. For many changes, edit a ParamList or use a Builder.
    ParamList list = List();
    list.push_back(value);
    *this = ParamStore(list);
}

void ParamStore::Set(std::size_t i, const ParamValue& value) {
    ParamList list = List();
    list[i] = value;
    *this = ParamStore(list);
}

void ParamStore::SetText(std::size_t i, std::u16string_view text) {
    // Only the text changes; type and dimensions stay. An empty text drops the text part.
    ParamValue value = Decode(i);
    value.text = text;
    Set(i, value);
}

void ParamStore::Erase(std::size_t i) {
    // Later records move down by one index; erasing the last one left gives a store without a
    // block.
    ParamList list = List();
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    *this = ParamStore(list);
}

// ---- memo records ----

// Each record is written by one pass over its parts: the name is the table's padded field (one fixed
// copy), the fields are stored, and of the value only what a reader sees (a real, a text up to its
// terminator, an array's handle) is written; the rest of the 560-byte record is left as the pool gave it.
API_AddParType** ParamStore::Encode() const {
    static_assert(ParamNames::FieldBytes == API_NameLen);
    const std::size_t count = size();
    // The memory comes uncleared, so every field a reader may look at has to be set below. The
    // array handles made here hang from the records and must be freed along with this handle.
    auto** handle = reinterpret_cast<API_AddParType**>(
        AllocateHandleUncleared(static_cast<GSSize>(count * sizeof(API_AddParType))));
    for (std::size_t i = 0; i < count; ++i) {
        const Record& r = At(i);
        API_AddParType* record = &(*handle)[i];
        const std::uint32_t parts = r.nameAndParts;
        std::memcpy(record->name, ParamNames::Field(parts & NameMask), API_NameLen);
        const unsigned char* at = block.get() + r.at;
        Int32 dim1 = 0, dim2 = 0;
        if (parts & HasDims) {
            dim1 = static_cast<Int32>(ReadU32(at));
            dim2 = static_cast<Int32>(ReadU32(at + 4));
            at += 8;
        }
        record->typeID = static_cast<API_AddParID>(r.type);
        record->typeMod = r.typeMod;
        record->dim1 = dim1;
        record->dim2 = dim2;
        const bool text = r.type == APIParT_CString;
        if (r.typeMod != API_ParArray) {
            // Must precede the text copy, as both share the value's storage. For a text without a
            // text part this zero is also what makes it read as empty.
            record->value.real = text ? 0.0 : r.real; // a short text's first units read as before: zero
            if (text && (parts & HasText)) {
                const std::size_t units = ReadU32(at + 4);
                std::memcpy(record->value.uStr, at + 8, units * sizeof(char16_t));
                record->value.uStr[units] = 0;
            }
            continue;
        }
        // Steps over a simple text to reach the array's parts, as Part() does.
        if (parts & HasText) at += TextPartBytes(ReadU32(at));
        if (text) {
            // dim1 rows, each with its terminator; rows beyond the texts given are empty.
            if (parts & HasReals) at += RealsPartBytes(ReadU32(at));
            const bool has = (parts & HasTexts) != 0;
            // A negative dim1 counts as no rows; dim2 plays no part in the size of a text array.
            const std::size_t wanted = static_cast<std::size_t>(std::max(dim1, 0));
            const std::size_t given = has ? ReadU32(at) : 0;
            const std::size_t copied = std::min(wanted, given);
            std::size_t units = 0;
            // With all stored rows wanted, the stored total serves; otherwise the lengths of the
            // wanted rows are added up. For stored rows of 2 and 1 units, dim1 = 3 gives 5 units
            // plus 1 for the empty third row, and dim1 = 1 gives 3.
            if (copied == given && has)
                units = ReadU32(at + 4);
            else
                for (std::size_t k = 0; k < copied; ++k)
                    units += ReadU32(at + 8 + 4 * k) + 1;
            GSHandle array = AllocateHandleUncleared(
                static_cast<GSSize>((units + (wanted - copied)) * sizeof(char16_t)));
            // The units start behind the lengths of all stored rows, hence given and not copied in
            // the offset.
            if (units > 0) std::memcpy(*array, at + Aligned(8 + given * 4), units * sizeof(char16_t));
            // A missing row is a lone terminator, one zero unit.
            std::memset(*array + units * sizeof(char16_t), 0, (wanted - copied) * sizeof(char16_t));
            record->value.array = array;
        } else {
            const std::size_t wanted = static_cast<std::size_t>(std::max(dim1, 0)) *
                                       static_cast<std::size_t>(std::max(dim2, 0));
            const std::size_t stored = (parts & HasReals) ? ReadU32(at) : 0;
            // The dimensions decide the size, not the number of values stored: 2 by 3 with 4
            // stored copies 4 and clears 2, while values beyond the 6 are left out.
            const std::size_t given = std::min(wanted, stored);
            GSHandle array = AllocateHandleUncleared(static_cast<GSSize>(wanted * sizeof(double)));
            if (given > 0) std::memcpy(*array, at + 8, given * sizeof(double));
            if (given < wanted) std::memset(*array + given * sizeof(double), 0, (wanted - given) * sizeof(double));
            record->value.array = array;
        }
    }
    return handle;
}

} // namespace Headless
