// SessionScriptFuzz.cpp - fuzzes the session script parser: any text is read or refused, line by line.
#include "FuzzTargets.hpp"
#include "SessionScript.hpp"

#include <vector>

// Hands the text to ParseScript and checks that its result agrees with the problem list, that each
// problem opens with the file's name, and that tokens start inside their line. An empty answer
// means all of it held.
std::string FuzzCheck::SessionScript(const std::string& input) {
    std::vector<Headless::Action> actions;
    std::vector<std::string> problems;
    bool ok = Headless::ParseScript(input, "fuzz.fcs", &actions, &problems);
    if (ok != problems.empty()) return "a script read with problems, or refused without one";
    for (const std::string& problem : problems)
        if (problem.rfind("fuzz.fcs:", 0) != 0) return "a problem without its file and line: " + problem;
    // Runs for refused scripts too; a start equal to the source's size still passes.
    for (const Headless::Action& action : actions)
        for (const Headless::Token& token : action.args)
            if (token.start > action.source.size()) return "a token outside its line: " + action.source;
    return {};
}

FC_FUZZ_ENTRY(FuzzCheck::SessionScript)
