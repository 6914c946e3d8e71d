// JsonNode.hpp - a read-only view of one value of a parsed JSON document (simdjson's DOM), with the
// questions the project file reader asks of it.
//
// An object with a member given twice reads as the JSON library the files were first read with reads it:
// the member stands where it first appears, with the value it has last. Arrays are walked in order, so the
// view keeps its place and indexing the next item costs O(1).
#pragma once

#include <simdjson.h>

#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Headless {

class JsonNode {
public:
    JsonNode() = default; // null
    explicit JsonNode(simdjson::dom::element element) : element(element), present(true) {}

    bool is_null() const { return !present || element.type() == simdjson::dom::element_type::NULL_VALUE; }
    bool is_string() const { return Is(simdjson::dom::element_type::STRING); }
    bool is_boolean() const { return Is(simdjson::dom::element_type::BOOL); }
    bool is_array() const { return Is(simdjson::dom::element_type::ARRAY); }
    bool is_object() const { return Is(simdjson::dom::element_type::OBJECT); }
    bool is_number_integer() const {
        return Is(simdjson::dom::element_type::INT64) || Is(simdjson::dom::element_type::UINT64);
    }
    bool is_number() const { return is_number_integer() || Is(simdjson::dom::element_type::DOUBLE); }

    // Only after the matching is_...() question.
    std::string_view String() const { return std::string_view(element.get_string().value_unsafe()); }
    bool Bool() const { return element.get_bool().value_unsafe(); }
    double Double() const {
        if (Is(simdjson::dom::element_type::INT64)) return double(element.get_int64().value_unsafe());
        if (Is(simdjson::dom::element_type::UINT64)) return double(element.get_uint64().value_unsafe());
        return element.get_double().value_unsafe();
    }
    // A whole number beyond the range of long long reads as its bound, which every range check refuses.
    long long Integer() const {
        if (Is(simdjson::dom::element_type::INT64)) return element.get_int64().value_unsafe();
        std::uint64_t value = element.get_uint64().value_unsafe();
        return value > std::uint64_t(LLONG_MAX) ? LLONG_MAX : static_cast<long long>(value);
    }

    // Arrays and objects: the number of items or of distinct members; 0 for anything else.
    std::size_t size() const;
    bool empty() const { return size() == 0; }
    JsonNode operator[](std::size_t index) const; // null past the end
    JsonNode operator[](int index) const { return (*this)[static_cast<std::size_t>(index)]; }
    bool contains(std::string_view key) const;
    JsonNode operator[](std::string_view key) const; // null when missing
    JsonNode operator[](const char* key) const { return (*this)[std::string_view(key)]; }
    // The members in order, each name once (see above).
    std::vector<std::pair<std::string_view, JsonNode>> Members() const;
    // The value as JSON text, for messages.
    std::string dump() const { return present ? simdjson::minify(element) : "null"; }

private:
    bool Is(simdjson::dom::element_type type) const { return present && element.type() == type; }

    simdjson::dom::element element;
    bool present = false;
    // The array walk's place: the item at cursorIndex.
    mutable bool walking = false;
    mutable std::size_t cursorIndex = 0;
    mutable simdjson::dom::array::iterator cursor;
};

} // namespace Headless
