// PlanCache.cpp - each story's picture kept until something it shows changes.
#include "PlanCache.hpp"
#include "Host.hpp"
#include "RoomFacts.hpp"
#include "TextFormat.hpp"

#include <cstdio>
#include <cstring>

namespace Headless {

namespace {

// A hash over the fields of the model a picture is drawn from.
class Hasher {
public:
    // Eight bytes a step: a key, not a checksum against malice.
    void Bytes(const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        std::size_t i = 0;
        for (; i + 8 <= size; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, p + i, 8);
            Mix(word);
        }
        std::uint64_t rest = size;
        for (; i < size; ++i)
            rest = (rest << 8) | p[i];
        Mix(rest);
    }
    void Mix(std::uint64_t word) {
        hash = (hash ^ word) * 1099511628211ull;
        hash ^= hash >> 29;
    }
    template <typename T>
    void Value(const T& v) {
        Bytes(&v, sizeof v);
    }
    void Text(const std::string& s) {
        Value(s.size());
        Bytes(s.data(), s.size());
    }
    void Text(const std::u16string& s) {
        Value(s.size());
        Bytes(s.data(), s.size() * sizeof(char16_t));
    }
    void Coords(const std::vector<API_Coord>& points) {
        Value(points.size());
        for (const API_Coord& p : points) {
            Value(p.x);
            Value(p.y);
        }
    }
    std::uint64_t hash = 14695981039346656037ull;
};

void HashParams(Hasher& h, const ParamStore& params) {
    h.Value(params.size());
    for (const ParamValue& p : params) {
        h.Text(p.name);
        h.Value(p.type);
        h.Value(p.real);
        h.Text(p.text);
        h.Value(p.reals.size());
        if (!p.reals.empty()) h.Bytes(p.reals.data(), p.reals.size() * sizeof(double));
        for (const std::u16string& t : p.texts)
            h.Text(t);
    }
}

// Everything of an element that a plan may show.
void HashElement(Hasher& h, const Element& e) {
    h.Bytes(&e.guid, sizeof e.guid);
    h.Value(e.type);
    h.Value(e.floor);
    h.Value(e.layer);
    h.Value(e.locked);
    h.Text(e.holder);
    h.Text(e.number);
    h.Text(e.name);
    h.Value(e.category);
    h.Value(e.pos.x);
    h.Value(e.pos.y);
    h.Coords(e.polygon);
    h.Value(e.pends.size());
    for (Int32 p : e.pends)
        h.Value(p);
    h.Bytes(e.areas.data(), sizeof e.areas);
    h.Value(e.areasGiven);
    h.Value(e.libInd);
    h.Value(e.labelClass);
    h.Bytes(&e.parent, sizeof e.parent);
    h.Value(e.begC.x);
    h.Value(e.begC.y);
    h.Value(e.wallBeg.x);
    h.Value(e.wallBeg.y);
    h.Value(e.wallEnd.x);
    h.Value(e.wallEnd.y);
    h.Value(e.thickness);
    h.Text(e.id);
    HashParams(h, e.params);
    h.Value(e.links.size());
    for (const Link& l : e.links) {
        h.Bytes(&l.to, sizeof l.to);
        h.Value(l.flags);
    }
}

} // namespace

// One pass over the model: a key per story, the units' key, and the project's key.
PlanCache::Keys PlanCache::ModelKeys(const Model& model, const PanelState* palette) {
    std::map<short, Hasher> stories;
    Hasher units, project;
    for (const API_Guid& guid : model.AllElements()) {
        const Element* e = model.FindAlive(guid);
        if (e == nullptr) continue;
        HashElement(stories[e->floor], *e);
        if (e->type == API_ZoneID) {
            const std::optional<std::u16string> top = RoomTopId(*e);
            units.Value(e->floor);
            units.Text(top.value_or(u"\x1f"));
            units.Coords(e->polygon);
        } else if (e->type == API_WallID) {
            units.Value(e->floor);
            units.Value(e->thickness);
        }
    }
    for (const auto& [index, layer] : model.layers) {
        project.Value(index);
        project.Value(layer.flags);
    }
    for (const Story& s : model.stories) {
        project.Value(s.index);
        project.Text(s.name);
        project.Value(s.level);
    }
    for (const LibraryPart& part : model.library) {
        project.Value(part.index);
        project.Text(part.name);
    }
    for (const auto& [index, c] : model.zoneCategories) {
        project.Value(index);
        project.Text(c.code);
        project.Text(c.name);
        project.Value(c.deleted);
    }
    // The palette's lists mark failing rooms and wrong stamps on the plan.
    if (palette != nullptr)
        project.Text(Host::Get().toolkit.Describe(*palette).dump(-1, ' ', false, Json::error_handler_t::replace));
    Keys keys;
    for (const auto& [story, h] : stories)
        keys.stories[story] = h.hash;
    keys.units = units.hash;
    keys.project = project.hash;
    return keys;
}

namespace {

std::string Hex(std::uint64_t v) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

} // namespace

const CachedPlan& PlanCache::Plan(const Model& model, short story, const PanelState* palette, bool links,
                                  long long epoch) {
    if (epoch != keysEpoch || epoch < 0) {
        keys = ModelKeys(model, palette);
        keys.scale = PlanScaleOf(model, RenderOptions());
        keysEpoch = epoch;
    }
    const std::string units = Hex(keys.units);
    if (colours == nullptr || units != unitsKey) {
        // Only the stories that changed are looked at again for their units' neighbours.
        colours = &colourCache.Colour(model, keys.stories);
        unitsKey = units;
        ++coloured;
        plans.clear();
    }
    // The scale is the whole project's (every story at one scale): it is part of the key.
    RenderOptions options;
    options.showLinks = links;
    options.scaleDenominator = keys.scale;
    const auto own = keys.stories.find(story);
    const std::string key = Hex(own != keys.stories.end() ? own->second : 0) + Hex(keys.project) + units + "-" +
                            std::to_string(options.scaleDenominator) + (links ? "L" : "");
    CachedPlan& plan = plans[{story, links}];
    if (plan.key != key) {
        plan.svg = RenderPlanSvg(model, story, palette, options, *colours);
        plan.frame = FitPlanFrame(model, story, plan.svg);
        plan.key = key;
        ++drawn;
    }
    return plan;
}

void PlanCache::Clear() {
    keysEpoch = -1;
    plans.clear();
    colours = nullptr;
    colourCache = UnitColourCache();
    unitsKey.clear();
}

} // namespace Headless
