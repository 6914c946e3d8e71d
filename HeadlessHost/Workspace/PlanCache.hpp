// PlanCache.hpp - the plans the page shows, each story's picture kept until something it shows changes.
//
// A click selects (the selection is drawn by the page, not in the picture), so it draws nothing anew; an
// edit draws its story once. The units' colours are chosen once per change of the units (a TOP ID, an
// outline, a wall's thickness), not once per picture.
#pragma once

#include "Json.hpp"
#include "Model.hpp"
#include "PlanSvg.hpp"
#include "Toolkit.hpp"
#include "WorkspaceState.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace Headless {

struct CachedPlan {
    std::string key; // changes whenever the picture does
    std::string svg;
    PlanFrame frame;
    // The picture before this one, and what changed from it (PlanPatch.hpp), made at the first ask.
    std::string previousKey, previousSvg;
    bool patchMade = false, patchOk = false;
    Json patch;
};

class PlanCache {
public:
    // The plan of story as the renderer draws it now, drawn anew only when its key changed. epoch: a
    // number that changes whenever the model may have (the host changes it only in actions); the model is
    // read for the keys once an epoch; -1 reads it every time.
    const CachedPlan& Plan(const Model& model, short story, const PanelState* palette, bool links,
                           long long epoch = -1);
    void Clear();
    // What changed in the story's picture since the one of key have, when that is the picture before it
    // and the page can take the change in (DiffPlans); nullptr otherwise.
    const Json* PatchFrom(short story, bool links, const std::string& have);
    // The elements the action of the next epoch changed (the undo step it made, undid or redid): only
    // their shares of the keys are read again. Not called: the whole model is read.
    void Touched(std::vector<API_Guid> changed);

    // The rooms of a unit (TOP ID) as the last Plan read the model; nullptr when it has none.
    const std::vector<API_Guid>* RoomsOfUnit(const std::u16string& top) const;

    // For the benchmarks and tests: how many pictures and colourings were made.
    int drawn = 0;
    int coloured = 0;

private:
    struct Keys {
        std::map<short, std::uint64_t> stories; // the elements on each story
        std::uint64_t units = 0;                // what the units' colours depend on
        std::uint64_t geometry = 0;             // what the project's scale depends on
        std::uint64_t project = 0;              // what every story's picture depends on
        int scale = 0;                          // the project's scale, every story's extent considered
    };
public:
    struct ElementShare {
        short floor = 0;
        std::uint64_t story = 0, units = 0, geometry = 0;
        bool room = false;   // a room with a TOP ID: one of top's rooms
        std::u16string top;
    };

private:
    void Put(const API_Guid& guid, const ElementShare& share, int sign);
    void AllShares(const Model& model);
    void ChangedShares(const Model& model, const std::vector<API_Guid>& changed);
    static std::uint64_t ProjectKey(const Model& model, const PanelState* palette);
    Keys keys;
    std::unordered_map<API_Guid, ElementShare> shares;
    std::map<std::u16string, std::vector<API_Guid>> unitRooms; // kept with the shares
    std::vector<API_Guid> touched;
    bool touchedKnown = false;
    std::pair<std::uint64_t, std::uint64_t> scaleFrom{0, 0}; // the geometry and project keys the scale is of
    long long keysEpoch = -1;
    std::string unitsKey;
    UnitColourCache colourCache;
    const UnitColouring* colours = nullptr; // colourCache's, once coloured
    std::map<std::pair<short, bool>, CachedPlan> plans;
};

} // namespace Headless
