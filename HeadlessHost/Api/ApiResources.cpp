// ApiResources.cpp - answers the add-on's resource module and resource string requests.
#include "ACAPinc.hpp"
#include "RS.hpp"
#include "Host.hpp"

GSResModule ACAPI_GetOwnResModule() {
    return Headless::OwnResModule;
}

bool RSGetIndString(GS::UniString* result, GSResID resID, Int32 index, GSResModule resModule,
                    Int32 /*strType*/) {
    if (result == nullptr) return false;
    result->Clear();
    // Only the loaded add-on's own module exists in the headless host.
    if (resModule != Headless::OwnResModule) return false;
    const auto& lists = Headless::Host::Get().resources.stringLists;
    auto it = lists.find(resID);
    if (it == lists.end() || index < 1 || static_cast<std::size_t>(index) > it->second.size()) return false;
    *result = GS::UniString(it->second[static_cast<std::size_t>(index) - 1]);
    return true;
}
