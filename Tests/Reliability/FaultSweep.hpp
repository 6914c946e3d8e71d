// FaultSweep.hpp - runs one operation on the fixture project once for every host call it makes, with
// that call failing, and checks what each run leaves behind.
#pragma once

#include "SweepOperations.hpp"

#include "../../Sources/Host/GSRoot.hpp"

#include <string>
#include <vector>

namespace Sweep {

// One call site of an operation: the n-th call of a host function, failing with code.
struct Fault {
    std::string function;
    int nth = 0;
    GSErrCode code = 0;
    std::string Describe() const;
};

struct SweepResult {
    int injectedCalls = 0; // faulted runs whose fault fired
    int checks = 0;
    std::vector<std::string> failures; // one line per failed check, naming the run
    std::vector<std::string> quiet; // faults that changed the outcome without a message, as the rules allow
    std::vector<std::string>
        known; // what an update cannot repair after a host answer contrary to the project
};

// The host calls the operation makes, in order, from a run without faults.
std::vector<std::string> RecordCalls(const Operation& operation);
// Every fault of the sweep for that sequence: each call site with the generic host error, and with each
// code the add-on tests by value that the host can answer from that function.
std::vector<Fault> FaultsFor(const std::vector<std::string>& calls);
SweepResult SweepOperation(const Operation& operation);

std::string FixturePath();

} // namespace Sweep
