// ParamNames.cpp - the process's table of parameter names: chunks that never move, one lock for additions.
#include "ParamNames.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace Headless::ParamNames {

namespace {

constexpr std::uint32_t ChunkNames = 1024;

struct Entry {
    std::string name;
    std::array<char, FieldBytes> field{}; // the name cut to FieldBytes - 1, zero padded
};

struct Table {
    std::mutex mutex;
    std::unordered_map<std::string, std::uint32_t> ids;
    // Chunks are made before their first name is handed out and never freed or moved: a reader holding
    // a number reads its chunk without the lock.
    std::array<std::unique_ptr<Entry[]>, MaxNames / ChunkNames> chunks;
    std::uint32_t count = 0;
};

Table& TheTable() {
    static Table table;
    return table;
}

} // namespace

std::uint32_t Intern(std::string_view name, std::size_t position) {
    Table& table = TheTable();
    thread_local std::vector<std::uint32_t> lastIds; // by position, the number met there last
    if (position < lastIds.size() && Name(lastIds[position]) == name) return lastIds[position];
    std::uint32_t id = MaxNames;
    {
        std::lock_guard lock(table.mutex);
        auto it = table.ids.find(std::string(name));
        if (it != table.ids.end()) {
            id = it->second;
        } else if (table.count < MaxNames) {
            id = table.count;
            std::unique_ptr<Entry[]>& chunk = table.chunks[id / ChunkNames];
            if (!chunk) chunk = std::make_unique<Entry[]>(ChunkNames);
            Entry& entry = chunk[id % ChunkNames];
            entry.name = std::string(name);
            std::copy_n(name.data(), std::min(name.size(), FieldBytes - 1), entry.field.data());
            table.ids.emplace(std::string(name), id);
            ++table.count;
        }
    }
    if (id == MaxNames) return id;
    if (position < 4096) {
        if (position >= lastIds.size()) lastIds.resize(position + 1, id);
        lastIds[position] = id;
    }
    return id;
}

const std::string& Name(std::uint32_t id) {
    return TheTable().chunks[id / ChunkNames][id % ChunkNames].name;
}

const char* Field(std::uint32_t id) {
    return TheTable().chunks[id / ChunkNames][id % ChunkNames].field.data();
}

} // namespace Headless::ParamNames
