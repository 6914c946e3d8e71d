// MemoCache.cpp - parameter images: made from an element's ParamValues, copied into param records.
#include "MemoCache.hpp"

#include "MemoCodec.hpp"
#include "MemoryHandles.hpp"
#include "Model.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <unordered_map>

namespace Headless {

namespace {

// An image holds, per parameter: the name's id (u16), type, modifier, dim1, dim2 (i32 each), then the value:
// a real (f64); a simple text's units (u16 count, then the units, cut as the record's field cuts them); an
// array's units or reals (u32 count, then the elements, terminators and missing rows included).
// Writes at a cursor into room made beforehand: an image is sized first and written in one go.
struct Cursor {
    unsigned char* at;
    template <class T>
    void Put(const T& value) {
        std::memcpy(at, &value, sizeof(T));
        at += sizeof(T);
    }
    void PutBytes(const void* data, std::size_t bytes) {
        if (bytes > 0) std::memcpy(at, data, bytes);
        at += bytes;
    }
    void PutZeros(std::size_t bytes) {
        std::memset(at, 0, bytes);
        at += bytes;
    }
};

template <class T>
T Take(const unsigned char*& in) {
    T value;
    std::memcpy(&value, in, sizeof(T));
    in += sizeof(T);
    return value;
}

constexpr std::size_t HeaderBytes = sizeof(std::uint16_t) + 4 * sizeof(Int32);

std::size_t TextRows(const ParamValue& value) {
    return static_cast<std::size_t>(std::max(value.dim1, 0));
}

std::size_t RealCount(const ParamValue& value) {
    return static_cast<std::size_t>(std::max(value.dim1, 0)) *
           static_cast<std::size_t>(std::max(value.dim2, 0));
}

// The units of a simple text as the record's field keeps them: CopyText's cut, up to the first terminator.
std::size_t FieldUnits(const std::u16string& text) {
    std::size_t units = 0;
    const std::size_t limit = std::min(text.size(), static_cast<std::size_t>(API_AddParStrLen - 1));
    while (units < limit && text[units] != 0)
        ++units;
    // A cut never ends in the first half of a surrogate pair (as CopyText cuts).
    if (units == limit && limit < text.size() && units > 0 && text[units - 1] >= 0xD800 &&
        text[units - 1] <= 0xDBFF && text[units] >= 0xDC00 && text[units] <= 0xDFFF)
        --units;
    return units;
}

std::size_t TextArrayUnits(const ParamValue& value) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < TextRows(value); ++i)
        units += (i < value.texts.size() ? value.texts[i].size() : 0) + 1;
    return units;
}

std::size_t ValueBytes(const ParamValue& value) {
    const bool text = value.type == APIParT_CString;
    if (value.typeMod != API_ParArray)
        return text ? sizeof(std::uint16_t) + FieldUnits(value.text) * sizeof(GS::uchar_t) : sizeof(double);
    return sizeof(std::uint32_t) +
           (text ? TextArrayUnits(value) * sizeof(GS::uchar_t) : RealCount(value) * sizeof(double));
}

void PutValue(Cursor& out, const ParamValue& value) {
    const bool text = value.type == APIParT_CString;
    if (value.typeMod != API_ParArray) {
        if (!text) {
            out.Put(value.real);
            return;
        }
        const std::size_t units = FieldUnits(value.text);
        out.Put(static_cast<std::uint16_t>(units));
        out.PutBytes(value.text.data(), units * sizeof(GS::uchar_t));
        return;
    }
    if (text) {
        out.Put(static_cast<std::uint32_t>(TextArrayUnits(value)));
        const GS::uchar_t zero = 0;
        for (std::size_t i = 0; i < TextRows(value); ++i) {
            if (i < value.texts.size())
                out.PutBytes(value.texts[i].data(), value.texts[i].size() * sizeof(GS::uchar_t));
            out.Put(zero);
        }
        return;
    }
    const std::size_t count = RealCount(value);
    const std::size_t given = std::min(count, value.reals.size());
    out.Put(static_cast<std::uint32_t>(count));
    out.PutBytes(value.reals.data(), given * sizeof(double));
    out.PutZeros((count - given) * sizeof(double));
}

// An array's elements into a handle of their own, in one copy.
GSHandle ArrayHandle(const unsigned char*& in, std::size_t elementBytes) {
    const std::size_t count = Take<std::uint32_t>(in);
    GSHandle handle = AllocateHandleUncleared(static_cast<GSSize>(count * elementBytes));
    if (count > 0) std::memcpy(*handle, in, count * elementBytes);
    in += count * elementBytes;
    return handle;
}

} // namespace

std::uint16_t MemoCache::NameId(std::size_t position, const std::string& name) {
    // Elements of a kind list their parameters in the same order: the id found at this position last time
    // is tried before the table.
    const std::size_t length = std::min(name.size(), static_cast<std::size_t>(API_NameLen - 1));
    if (position < lastIds.size()) {
        const std::string& last = names[lastIds[position]];
        if (last.size() == length && std::memcmp(last.data(), name.data(), length) == 0)
            return lastIds[position];
    }
    const std::string cut = name.substr(0, length);
    auto [it, added] = nameIds.try_emplace(cut, static_cast<std::uint16_t>(names.size()));
    if (added) names.push_back(cut);
    if (position >= lastIds.size()) lastIds.resize(position + 1);
    lastIds[position] = it->second;
    return it->second;
}

unsigned char* MemoCache::Room(std::size_t bytes, std::uint32_t* offset) {
    if (chunks.empty() || used + bytes > ChunkBytes) {
        chunks.emplace_back(new unsigned char[ChunkBytes]); // written before it is read: not cleared
        used = 0;
    }
    *offset = static_cast<std::uint32_t>((chunks.size() - 1) * ChunkBytes + used);
    unsigned char* at = chunks.back().get() + used;
    used += bytes;
    return at;
}

const unsigned char* MemoCache::At(std::uint32_t offset) const {
    return chunks[offset / ChunkBytes].get() + offset % ChunkBytes;
}

bool MemoCache::Build(std::size_t slot, const std::vector<ParamValue>& params) {
    std::size_t bytes = 0;
    for (const ParamValue& value : params)
        bytes += HeaderBytes + ValueBytes(value);
    // Offsets are 32-bit and name ids 16-bit; an image larger than a chunk (arrays of many thousand
    // values) is not kept. Such an element has its memo encoded directly.
    if (bytes > ChunkBytes || chunks.size() + 1 >= MaxChunks || names.size() + params.size() >= 0xFFFF)
        return false;
    if (ArenaBytes() > 2 * liveBytes + 4 * ChunkBytes) Compact();
    Entry entry;
    entry.count = static_cast<std::uint32_t>(params.size());
    entry.bytes = static_cast<std::uint32_t>(bytes);
    Cursor out{Room(bytes, &entry.offset)};
    for (std::size_t i = 0; i < params.size(); ++i) {
        const ParamValue& value = params[i];
        out.Put(NameId(i, value.name));
        out.Put(static_cast<Int32>(value.type));
        out.Put(value.typeMod);
        out.Put(value.dim1);
        out.Put(value.dim2);
        PutValue(out, value);
    }
    entry.valid = true;
    liveBytes += entry.bytes;
    entries[slot] = entry;
    return true;
}

void MemoCache::Compact() {
    std::vector<std::unique_ptr<unsigned char[]>> old;
    old.swap(chunks);
    used = 0;
    for (Entry& entry : entries) {
        if (!entry.valid) continue;
        const unsigned char* from = old[entry.offset / ChunkBytes].get() + entry.offset % ChunkBytes;
        std::memcpy(Room(entry.bytes, &entry.offset), from, entry.bytes);
    }
}

void MemoCache::Forget(std::size_t slot) {
    if (slot >= entries.size() || !entries[slot].valid) return;
    entries[slot].valid = false;
    liveBytes -= entries[slot].bytes;
}

API_AddParType** MemoCache::EncodeUnlessEmpty(std::size_t slot, const std::vector<ParamValue>& params) {
    if (slot < entries.size() && entries[slot].valid)
        return entries[slot].count == 0 ? nullptr : Encode(slot, params);
    return params.empty() ? nullptr : Encode(slot, params);
}

API_AddParType** MemoCache::Encode(std::size_t slot, const std::vector<ParamValue>& params) {
    if (slot >= entries.size()) entries.resize(slot + 1);
    if (!entries[slot].valid && !Build(slot, params)) return EncodeParams(params);
    const Entry& entry = entries[slot];
    auto** handle = reinterpret_cast<API_AddParType**>(
        AllocateHandleUncleared(static_cast<GSSize>(entry.count * sizeof(API_AddParType))));
    const unsigned char* in = At(entry.offset);
    for (std::uint32_t i = 0; i < entry.count; ++i) {
        API_AddParType* record = &(*handle)[i];
        std::memset(record, 0, offsetof(API_AddParType, value) + sizeof(double));
        const std::string& name = names[Take<std::uint16_t>(in)];
        std::memcpy(record->name, name.data(), name.size());
        record->typeID = static_cast<API_AddParID>(Take<Int32>(in));
        record->typeMod = Take<Int32>(in);
        record->dim1 = Take<Int32>(in);
        record->dim2 = Take<Int32>(in);
        const bool text = record->typeID == APIParT_CString;
        if (record->typeMod == API_ParArray) {
            record->value.array = ArrayHandle(in, text ? sizeof(GS::uchar_t) : sizeof(double));
        } else if (text) {
            const std::size_t units = Take<std::uint16_t>(in);
            std::memcpy(record->value.uStr, in, units * sizeof(GS::uchar_t));
            record->value.uStr[units] = 0;
            in += units * sizeof(GS::uchar_t);
        } else {
            record->value.real = Take<double>(in);
        }
    }
    return handle;
}

} // namespace Headless
