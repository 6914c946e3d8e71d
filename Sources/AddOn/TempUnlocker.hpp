// TempUnlocker.hpp - unlocks elements, their layers and groups for one scope, and puts everything back.
#pragma once

#include "ACAPinc.hpp"

class TempUnlocker {
public:
    explicit TempUnlocker(const GS::Array<API_Guid>& elements);
    ~TempUnlocker();
    TempUnlocker(const TempUnlocker&) = delete;
    TempUnlocker& operator=(const TempUnlocker&) = delete;
    void* operator new(std::size_t) = delete;

private:
    bool suspendGroupsWasOn; // also true when the host would not tell: the mode is then left alone
    GS::Array<API_Guid> lockedElements;
    GS::HashTable<int, short> savedLayerFlags;
    Int32 savedLayerCombination;
};
