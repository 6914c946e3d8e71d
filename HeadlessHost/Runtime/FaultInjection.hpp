// FaultInjection.hpp - makes the n-th call of a named host function answer a chosen code; counts calls.
#pragma once

#include "GSRoot.hpp"

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace Headless {

// One armed fault and what became of it.
struct ArmedFault {
    std::string function;
    int nth = 1; // counted from the arming: 1 = the next call
    GSErrCode code = NoError;
    bool persistent = false; // and every call after the nth
    UInt64 calls = 0;        // calls of the function since the arming
    UInt64 answered = 0;     // calls this fault answered with its code
};

class FaultInjection {
public:
    // From now on, the nth call (1 = the next) of function answers code; persistent: every call from then on.
    // Faults add up: several calls of one function may be armed, each with its own code. Arming the same
    // call of a function again replaces the earlier fault. Where two faults meet one call, the one armed
    // first answers it.
    void Arm(const std::string& function, int nth, GSErrCode code, bool persistent = false);
    void Disarm();
    // Called first by every host function; returns the injected code or NoError. Also counts the call.
    GSErrCode Enter(const char* function);
    // Some armed fault answered a call since the last Arm or Disarm.
    bool Fired() const { return fired; }
    // Every fault armed since the last Disarm, in the order armed, with its calls and answers so far.
    const std::vector<ArmedFault>& Armed() const { return armed; }
    // Calls counted since the last ResetCounts, per function and in all.
    const std::map<std::string, UInt64>& Counts() const { return counts; }
    UInt64 TotalCalls() const { return total; }
    void ResetCounts();
    // While recording, every call is kept in order, so that a caller can name each call site an operation
    // reaches as (function, n-th call of it).
    void StartRecording();
    std::vector<const char*> StopRecording();

private:
    std::vector<ArmedFault> armed;
    std::map<std::string, UInt64> counts;
    // Callers pass their name as a literal: counting by its address spares a string per call.
    std::unordered_map<const char*, UInt64*> countByName;
    UInt64 total = 0;
    bool fired = false;
    bool recording = false;
    std::vector<const char*> recorded; // the callers' name literals
};

// "call 2 of ACAPI_Element_Change answers 0x81060001" (", and every call after it" when persistent).
std::string DescribeFault(const ArmedFault& fault);
// What became of an armed fault, as the transcript says it at the end of an action: "fired: ..." or "did not
// fire: ..." with the reason.
std::string FaultOutcome(const ArmedFault& fault);

} // namespace Headless
