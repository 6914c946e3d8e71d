// FaultInjectionTest.cpp - armed faults add up per function, each answers its own call, and each says what
// became of it.
#include "FaultInjection.hpp"

#include <gtest/gtest.h>

namespace {

// Arms lists of faults and makes repeated calls of one function name, "F", checking what each call
// answers and how each fault then describes its own fate. Every case gets a fresh FaultInjection,
// arms its faults in table order and makes one Enter call per expected answer. The outcomes are
// read only after the last call, because their texts quote the final call count.
constexpr GSErrCode A = 0x81060001, B = 0x81060002, C = 0x81060003;

TEST(FaultInjection, FaultsOnOneFunctionAddUpAndEachAnswersItsOwnCall) {
    struct Case {
        const char* why;
        std::vector<Headless::ArmedFault> armed; // function, nth, code, persistent
        std::vector<GSErrCode> answers;          // of the first calls of "F"
        std::vector<const char*> outcomes;       // the start of FaultOutcome for each armed fault
    };
    // In the second case the later arming replaces the earlier one, so two Arm calls leave a
    // single outcome. In the fourth the persistent fault answers all four calls with A, so B and
    // C, due at calls 2 and 4, never get their turn.
    const Case cases[] = {
        {"two calls, two codes", {{"F", 1, A}, {"F", 2, B}}, {A, B, NoError}, {"fired: ", "fired: "}},
        {"the same call armed again takes the new code",
         {{"F", 2, A}, {"F", 2, B}},
         {NoError, B, NoError},
         {"fired: call 2 of F (0x81060002) answered 1 time of 3 call(s)"}},
        {"a call past the last one made is never reached",
         {{"F", 1, A}, {"F", 9, B}},
         {A, NoError},
         {"fired: ", "did not fire: call 9 of F (0x81060002) was never reached; F was called 2 times"}},
        {"the fault armed first answers a call two faults meet",
         {{"F", 1, A, true}, {"F", 2, B}, {"F", 4, C}},
         {A, A, A, A},
         {"fired: call 1 of F (0x81060001) answered 4 times",
          "did not fire: call 2 of F (0x81060002) came, but a fault armed before it answered it",
          "did not fire: call 4 of F"}},
        {"another function's fault is not reached by these calls",
         {{"G", 1, A}},
         {NoError},
         {"did not fire: call 1 of G (0x81060001) was never reached; G was called 0 times"}},
    };
    for (const Case& c : cases) {
        Headless::FaultInjection faults;
        for (const Headless::ArmedFault& f : c.armed)
            faults.Arm(f.function, f.nth, f.code, f.persistent);
        for (std::size_t i = 0; i < c.answers.size(); ++i)
            EXPECT_EQ(faults.Enter("F"), c.answers[i]) << c.why << ", call " << i + 1;
        // An assertion, since the loop below uses the same index for both lists.
        ASSERT_EQ(faults.Armed().size(), c.outcomes.size()) << c.why;
        // A result of 0 from rfind(text, 0) means the outcome starts with the expected text, so a
        // case may give just the part it cares about.
        for (std::size_t i = 0; i < c.outcomes.size(); ++i)
            EXPECT_EQ(Headless::FaultOutcome(faults.Armed()[i]).rfind(c.outcomes[i], 0), 0u)
                << c.why << ": " << Headless::FaultOutcome(faults.Armed()[i]);
        faults.Disarm();
        EXPECT_TRUE(faults.Armed().empty());
        EXPECT_EQ(faults.Enter("F"), NoError) << c.why;
    }
}

} // namespace
