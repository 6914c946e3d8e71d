// FaultInjection.cpp - the host's fault injection and call counting.
#include "FaultInjection.hpp"
#include "TextFormat.hpp"

#include <cstdio>

namespace Headless {

namespace {

std::string Times(UInt64 n) {
    return std::to_string(n) + (n == 1 ? " time" : " times");
}

} // namespace

void FaultInjection::Arm(const std::string& function, int nth, GSErrCode code, bool persistent) {
    ArmedFault fault{function, nth < 1 ? 1 : nth, code, persistent, 0, 0};
    fired = false;
    for (ArmedFault& earlier : armed)
        if (earlier.function == fault.function && earlier.nth == fault.nth) {
            // The replacement keeps the old place in the list, and with it the precedence, but its
            // counts start at zero.
            earlier = fault;
            return;
        }
    armed.push_back(std::move(fault));
}

void FaultInjection::Disarm() {
    armed.clear();
    fired = false;
}

GSErrCode FaultInjection::Enter(const char* function) {
    ++total;
    UInt64*& count = countByName[function];
    // Two literals with the same text at different addresses lead to the same counter, as counts
    // goes by the text.
    if (count == nullptr) count = &counts[function]; // map nodes stay put
    ++*count;
    if (recording) recorded.push_back(function);
    if (armed.empty()) return NoError;
    GSErrCode answer = NoError;
    bool taken = false;
    for (ArmedFault& fault : armed) {
        if (fault.function != function) continue;
        // Counted even when another fault has answered, so every nth stays relative to its own
        // arming: with calls 1 and 3 armed together, the second fault still fires on the third
        // call.
        ++fault.calls;
        bool due = fault.persistent ? fault.calls >= static_cast<UInt64>(fault.nth)
                                    : fault.calls == static_cast<UInt64>(fault.nth);
        if (!due || taken) continue;
        taken = true;
        ++fault.answered;
        answer = fault.code;
    }
    if (taken) fired = true;
    return answer;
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
    // Both maps go together, because countByName points into counts.
    counts.clear();
    countByName.clear();
    total = 0;
}

std::string DescribeFault(const ArmedFault& fault) {
    return "call " + std::to_string(fault.nth) + " of " + fault.function + " answers " + ErrorCodeHex(fault.code) +
           (fault.persistent ? ", and every call after it" : "");
}

std::string FaultOutcome(const ArmedFault& fault) {
    std::string what =
        "call " + std::to_string(fault.nth) + " of " + fault.function + " (" + ErrorCodeHex(fault.code) + ")";
    if (fault.answered > 0)
        return "fired: " + what + " answered " + Times(fault.answered) + " of " +
               std::to_string(fault.calls) + " call(s)";
    if (fault.calls < static_cast<UInt64>(fault.nth))
        return "did not fire: " + what + " was never reached; " + fault.function + " was called " +
               Times(fault.calls);
    return "did not fire: " + what + " came, but a fault armed before it answered it";
}

} // namespace Headless
