// FaultSweepTest.cpp - the fault-injection sweep, one test per operation, with its summary.
#include "FaultSweep.hpp"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Runs the fault sweep as one parameterized test per operation and reports the figures. Each test
// sweeps its operation, adds the counts to one shared total, prints its own summary with the quiet
// and known lines, and then reports the failures. The environment's teardown runs after the last
// test and prints the shared total.
struct Totals {
    int operations = 0;
    int injectedCalls = 0;
    int checks = 0;
    int failures = 0;
    int quiet = 0;
    int known = 0;
};

Totals& SweepTotals() {
    static Totals totals;
    return totals;
}

void PrintSummary(const char* what, const Totals& t) {
    std::printf(
        "fault-injection sweep%s: %d operation(s), %d injected calls, %d checks, %d quiet by the rules, "
        "%d known, failures: %d\n",
        what, t.operations, t.injectedCalls, t.checks, t.quiet, t.known, t.failures);
}

// The whole program's figures, when more than one operation ran in it.
class SummaryPrinter : public ::testing::Environment {
public:
    void TearDown() override {
        // With one operation the total would only repeat the summary its test has printed.
        if (SweepTotals().operations > 1) PrintSummary(" (all)", SweepTotals());
    }
};

// GoogleTest takes ownership of the environment, so it must not be deleted here.
const ::testing::Environment* const summaryPrinter = ::testing::AddGlobalTestEnvironment(new SummaryPrinter);

class FaultSweep : public ::testing::TestWithParam<Sweep::Operation> {};

TEST_P(FaultSweep, EveryHostFailureIsToldAndRepaired) {
    const Sweep::Operation& operation = GetParam();
    const Sweep::SweepResult result = Sweep::SweepOperation(operation);
    // The values follow the field order of Totals; the leading 1 counts this operation.
    Totals one{1,
               result.injectedCalls,
               result.checks,
               static_cast<int>(result.failures.size()),
               static_cast<int>(result.quiet.size()),
               static_cast<int>(result.known.size())};
    Totals& all = SweepTotals();
    all.operations += 1;
    all.injectedCalls += one.injectedCalls;
    all.checks += one.checks;
    all.failures += one.failures;
    all.quiet += one.quiet;
    all.known += one.known;
    PrintSummary((" of " + operation.name).c_str(), one);
    for (const std::string& quiet : result.quiet)
        std::printf("  quiet: %s\n", quiet.c_str());
    for (const std::string& known : result.known)
        std::printf("  known: %s\n", known.c_str());

    // ADD_FAILURE does not stop the test, so every failed check is listed; quiet and known entries
    // never fail it.
    for (const std::string& failure : result.failures)
        ADD_FAILURE() << failure;
}

INSTANTIATE_TEST_SUITE_P(Operations, FaultSweep, ::testing::ValuesIn(Sweep::Operations()),
                         [](const ::testing::TestParamInfo<Sweep::Operation>& info) {
                             // GoogleTest needs unique names of letters, digits and underscores
                             // here.
                             return info.param.name;
                         });

} // namespace
