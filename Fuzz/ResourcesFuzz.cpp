// ResourcesFuzz.cpp - fuzzes the resource file parser: any text is read or refused with its line.
#include "FuzzTargets.hpp"
#include "Resources.hpp"

std::string FuzzCheck::Resources(const std::string& input) {
    Headless::ResourceFile resources;
    std::string error;
    if (resources.Parse(input, "fuzz.rsrc", &error))
        return error.empty() ? "" : "read, yet a problem: " + error;
    if (error.rfind("fuzz.rsrc:", 0) != 0) return "a problem without the file's name: " + error;
    if (!resources.stringLists.empty() || !resources.alerts.empty() || !resources.dialogs.empty() ||
        !resources.libParts.empty())
        return "a refused file left something behind: " + error;
    return {};
}

FC_FUZZ_ENTRY(FuzzCheck::Resources)
