// FaultInjection.cpp - the host's fault injection and call counting.
#include "FaultInjection.hpp"

namespace Headless {

void FaultInjection::Arm(const std::string& function, int nth, GSErrCode code, bool persistent) {
    faults[function] = Fault{nth < 1 ? 1 : nth, code, persistent, true};
    fired = false;
}

void FaultInjection::Disarm() {
    faults.clear();
}

GSErrCode FaultInjection::Enter(const char* function) {
    ++total;
    UInt64*& count = countByName[function];
    if (count == nullptr) count = &counts[function]; // map nodes stay put
    ++*count;
    if (recording) recorded.push_back(function);
    if (faults.empty()) return NoError;
    auto it = faults.find(function);
    if (it == faults.end() || !it->second.active) return NoError;
    Fault& fault = it->second;
    if (fault.remaining > 1) {
        --fault.remaining;
        return NoError;
    }
    fired = true;
    if (!fault.persistent) fault.active = false;
    return fault.code;
}

void FaultInjection::StartRecording() {
    recorded.clear();
    recording = true;
}

std::vector<const char*> FaultInjection::StopRecording() {
    recording = false;
    return std::move(recorded);
}

void FaultInjection::ResetCounts() {
    counts.clear();
    countByName.clear();
    total = 0;
}

} // namespace Headless
