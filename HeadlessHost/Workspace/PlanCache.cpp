// PlanCache.cpp - each story's picture kept until something it shows changes.
#include "PlanCache.hpp"
#include "Host.hpp"
#include "PlanPatch.hpp"
#include "RoomFacts.hpp"
#include "TextFormat.hpp"

#include <algorithm>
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

namespace {

// One element's share of its story's key and of the units' key. Shares are added up (modulo 2^64), so
// that a changed element is taken out and put in again without reading the others.
PlanCache::ElementShare ShareOf(const Element& e) {
    PlanCache::ElementShare share;
    share.floor = e.floor;
    Hasher h;
    HashElement(h, e);
    h.Mix(0x9e3779b97f4a7c15ull);
    share.story = h.hash;
    // What the project's scale is read from (PlanScaleOf: every story's extent).
    Hasher geometry;
    geometry.Bytes(&e.guid, sizeof e.guid);
    geometry.Value(e.floor);
    geometry.Value(e.type);
    geometry.Value(e.libInd);
    geometry.Coords(e.polygon);
    geometry.Value(e.pos.x);
    geometry.Value(e.pos.y);
    geometry.Value(e.begC.x);
    geometry.Value(e.begC.y);
    geometry.Value(e.wallBeg.x);
    geometry.Value(e.wallBeg.y);
    geometry.Value(e.wallEnd.x);
    geometry.Value(e.wallEnd.y);
    geometry.Mix(0x9e3779b97f4a7c15ull);
    share.geometry = geometry.hash;
    if (e.type == API_ZoneID || e.type == API_WallID) {
        Hasher units;
        units.Bytes(&e.guid, sizeof e.guid);
        units.Value(e.floor);
        if (e.type == API_ZoneID) {
            const std::optional<std::u16string> top = RoomTopId(e);
            units.Text(top.value_or(u"\x1f"));
            share.room = top.has_value();
            share.top = top.value_or(u"");
            units.Coords(e.polygon);
        } else {
            units.Value(e.thickness);
        }
        units.Mix(0x9e3779b97f4a7c15ull);
        share.units = units.hash;
    }
    return share;
}

} // namespace

void PlanCache::Put(const API_Guid& guid, const ElementShare& share, int sign) {
    const std::uint64_t s = sign > 0 ? share.story : 0 - share.story;
    const std::uint64_t u = sign > 0 ? share.units : 0 - share.units;
    keys.stories[share.floor] += s;
    keys.units += u;
    keys.geometry += sign > 0 ? share.geometry : 0 - share.geometry;
    if (share.room) {
        std::vector<API_Guid>& rooms = unitRooms[share.top];
        if (sign > 0) {
            rooms.push_back(guid);
        } else {
            rooms.erase(std::remove(rooms.begin(), rooms.end(), guid), rooms.end());
            if (rooms.empty()) unitRooms.erase(share.top);
        }
    }
    if (sign > 0)
        shares[guid] = share;
    else
        shares.erase(guid);
}

const std::vector<API_Guid>* PlanCache::RoomsOfUnit(const std::u16string& top) const {
    const auto it = unitRooms.find(top);
    return it != unitRooms.end() ? &it->second : nullptr;
}

// Every element's share, from a pass over the whole model.
void PlanCache::AllShares(const Model& model) {
    shares.clear();
    unitRooms.clear();
    keys.stories.clear();
    keys.units = 0;
    keys.geometry = 0;
    for (const API_Guid& guid : model.AllElements())
        if (const Element* e = model.FindAlive(guid)) Put(guid, ShareOf(*e), +1);
    for (const Story& s : model.stories)
        keys.stories[s.index] += 0; // a story without elements has a key too
}

// Only the shares of the elements a step changed.
void PlanCache::ChangedShares(const Model& model, const std::vector<API_Guid>& changed) {
    for (const API_Guid& guid : changed) {
        if (const auto it = shares.find(guid); it != shares.end()) Put(guid, ElementShare(it->second), -1);
        if (const Element* e = model.FindAlive(guid)) Put(guid, ShareOf(*e), +1);
    }
}

// What every story's picture depends on besides its elements: layers, stories, library, categories, palette.
std::uint64_t PlanCache::ProjectKey(const Model& model, const PanelState* palette) {
    Hasher project;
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
    return project.hash;
}

void PlanCache::Touched(std::vector<API_Guid> changed) {
    touched = std::move(changed);
    touchedKnown = true;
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
        if (touchedKnown && keysEpoch >= 0 && epoch >= 0)
            ChangedShares(model, touched);
        else
            AllShares(model);
        touched.clear();
        touchedKnown = false;
        const std::uint64_t project = ProjectKey(model, palette);
        // The scale is read again only when what it is read from may have changed.
        if (scaleFrom != std::make_pair(keys.geometry, project) || keys.scale == 0) {
            keys.scale = PlanScaleOf(model, RenderOptions());
            scaleFrom = {keys.geometry, project};
        }
        keys.project = project;
        keysEpoch = epoch;
    }
    const std::string units = Hex(keys.units);
    if (colours == nullptr || units != unitsKey) {
        // Only the stories that changed are looked at again for their units' neighbours.
        colours = &colourCache.Colour(model, keys.stories);
        unitsKey = units;
        ++coloured; // every picture's key holds the units' key: each is drawn anew when next shown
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
        plan.previousKey = std::move(plan.key);
        plan.previousSvg = std::move(plan.svg);
        plan.patchMade = false;
        plan.patch = Json();
        plan.svg = RenderPlanSvg(model, story, palette, options, *colours);
        plan.frame = FitPlanFrame(model, story, plan.svg);
        plan.key = key;
        ++drawn;
    }
    return plan;
}

const Json* PlanCache::PatchFrom(short story, bool links, const std::string& have) {
    const auto it = plans.find({story, links});
    if (it == plans.end() || have.empty() || have != it->second.previousKey) return nullptr;
    CachedPlan& plan = it->second;
    if (!plan.patchMade) {
        plan.patchOk = DiffPlans(plan.previousSvg, plan.svg, &plan.patch);
        plan.patchMade = true;
    }
    return plan.patchOk ? &plan.patch : nullptr;
}

void PlanCache::Clear() {
    keysEpoch = -1;
    keys = Keys();
    touched.clear();
    touchedKnown = false;
    shares.clear();
    unitRooms.clear();
    plans.clear();
    colours = nullptr;
    colourCache = UnitColourCache();
    unitsKey.clear();
}

} // namespace Headless
