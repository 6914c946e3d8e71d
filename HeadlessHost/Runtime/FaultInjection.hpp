// FaultInjection.hpp - makes the n-th call of a named host function answer a chosen code; counts calls.
#pragma once

#include "GSRoot.hpp"

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace Headless {

class FaultInjection {
public:
    // From now on, the nth call (1 = the next) of function answers code; persistent: every call from then on.
    void Arm(const std::string& function, int nth, GSErrCode code, bool persistent = false);
    void Disarm();
    // Called first by every host function; returns the injected code or NoError. Also counts the call.
    GSErrCode Enter(const char* function);
    bool Fired() const { return fired; }
    // Calls counted since the last ResetCounts, per function and in all.
    const std::map<std::string, UInt64>& Counts() const { return counts; }
    UInt64 TotalCalls() const { return total; }
    void ResetCounts();
    // While recording, every call is kept in order, so that a caller can name each call site an operation
    // reaches as (function, n-th call of it).
    void StartRecording();
    std::vector<const char*> StopRecording();

private:
    struct Fault {
        int remaining = 0;
        GSErrCode code = NoError;
        bool persistent = false;
        bool active = false;
    };
    std::map<std::string, Fault> faults;
    std::map<std::string, UInt64> counts;
    // Callers pass their name as a literal: counting by its address spares a string per call.
    std::unordered_map<const char*, UInt64*> countByName;
    UInt64 total = 0;
    bool fired = false;
    bool recording = false;
    std::vector<const char*> recorded; // the callers' name literals
};

} // namespace Headless
