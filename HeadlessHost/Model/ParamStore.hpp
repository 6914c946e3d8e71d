// ParamStore.hpp - an element's parameters in one block: fixed records, then their texts and arrays.
//
// A room's zone stamp holds a dozen parameters; kept as decoded values they cost a dozen heap blocks of
// names, texts and arrays each, and every memo read chased them all. Here they are one allocation: a
// fixed 24-byte record per parameter (an interned name, the type, an inline real and where its
// dimensions, text or arrays stand), followed by those texts and arrays. A memo is written from the block
// directly, texts and arrays by one copy each. Decoded values (ParamValue) are made only for the rare
// reader that wants one; edits rebuild the block, which is small.
#pragma once

#include "ParamValue.hpp"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace Headless {

class ParamStore {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    ParamStore() = default;
    ParamStore(const ParamList& list); // NOLINT: a list converts, as an element's parameters are assigned
    ParamStore(std::initializer_list<ParamValue> list);
    ParamStore(const ParamStore& other);
    ParamStore(ParamStore&&) noexcept = default;
    ParamStore& operator=(const ParamStore& other);
    ParamStore& operator=(ParamStore&&) noexcept = default;
    ~ParamStore() = default;

    std::size_t size() const { return block ? Header().count : 0; }
    bool empty() const { return size() == 0; }
    std::size_t Bytes() const { return block ? Header().bytes : 0; } // the block's, for memory figures

    // ---- decoded: a copy, never a reference into the store ----
    const ParamValue operator[](std::size_t i) const;
    ParamList List() const;
    std::optional<ParamValue> Find(std::string_view name) const;

    // ---- fast reads, no allocation ----
    std::size_t IndexOf(std::string_view name) const; // npos when absent
    const std::string& Name(std::size_t i) const;
    std::uint32_t NameId(std::size_t i) const { return At(i).nameAndParts & NameMask; } // equal: same name
    API_AddParID Type(std::size_t i) const { return static_cast<API_AddParID>(At(i).type); }
    Int32 TypeMod(std::size_t i) const { return At(i).typeMod; }
    Int32 Dim1(std::size_t i) const;
    Int32 Dim2(std::size_t i) const;
    double Real(std::size_t i) const { return At(i).real; }
    std::u16string_view Text(std::size_t i) const;
    std::span<const double> Reals(std::size_t i) const;
    std::size_t TextCount(std::size_t i) const;
    std::u16string_view TextAt(std::size_t i, std::size_t row) const;

    // ---- edits: each rebuilds the block ----
    void push_back(const ParamValue& value);
    void Set(std::size_t i, const ParamValue& value);
    void SetText(std::size_t i, std::u16string_view text); // a simple text's value
    void Erase(std::size_t i);
    void clear() { block.reset(); }
    // The rare edit of many values at once: made on the decoded list, the block rebuilt once.
    template <class Change>
    void Modify(Change&& change) {
        ParamList list = List();
        change(list);
        *this = ParamStore(list);
    }

    // A handle of one record per parameter, as EncodeParams makes it from the decoded list (the caller's,
    // FreeParams); array values get pooled handles of their own, each filled by one copy.
    API_AddParType** Encode() const;

    bool operator==(const ParamStore& other) const;
    bool operator==(const ParamList& list) const;

    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = ParamValue;
        using difference_type = std::ptrdiff_t;
        using reference = const ParamValue;
        using pointer = void;
        const_iterator() = default;
        const_iterator(const ParamStore* store, std::size_t i) : store(store), i(i) {}
        const ParamValue operator*() const { return (*store)[i]; }
        const_iterator& operator++() {
            ++i;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator was = *this;
            ++i;
            return was;
        }
        bool operator==(const const_iterator& other) const { return i == other.i; }

    private:
        const ParamStore* store = nullptr;
        std::size_t i = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    // Builds a store part by part without decoded values: the project reader's texts and arrays go from
    // its buffers into the block. One builder is reused for many stores; its buffers keep their room.
    class Builder {
    public:
        // Begins a parameter; texts and arrays follow by the calls below, before the next Begin or Finish.
        void Begin(std::string_view name, API_AddParID type, Int32 typeMod, Int32 dim1, Int32 dim2,
                   double real = 0.0);
        void SetReal(double real);
        void SetDims(Int32 dim1, Int32 dim2);
        void SetText(std::u16string_view text);
        void SetAsciiText(std::string_view text); // every byte below 0x80: each is its unit
        void AddReal(double real);
        void AddText(std::u16string_view text);
        void Add(const ParamValue& value);
        std::size_t Count() const { return records.size(); }
        void Clear(); // drops what was begun, keeping the room
        ParamStore Finish(); // the store made, the builder empty again (Clear)

    private:
        struct Building {
            std::size_t textAt = npos, textLength = 0;
            std::size_t realsAt = npos, realCount = 0;
            std::size_t textsAt = npos; // into lengths: the rows' lengths, their units in textUnits
            std::size_t textRows = 0;
            std::size_t rowUnitsAt = 0;
        };
        struct Pending {
            std::uint32_t name = 0;
            Int32 type = 0, typeMod = 0, dim1 = 0, dim2 = 0;
            double real = 0.0;
            Building parts;
        };
        std::vector<Pending> records;
        std::vector<char16_t> units;     // simple texts, one after the other
        std::vector<double> reals;       // arrays of reals
        std::vector<std::uint32_t> rows; // lengths of array texts
        std::vector<char16_t> rowUnits;  // array texts, one after the other
    };

private:
    struct BlockHeader {
        std::uint32_t count;
        std::uint32_t bytes;
    };
    // Parts: which of dimensions, text, reals and texts the parameter has, each at its offset in the block
    // (8-aligned), in that order: a text is u32 length, u32 units as a memo field keeps them, then the units; reals are u32 count (and
    // padding), then the reals; texts are u32 rows, u32 units of the rows with their terminators, u32
    // length per row, then the rows, each followed by a terminator.
    // Dimensions, which most simple values lack, are a part too: i32 dim1, i32 dim2.
    static constexpr std::uint32_t HasDims = 1u << 28, HasText = 1u << 29, HasReals = 1u << 30,
                                   HasTexts = 1u << 31;
    static constexpr std::uint32_t NameMask = HasDims - 1;
    struct Record {
        double real;
        Int32 type, typeMod;
        std::uint32_t nameAndParts;
        std::uint32_t at; // the first part's offset
    };
    static_assert(sizeof(Record) == 24);
    const BlockHeader& Header() const { return *reinterpret_cast<const BlockHeader*>(block.get()); }
    const Record& At(std::size_t i) const {
        return reinterpret_cast<const Record*>(block.get() + sizeof(BlockHeader))[i];
    }
    const unsigned char* Part(std::size_t i, std::uint32_t part) const;
    ParamValue Decode(std::size_t i) const;
    bool SameRecord(std::size_t i, const ParamStore& other, std::size_t j) const;
    std::unique_ptr<unsigned char[]> block; // null: no parameters
};

} // namespace Headless
