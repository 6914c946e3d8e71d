// SweepOperations.hpp - every operation a user can start, as the fault-injection sweep plays it.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace Sweep {

// How a failure of the operation may reach the user or the caller. A faulted run whose outcome differs
// from the run without the fault must have used one of the operation's channels.
enum Channel : unsigned {
    ErrorAlert = 1,    // alert 31001 with the code: a live-update handler failed
    CommandAlert = 2,  // alert 31016 with the code: a command or palette button failed
    RefusedAlert = 4,  // alert 31012: the host refused to change a stamp
    PaletteEntry = 8,  // the stamp is listed as wrong in the check palette
    ReturnedCode = 16, // the code went back to the host as the menu handler's result, without a message
    ReportLine = 32,   // the self-test wrote "Unexpected err: <code>" or "Condition failed"
};

struct Operation {
    std::string name;
    std::string setup;  // session-script lines, run without faults on the fixture project
    std::string action; // the one session-script line that is swept
    unsigned channels = 0;
    std::string expected; // the channels in words, for the report
};

const std::vector<Operation>& Operations();

inline void PrintTo(const Operation& operation, std::ostream* out) {
    *out << operation.name;
}

} // namespace Sweep
