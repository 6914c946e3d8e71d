// JsonNode.cpp - array walks and member lookups of a parsed JSON value.
#include "JsonNode.hpp"

#include <unordered_map>

namespace Headless {

// Answers questions about one parsed value by walking simdjson's array or object. The value_unsafe
// calls skip the error check, so each method tests the type first and answers 0, false, a null
// node or an empty list for the wrong one. An object is counted through its merged member list, so
// {"a":1,"a":2} has size 1. Indexing an array moves a mutable cursor that is kept between calls,
// even on a const node.
std::size_t JsonNode::size() const {
    if (is_array()) return element.get_array().value_unsafe().size();
    if (is_object()) return Members().size();
    return 0;
}

JsonNode JsonNode::operator[](std::size_t index) const {
    if (!is_array()) return JsonNode();
    simdjson::dom::array array = element.get_array().value_unsafe();
    // The cursor only moves forward: after item 5, item 6 takes one step, while item 2 starts
    // again from the beginning.
    if (!walking || index < cursorIndex) {
        cursor = array.begin();
        cursorIndex = 0;
        walking = true;
    }
    while (cursorIndex < index && cursor != array.end()) {
        ++cursor;
        ++cursorIndex;
    }
    if (cursor == array.end()) return JsonNode();
    return JsonNode(*cursor);
}

bool JsonNode::contains(std::string_view key) const {
    if (!is_object()) return false;
    const simdjson::dom::object object = element.get_object().value_unsafe();
    for (const auto field : object)
        if (field.key == key) return true;
    return false;
}

// A missing key and a member whose value is null both read as a null node; contains tells them
// apart.
JsonNode JsonNode::operator[](std::string_view key) const {
    JsonNode found;
    if (!is_object()) return found;
    const simdjson::dom::object object = element.get_object().value_unsafe();
    for (const auto field : object)
        if (field.key == key) found = JsonNode(field.value); // the last of that name
    return found;
}

std::vector<std::pair<std::string_view, JsonNode>> JsonNode::Members() const {
    std::vector<std::pair<std::string_view, JsonNode>> members;
    if (!is_object()) return members;
    simdjson::dom::object object = element.get_object().value_unsafe();
    members.reserve(object.size());
    // Small objects (all but the largest parameter lists) are checked pairwise; larger ones through a map.
    std::unordered_map<std::string_view, std::size_t> at;
    for (const auto field : object) {
        std::size_t place = members.size();
        if (members.size() < 32) {
            for (std::size_t i = 0; i < members.size(); ++i)
                if (members[i].first == field.key) place = i;
        } else {
            if (at.empty())
                for (std::size_t i = 0; i < members.size(); ++i)
                    at.emplace(members[i].first, i);
            // The map is filled once, when 32 distinct members are held, and then grows in step
            // with the list. A name already there yields its first place, so {"a":1,"b":2,"a":3}
            // lists a as 3, then b as 2.
            auto [it, added] = at.emplace(field.key, members.size());
            if (!added) place = it->second;
        }
        if (place == members.size())
            members.emplace_back(field.key, JsonNode(field.value));
        else
            members[place].second = JsonNode(field.value);
    }
    return members;
}

} // namespace Headless
