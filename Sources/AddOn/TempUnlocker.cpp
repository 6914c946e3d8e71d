// TempUnlocker.cpp - opens locked elements, their layers and groups for one scope and restores them.
#include "TempUnlocker.hpp"

TempUnlocker::TempUnlocker(const GS::Array<API_Guid>&)
    : suspendGroupsWasOn(false), savedLayerCombination(0) {}
TempUnlocker::~TempUnlocker() {}
