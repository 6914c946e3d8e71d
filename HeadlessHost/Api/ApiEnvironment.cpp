// ApiEnvironment.cpp - environment requests: story settings, layer combinations, suspend-groups.
#include "ACAPinc.hpp"
#include "Host.hpp"
#include "MemoCodec.hpp"

#include <algorithm>

using Headless::Host;

namespace {

// Fills info with the story range and a handle holding one entry per index from the lowest story
// to the highest. The stories may stand in any order in the model, since the range comes from a
// search and not from the first and last elements.
GSErrCode GetStorySettings(const Headless::Model& model, API_StoryInfo* info) {
    *info = API_StoryInfo{};
    if (model.stories.empty()) return APIERR_GENERAL;
    auto [low, high] = std::minmax_element(model.stories.begin(), model.stories.end(),
                                           [](const auto& a, const auto& b) { return a.index < b.index; });
    info->firstStory = low->index;
    info->lastStory = high->index;
    info->actStory = model.currentStory;
    // Both ends count, hence the + 1: stories from -1 to 3 give 3 - (-1) + 1 = 5 entries, even if
    // index 1 has no story.
    std::size_t count = static_cast<std::size_t>(high->index - low->index) + 1;
    info->data = reinterpret_cast<API_StoryType**>(
        BMAllocateHandle(static_cast<GSSize>(count * sizeof(API_StoryType)), ALLOCATE_CLEAR, 0));
    // The three story numbers are already filled in at this point; only the data handle is null.
    if (info->data == nullptr) return APIERR_GENERAL;
    // Entries run from firstStory up; an index without a story keeps only its number.
    for (std::size_t i = 0; i < count; ++i)
        (*info->data)[i].index = static_cast<short>(low->index + static_cast<short>(i));
    for (const Headless::Story& story : model.stories) {
        // Rebases the story index to the handle: with the lowest story at -1, story 2 goes to
        // entry 3.
        API_StoryType& entry = (*info->data)[story.index - low->index];
        entry.level = story.level;
        Headless::CopyText(entry.uName, API_UniLongNameLen, story.name);
    }
    return NoError;
}

} // namespace

GSErrCode ACAPI_Environment(API_EnvironmentID code, void* par1, void* /*par2*/) {
    if (GSErrCode err = Host::Get().faults.Enter("ACAPI_Environment")) return err;
    Headless::Model& model = Host::Get().model();
    if (par1 == nullptr) return APIERR_BADPARS;
    switch (code) {
    case APIEnv_GetStorySettingsID:
        // The code alone decides what par1 points to, so each case casts it to its own type
        // without a check.
        return GetStorySettings(model, static_cast<API_StoryInfo*>(par1));
    case APIEnv_GetCurrLayerCombID:
        *static_cast<API_AttributeIndex*>(par1) = model.currentLayerCombination;
        return NoError;
    case APIEnv_IsSuspendGroupOnID:
        *static_cast<bool*>(par1) = model.suspendGroups;
        return NoError;
    case APIEnv_ChangeCurrLayerCombID: {
        API_AttributeIndex combination = *static_cast<API_AttributeIndex*>(par1);
        // An unknown combination is refused before the model is touched.
        if (model.layerCombinations.count(combination) == 0) return APIERR_BADINDEX;
        model.ApplyLayerCombination(combination);
        return NoError;
    }
    default:
        return APIERR_BADPARS;
    }
}
